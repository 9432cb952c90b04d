/** A menu item of the main menu (pid 0) or of a sub menu. */
typedef MenuItem = {
	var id:Int;
	var pid:Int;
	var type:String;
	var src:String;
	var target:String;
	var caption:String;
}

/** The page of a menu item: its HTML text and its picture. */
typedef Page = {
	var html:String;
	var image:String;
	var resize:String;
}

/** A picture of the site: background (id 0) or site image 1 ... n. */
typedef SiteImage = {
	var id:Int;
	var src:String;
	var alpha:Int;
	var resize:String;
}

typedef Slot = {
	var key:String;
	var caption:String;
	var width:Int;
	var height:Int;
}

typedef LayoutColor = {
	var id:String;
	var name:String;
	var value:Int;
	var alpha:Int;
}

/**
 * The site document index.xml, read once into plain records. Everything that
 * is missing reads as empty text or zero, so that a hand-edited or partly
 * filled document still plays.
 */
class SiteDoc {
	public var templateId:String = "";
	public var version:String = "";
	public var title:String = "";
	public var desc1:String = "";
	public var desc2:String = "";
	public var footer:String = "";

	public var images:Array<SiteImage> = [];
	public var bgmSrc:String = "";
	public var bgmVolume:Int = 100;
	public var bgmStartup:Bool = false;
	public var bgmLoop:String = "";
	public var skipIntro:Bool = false;
	public var showHint:Bool = false;

	public var mainItems:Array<MenuItem> = [];
	public var subItems:Array<MenuItem> = [];
	var mainPages:Map<Int, Page> = new Map();
	var subPages:Map<String, Page> = new Map();

	public var styles:Map<String, String> = new Map();
	public var colors:Array<LayoutColor> = [];
	/** Scrollbar parts in document order: name and colour. */
	public var scrollbar:Array<{name:String, value:Int}> = [];

	public var movieWidth:Int = 0;
	public var movieHeight:Int = 0;
	public var pageSlot:Slot = null;
	public var siteSlots:Array<Slot> = [];

	public function new() {}

	public static function parse(text:String):SiteDoc {
		var d = new SiteDoc();
		var root = Xml.parse(text).firstElement();
		if (root == null)
			throw "The document has no root element";
		d.templateId = attr(root, "id");
		d.version = attr(root, "version");

		var main = child(root, "main");
		if (main != null) {
			d.title = textOf(child(main, "title"));
			for (e in main.elementsNamed("desc")) {
				switch (attr(e, "id")) {
					case "1":
						d.desc1 = textOf(e);
					case "2":
						d.desc2 = textOf(e);
					case "3":
						d.footer = textOf(e);
				}
			}
			for (e in main.elementsNamed("img")) {
				var id = Std.parseInt(attr(e, "id"));
				if (id == null || id < 0)
					continue; // "HTMLBGImage" belongs to the HTML page
				d.images.push({
					id: id,
					src: attr(e, "src"),
					alpha: intOr(attr(e, "alpha"), 100),
					resize: attr(e, "resize")
				});
			}
			var bgm = child(main, "bgm");
			if (bgm != null) {
				d.bgmSrc = StringTools.trim(attr(bgm, "src"));
				d.bgmVolume = clamp(intOr(attr(bgm, "volume"), 100), 0, 100);
				d.bgmStartup = attr(bgm, "startup").toLowerCase() == "on";
				d.bgmLoop = StringTools.trim(attr(bgm, "loop"));
			}
			var intro = child(main, "intro");
			if (intro != null)
				d.skipIntro = intOr(attr(intro, "skip"), 0) == 1;
		}

		var mm = child(root, "mainmenu");
		if (mm != null)
			for (e in mm.elementsNamed("item"))
				d.mainItems.push(menuItem(e, 0));
		var sm = child(root, "submenu");
		if (sm != null)
			for (e in sm.elementsNamed("item"))
				d.subItems.push(menuItem(e, intOr(attr(e, "pid"), 0)));
		// The menu order is the order of the identifiers, not of the file.
		d.mainItems.sort(function(a, b) return a.id - b.id);
		d.subItems.sort(function(a, b) return a.pid != b.pid ? a.pid - b.pid : a.id - b.id);

		var mc = child(root, "maincontent");
		if (mc != null)
			for (e in mc.elementsNamed("item"))
				d.mainPages.set(intOr(attr(e, "id"), 0), page(e));
		var sc = child(root, "subcontent");
		if (sc != null)
			for (e in sc.elementsNamed("item"))
				d.subPages.set(intOr(attr(e, "pid"), 0) + "/" + intOr(attr(e, "id"), 0), page(e));

		var style = child(root, "style");
		if (style != null) {
			var font = child(style, "font");
			if (font != null) {
				for (e in font.elements()) {
					var key = e.nodeName;
					if (key == "desc" || key == "content")
						key += attr(e, "id");
					else if (key == "mainmenu" || key == "submenu")
						key += attr(e, "state");
					d.styles.set(key, textOf(e));
				}
			}
			var layout = child(style, "layout");
			if (layout != null)
				for (e in layout.elementsNamed("color")) {
					var v = TextStyle.parseColor(attr(e, "value"));
					d.colors.push({
						id: attr(e, "id"),
						name: attr(e, "name"),
						value: v < 0 ? 0 : v,
						alpha: clamp(intOr(attr(e, "alpha"), 0), 0, 100)
					});
				}
			var sb = child(style, "scrollbar");
			if (sb != null)
				for (name in sb.attributes()) {
					var v = TextStyle.parseColor(sb.get(name));
					if (v >= 0)
						d.scrollbar.push({name: name, value: v});
				}
		}

		var so = child(root, "siteobject");
		if (so != null) {
			d.movieWidth = intOr(attr(so, "width"), 0);
			d.movieHeight = intOr(attr(so, "height"), 0);
			var ci = child(so, "contentimages");
			if (ci != null)
				for (e in ci.elementsNamed("item"))
					if (attr(e, "id") == "1")
						d.pageSlot = slot(e, "pageimages");
			var si = child(so, "siteimages");
			if (si != null)
				for (e in si.elementsNamed("item")) {
					var n = intOr(attr(e, "id"), 0);
					if (n > 0)
						d.siteSlots.push(slot(e, "image" + n));
				}
			// The older item form of the same description.
			if (ci == null && si == null)
				for (e in so.elementsNamed("item")) {
					var key = attr(e, "id");
					if (key == "pageimages")
						d.pageSlot = slot(e, key);
					else if (StringTools.startsWith(key, "image"))
						d.siteSlots.push(slot(e, key));
				}
		}
		var hint = child(root, "showhint");
		d.showHint = hint != null && attr(hint, "value").toLowerCase() == "on";
		return d;
	}

