// The movie of the small test template "1001". It reads the site document
// index.xml that lies next to it and draws the site: the site title, the first
// description, a row of main menu buttons, and the text of the page chosen in
// the menu (the first main item's page at start). A "link" item opens its
// address; an "external" item shows its picture in the page area.
import flash.display.Loader;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.MouseEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;

class Main {
	static inline var WIDTH = 900;
	static inline var HEIGHT = 600;

	var root:Sprite;
	var doc:Xml;
	var page:TextField;
	var picture:Loader;
	var menu:Sprite;

	static function main() {
		new Main();
	}

	function new() {
		root = new Sprite();
		flash.Lib.current.addChild(root);
		var loader = new URLLoader();
		loader.addEventListener(Event.COMPLETE, function(_) {
			try {
				doc = Xml.parse(loader.data).firstElement();
				build();
			} catch (e:Dynamic) {
				showProblem("index.xml cannot be read");
			}
		});
		loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) showProblem("index.xml is missing"));
		loader.load(new URLRequest("index.xml"));
	}

	// ---- reading the document ----

	static function textOf(e:Xml):String {
		if (e == null)
			return "";
		var buf = new StringBuf();
		for (c in e) {
			if (c.nodeType == Xml.CData || c.nodeType == Xml.PCData)
				buf.add(c.nodeValue);
		}
		return StringTools.trim(buf.toString());
	}

	static function child(e:Xml, name:String):Xml {
		if (e == null)
			return null;
		for (c in e.elementsNamed(name))
			return c;
		return null;
	}

	static function childWith(e:Xml, name:String, attr:String, value:String):Xml {
		if (e == null)
			return null;
		for (c in e.elementsNamed(name))
			if (c.get(attr) == value)
				return c;
		return null;
	}

	// "0xRRGGBB" to a colour number; fallback when missing or malformed.
	static function colour(value:String, fallback:Int):Int {
		if (value == null || value.length < 8)
			return fallback;
		var n = Std.parseInt("0x" + value.substr(2, 6));
		return n == null ? fallback : n;
	}

	function layoutColour(id:String, fallback:Int):Int {
		var layout = child(child(doc, "style"), "layout");
		var c = childWith(layout, "color", "id", id);
		return c == null ? fallback : colour(c.get("value"), fallback);
	}

	// Captions are stored with "<" and ">" written as entities.
	static function caption(item:Xml):String {
		var t = textOf(child(item, "text"));
		return StringTools.replace(StringTools.replace(t, "&lt;", "<"), "&gt;", ">");
	}

	// ---- drawing ----

	function build() {
		var back = layoutColour("1", 0x1E3A5F);
		var bar = layoutColour("2", 0xF2B134);
		var g = root.graphics;
		g.beginFill(back);
		g.drawRect(0, 0, WIDTH, HEIGHT);
		g.endFill();
		g.beginFill(bar);
		g.drawRect(0, 110, WIDTH, 40);
		g.endFill();

		var main = child(doc, "main");
		addLabel(textOf(child(main, "title")), 30, 28, 0xFFFFFF, true);
		addLabel(textOf(childWith(main, "desc", "id", "1")), 30, 70, 0xDDE6F0, false);
		var footer = addLabel(textOf(childWith(main, "desc", "id", "3")), 30, HEIGHT - 30, 0xDDE6F0, false);
		footer.defaultTextFormat = new TextFormat("_sans", 11, 0xDDE6F0);

		menu = new Sprite();
		menu.x = 30;
		menu.y = 118;
		root.addChild(menu);

		page = new TextField();
		page.x = 30;
		page.y = 170;
		page.width = WIDTH - 60;
		page.height = HEIGHT - 220;
		page.multiline = true;
		page.wordWrap = true;
		page.defaultTextFormat = new TextFormat("_sans", 14, 0xFFFFFF);
		root.addChild(page);

		picture = new Loader();
		picture.x = 30;
		picture.y = 170;
		root.addChild(picture);

		var items = [];
		for (item in child(doc, "mainmenu").elementsNamed("item"))
			if (item.get("type") != "null")
				items.push(item);
		items.sort(function(a, b) return Std.parseInt(a.get("id")) - Std.parseInt(b.get("id")));
		var x = 0.0;
		for (item in items) {
			var button = menuButton(item);
			button.x = x;
			menu.addChild(button);
			x += button.width + 24;
		}
		if (items.length > 0)
			showPage(items[0].get("id"));
	}

	function addLabel(text:String, x:Float, y:Float, colour:Int, big:Bool):TextField {
		var t = new TextField();
		t.autoSize = TextFieldAutoSize.LEFT;
		t.selectable = false;
		t.defaultTextFormat = new TextFormat("_sans", big ? 30 : 15, colour, big);
		t.text = text;
		t.x = x;
		t.y = y;
		root.addChild(t);
		return t;
	}

	function menuButton(item:Xml):Sprite {
		var s = new Sprite();
		var t = new TextField();
		t.autoSize = TextFieldAutoSize.LEFT;
		t.selectable = false;
		t.mouseEnabled = false;
		t.defaultTextFormat = new TextFormat("_sans", 16, 0x1E2A38, true);
		t.text = caption(item);
		s.addChild(t);
		s.buttonMode = true;
		s.useHandCursor = true;
		var kind = item.get("type");
		var id = item.get("id");
		var src = item.get("src");
		s.addEventListener(MouseEvent.CLICK, function(_) {
			switch (kind) {
				case "content":
					showPage(id);
				case "link":
					if (src != null && src != "")
						flash.Lib.getURL(new URLRequest(src), item.get("target") == "" ? "_self" : item.get("target"));
				case "external":
					showPicture(src);
				default:
			}
		});
		return s;
	}

	function showPage(id:String) {
		picture.unload();
		var item = childWith(child(doc, "maincontent"), "item", "id", id);
		page.htmlText = textOf(childWith(item, "text", "id", "1"));
		var img = child(item, "img");
		var src = img == null ? null : img.get("src");
		if (src != null && src != "") {
			picture.y = 170 + page.textHeight + 16;
			picture.load(new URLRequest(src));
		}
	}

	function showPicture(src:String) {
		page.htmlText = "";
		picture.unload();
		picture.y = 170;
		if (src != null && src != "")
			picture.load(new URLRequest(src));
	}

	function showProblem(text:String) {
		var t = new TextField();
		t.autoSize = TextFieldAutoSize.LEFT;
		t.defaultTextFormat = new TextFormat("_sans", 16, 0x990000);
		t.text = text;
		t.x = 20;
		t.y = 20;
		root.addChild(t);
	}
}