	public function mainPage(id:Int):Page {
		return mainPages.get(id);
	}

	public function subPage(pid:Int, id:Int):Page {
		return subPages.get(pid + "/" + id);
	}

	public function subItemsOf(pid:Int):Array<MenuItem> {
		return [for (s in subItems) if (s.pid == pid) s];
	}

	public function siteSlot(n:Int):Slot {
		for (s in siteSlots)
			if (s.key == "image" + n)
				return s;
		return null;
	}

	public function image(id:Int):SiteImage {
		for (i in images)
			if (i.id == id)
				return i;
		return null;
	}

	public function color(id:String):LayoutColor {
		for (c in colors)
			if (c.id == id)
				return c;
		return null;
	}

	public function scrollColor(name:String, fallback:Int):Int {
		for (p in scrollbar)
			if (p.name.toLowerCase() == name)
				return p.value;
		return fallback;
	}

	// Helpers over Haxe's Xml.

	static function menuItem(e:Xml, pid:Int):MenuItem {
		return {
			id: intOr(attr(e, "id"), 0),
			pid: pid,
			type: StringTools.trim(attr(e, "type")).toLowerCase(),
			src: StringTools.trim(attr(e, "src")),
			target: StringTools.trim(attr(e, "target")),
			caption: decodeCaption(textOf(child(e, "text")))
		};
	}

	static function page(e:Xml):Page {
		var html = "";
		for (t in e.elementsNamed("text"))
			if (attr(t, "id") == "1" || attr(t, "id") == "") {
				html = textOf(t);
				break;
			}
		var img = child(e, "img");
		return {
			html: html,
			image: img == null ? "" : StringTools.trim(attr(img, "src")),
			resize: img == null ? "" : attr(img, "resize")
		};
	}

	static function slot(e:Xml, key:String):Slot {
		return {
			key: key,
			caption: StringTools.trim(textOf(e)),
			width: intOr(attr(e, "width"), 0),
			height: intOr(attr(e, "height"), 0)
		};
	}

	/** Captions keep "<" and ">" as "&lt;" and "&gt;" in the document. */
	public static function decodeCaption(s:String):String {
		return StringTools.replace(StringTools.replace(s, "&lt;", "<"), "&gt;", ">");
	}

	static function child(e:Xml, name:String):Xml {
		if (e == null)
			return null;
		for (c in e.elementsNamed(name))
			return c;
		return null;
	}

	static function attr(e:Xml, name:String):String {
		if (e == null)
			return "";
		var v = e.get(name);
		return v == null ? "" : v;
	}

	/** The text of all CDATA and text children of an element. */
	static function textOf(e:Xml):String {
		if (e == null)
			return "";
		var buf = new StringBuf();
		for (c in e) {
			if (c.nodeType == Xml.CData)
				buf.add(c.nodeValue);
			else if (c.nodeType == Xml.PCData)
				buf.add(StringTools.trim(c.nodeValue) == "" ? "" : c.nodeValue);
		}
		return buf.toString();
	}

	static function intOr(s:String, fallback:Int):Int {
		var n = Std.parseInt(StringTools.trim(s));
		return n == null ? fallback : n;
	}

	static function clamp(v:Int, lo:Int, hi:Int):Int {
		return v < lo ? lo : (v > hi ? hi : v);
	}
}
