import flash.Lib;
import flash.display.DisplayObject;
import flash.display.Shape;
import flash.display.Sprite;
import flash.display.Stage;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.MouseEvent;
import flash.events.SecurityErrorEvent;
import flash.external.ExternalInterface;
import flash.geom.Rectangle;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.net.URLRequestMethod;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;
import SiteDoc.MenuItem;
import SiteDoc.Page;
import ScrollText.ScrollColors;

/**
 * The site movie of template 1001. It reads index.xml from its own folder and
 * builds the whole site from it: header with logo, title and descriptions,
 * main menu, the sub menu of the active main item, the page (HTML text with
 * its picture, or a picture or movie of its own), side and header pictures,
 * footer, background music and a short intro.
 *
 * After the first showing and after every navigation the movie tells the page
 * what it shows by calling the page function trelvoReport(json), when the
 * page has one; trelvoState() returns the same text on request.
 *
 * The page that hosts it in an editor may drive it: trelvoRefresh(token)
 * reads the site document again and redraws the site in place, on the page
 * it shows, without the intro and with the music playing on (the report
 * "refresh" carries the token); trelvoShow(main, sub) shows the page of a
 * menu item (report "show"); a page variable trelvoStartPage "main sub" names
 * the page to open with, without the intro. A click on a menu reports
 * "navigate". On a published page nothing calls them.
 */
class Main extends Sprite {
	public static inline var W = 900;
	public static inline var H = 600;

	// The regions of the layout.
	static inline var HEADER_H = 96;
	static inline var MENU_Y = 96;
	static inline var MENU_H = 44;
	static inline var BODY_Y = 156;
	static inline var BODY_BOTTOM = 548;
	static inline var SIDE_X = 24;
	static inline var SIDE_W = 210;
	static inline var PAGE_X = 250;
	static inline var PAGE_W = 626;
	static inline var FOOTER_Y = 560;
	static inline var MARGIN = 18;

	var base:String = "";
	var doc:SiteDoc;
	var styles:Map<String, TextStyle> = new Map();

	var background:Shape;
	var backgroundImage:ImageBox;
	var frame:Shape;
	var logo:ImageBox;
	var headerPicture:ImageBox;
	var sidePicture:ImageBox;
	var titleField:TextField;
	var desc1Field:TextField;
	var desc2Field:TextField;
	var footerField:TextField;
	var menuLayer:Sprite;
	var subLayer:Sprite;
	var sideHeading:TextField;
	var frameLine:Shape;
	var pageTitle:TextField;
	var pageImage:ImageBox;
	var pageText:ScrollText;
	var external:ImageBox;
	var hintLayer:Sprite;
	var music:MusicControl;
	var intro:Intro;
	var message:TextField;

	var mainButtons:Array<MenuButton> = [];
	var subButtons:Array<MenuButton> = [];
	var activeMain:Int = 0;
	var activeSub:Int = 0;
	var pageKind:String = "none";
	var pageCaption:String = "";
	var pageHtml:String = "";
	var externalSrc:String = "";
	var hintCount:Int = 0;
	var lastLink:Dynamic = null;
	var introPlayed = false;
	var ready = false;
	var pendingEvent:String = null;
	var reportCount = 0;
	// The page to open with (0: the first item), from the hosting page.
	var startMain = 0;
	var startSub = 0;
	// A page asked for while the document is read again: opened in the new one.
	var wantMain = -1;
	var wantSub = 0;
	var refreshLoader:URLLoader = null;
	var refreshToken:String = null;
	var lastRefresh:String = "";
	var rebuilding = false;
	var navEvent = "navigate";

	public static function main() {
		var m = new Main();
		Lib.current.addChild(m);
	}

	public function new() {
		super();
		var url = Lib.current.loaderInfo.url;
		if (url != null) {
			var cut = url.indexOf("?");
			if (cut >= 0)
				url = url.substr(0, cut);
			base = url.substr(0, url.lastIndexOf("/") + 1);
		}
		if (ExternalInterface.available) {
			try {
				ExternalInterface.addCallback("trelvoState", function() return stateJson("state"));
				ExternalInterface.addCallback("trelvoRefresh", function(token:Dynamic) return refresh(Std.string(token)));
				ExternalInterface.addCallback("trelvoShow", function(main:Dynamic, sub:Dynamic) return showItem(toInt(main), toInt(sub)));
				var start:Dynamic = ExternalInterface.call("function() { return typeof window.trelvoStartPage === 'string' ? window.trelvoStartPage : ''; }");
				var parts = start == null ? [] : Std.string(start).split(" ");
				if (parts.length == 2) {
					startMain = toInt(parts[0]);
					startSub = toInt(parts[1]);
				}
			} catch (e:Dynamic) {}
		}
		var loader = readDocument(false);
		loader.addEventListener(Event.COMPLETE, function(_) {
			try {
				doc = SiteDoc.parse(Std.string(loader.data));
			} catch (e:Dynamic) {
				fail("The site document could not be read: " + Std.string(e));
				return;
			}
			build(false);
		});
		loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) fail("The site document index.xml was not found."));
		loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) fail("The site document index.xml may not be read."));
	}

	static function toInt(v:Dynamic):Int {
		var n = Std.parseInt(Std.string(v));
		return n == null ? 0 : n;
	}

	/**
	 * Starts reading index.xml. Read again (fresh) over HTTP, the address
	 * carries a query that changes every time, so that no cache answers with
	 * the older document; local files are always read afresh.
	 */
	function readDocument(fresh:Bool):URLLoader {
		var url = resolve("index.xml");
		if (fresh && StringTools.startsWith(base.toLowerCase(), "http"))
			url += "?t=" + Date.now().getTime() + "-" + Lib.getTimer();
		var loader = new URLLoader();
		var req = new URLRequest(url);
		req.method = URLRequestMethod.GET;
		loader.load(req);
		return loader;
	}

	// ---------------------------------------------------------------- bridge

	/**
	 * Reads the document again and redraws the site in place. False while the
	 * first reading has not ended (the host shows the page anew then).
	 */
	function refresh(token:String):Bool {
		if (doc == null)
			return false;
		var loader = readDocument(true);
		refreshLoader = loader;
		refreshToken = token;
		loader.addEventListener(Event.COMPLETE, function(_) {
			if (loader != refreshLoader)
				return; // a later refresh is on its way
			refreshLoader = null;
			var d:SiteDoc = null;
			try {
				d = SiteDoc.parse(Std.string(loader.data));
			} catch (e:Dynamic) {
				refreshFailed("The site document could not be read: " + Std.string(e));
				return;
			}
			rebuild(d, refreshToken);
		});
		var failed = function(_) {
			if (loader != refreshLoader)
				return;
			refreshLoader = null;
			refreshFailed("The site document index.xml could not be read again.");
		};
		loader.addEventListener(IOErrorEvent.IO_ERROR, failed);
		loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, failed);
		return true;
	}

	/** The site stays as it was; the host learns of it from the report. */
	function refreshFailed(text:String) {
		wantMain = -1;
		callPage("trelvoReport", haxe.Json.stringify({event: "refresh-error", refresh: refreshToken, message: text}));
	}

	/** Shows the page of a menu item; false for an item without a page of its own here. */
	function showItem(mainId:Int, subId:Int):Bool {
		if (doc == null) {
			// Still starting: it opens with that page.
			startMain = mainId;
			startSub = subId;
			return true;
		}
		if (intro != null)
			intro.skip();
		if (refreshLoader != null) {
			wantMain = mainId;
			wantSub = subId;
		}
		navEvent = "show";
		var shown = openItem(mainId, subId, true);
		navEvent = "navigate";
		return shown || refreshLoader != null;
	}

	function openItem(mainId:Int, subId:Int, byUser:Bool):Bool {
		var m = mainItem(mainId);
		if (m == null || m.type == "null")
			return false;
		if (subId > 0) {
			for (s in visibleSub(mainId))
				if (s.id == subId) {
					if (s.type != "content" && s.type != "external")
						return false;
					openSub(s, byUser);
					return true;
				}
			return false;
		}
		if (m.type == "link")
			return false;
		openMain(m, byUser);
		return activeMain == mainId;
	}

	/** The site drawn anew from d, on the page shown (or asked for), the music playing on. */
	function rebuild(d:SiteDoc, token:String) {
		var targetMain = wantMain >= 0 ? wantMain : activeMain;
		var targetSub = wantMain >= 0 ? wantSub : activeSub;
		wantMain = -1;
		var keepMusic = music != null && d.bgmSrc == doc.bgmSrc ? music : null;
		if (music != null && keepMusic == null)
			music.dispose();
		// A module in the page area may read its file again in place.
		var keepExternal = pageKind == "external" && external.module ? external : null;
		for (box in [backgroundImage, logo, headerPicture, sidePicture, pageImage, external])
			if (box != null && box != keepExternal)
				box.clear();
		external = keepExternal;
		while (numChildren > 0)
			removeChildAt(0);
		doc = d;
		styles = new Map();
		mainButtons = [];
		subButtons = [];
		activeMain = 0;
		activeSub = 0;
		pendingEvent = null;
		lastLink = null;
		music = keepMusic;
		if (music != null)
			music.update(d.bgmVolume, d.bgmLoop);
		lastRefresh = token;
		startMain = targetMain;
		startSub = targetSub;
		build(true);
	}

	/** A path of the document (relative to the movie's folder) as an address. */
	function resolve(path:String):String {
		return Address.of(base, path);
	}

	// ---------------------------------------------------------------- build

	function build(again:Bool) {
		readStyles();
		var bgColor = colorOf("1", 0x10263F, 100);

		background = new Shape();
		fill(background, 0, 0, W, H, bgColor.value, bgColor.alpha);
		addChild(background);

		backgroundImage = siteImage(0, W, H);
		backgroundImage.mouseEnabled = backgroundImage.mouseChildren = false;
		addChild(backgroundImage);

		frame = new Shape();
		addChild(frame);
		drawFrame();

		// Header: logo, title and description 1, header picture.
		var s1 = slotSize(1, 160, 72, 220, 80);
		logo = siteImage(1, s1.w, s1.h);
		logo.x = SIDE_X;
		logo.y = Math.round((HEADER_H - s1.h) / 2);
		addChild(logo);
		var s3 = slotSize(3, 220, 72, 260, 80);
		headerPicture = siteImage(3, s3.w, s3.h);
		headerPicture.x = W - SIDE_X - s3.w;
		headerPicture.y = Math.round((HEADER_H - s3.h) / 2);
		addChild(headerPicture);

		var tx = SIDE_X + s1.w + MARGIN;
		var tw = headerPicture.x - MARGIN - tx;
		titleField = textField(tx, 14, tw, 40, false);
		setHtml(titleField, doc.title, style("title"));
		addChild(titleField);
		desc1Field = textField(tx, 14 + Math.max(36, titleField.textHeight + 4), tw, 26, false);
		setHtml(desc1Field, doc.desc1, style("desc1"));
		addChild(desc1Field);

		// Main menu.
		menuLayer = new Sprite();
		menuLayer.y = MENU_Y;
		addChild(menuLayer);
		buildMainMenu();

		// Side panel: heading, sub menu and the side picture.
		sideHeading = textField(SIDE_X + 14, BODY_Y + 12, SIDE_W - 28, 28, false);
		addChild(sideHeading);
		frameLine = new Shape();
		addChild(frameLine);
		subLayer = new Sprite();
		subLayer.x = SIDE_X + 10;
		subLayer.y = BODY_Y + 48;
		addChild(subLayer);
		var s2 = slotSize(2, 180, 130, SIDE_W - 16, 180);
		sidePicture = siteImage(2, s2.w, s2.h);
		sidePicture.x = SIDE_X + Math.round((SIDE_W - s2.w) / 2);
		sidePicture.y = BODY_BOTTOM - 12 - s2.h;
		addChild(sidePicture);

		// Page area.
		pageTitle = textField(PAGE_X + MARGIN, BODY_Y + 12, PAGE_W - 2 * MARGIN, 34, false);
		addChild(pageTitle);
		var ps = doc.pageSlot;
		var pw = ps != null && ps.width > 0 ? Std.int(Math.min(ps.width, 300)) : 240;
		var ph = ps != null && ps.height > 0 ? Std.int(Math.min(ps.height, 320)) : 180;
		pageImage = new ImageBox(pw, ph);
		pageImage.x = PAGE_X + PAGE_W - MARGIN - pw;
		pageImage.y = BODY_Y + 52;
		addChild(pageImage);
		pageText = new ScrollText(PAGE_W - 2 * MARGIN, BODY_BOTTOM - 14 - (BODY_Y + 52), scrollColors());
		pageText.x = PAGE_X + MARGIN;
		pageText.y = BODY_Y + 52;
		addChild(pageText);
		if (external == null)
			external = new ImageBox(PAGE_W - 2 * MARGIN, BODY_BOTTOM - 14 - (BODY_Y + 52));
		external.x = PAGE_X + MARGIN;
		external.y = BODY_Y + 52;
		external.onModuleSize = function(_) if (ready) report("module");
		addChild(external);

		// Footer: description 2, footer text, music switch.
		desc2Field = textField(SIDE_X, FOOTER_Y + 10, 300, 24, false);
		setHtml(desc2Field, doc.desc2, style("desc2"));
		addChild(desc2Field);
		footerField = textField(PAGE_X, FOOTER_Y + 10, PAGE_W - 150, 24, false);
		setHtml(footerField, doc.footer, style("footer"));
		addChild(footerField);
		if (music != null) {
			music.x = W - SIDE_X - 104;
			music.y = FOOTER_Y + 9;
			addChild(music);
		} else if (doc.bgmSrc != "") {
			var accent = colorOf("8", 0xF2B134, 100).value;
			music = new MusicControl(resolve(doc.bgmSrc), doc.bgmSrc, doc.bgmVolume, doc.bgmStartup, doc.bgmLoop, style("footer").color,
				function() if (ready) report("music"));
			music.x = W - SIDE_X - 104;
			music.y = FOOTER_Y + 9;
			addChild(music);
		}

		hintLayer = new Sprite();
		hintLayer.mouseEnabled = hintLayer.mouseChildren = false;
		addChild(hintLayer);

		// The page asked for, else the first item that has something to show.
		rebuilding = true;
		var opened = startMain > 0 && openItem(startMain, startSub, false);
		if (!opened)
			for (item in visibleMain()) {
				if (item.type == "content" || item.type == "external" || item.type == "empty") {
					openMain(item, false);
					break;
				}
			}
		rebuilding = false;
		if (activeMain == 0)
			showNothing();

		if (again) {
			if (intro != null)
				addChild(intro); // still opening: it stays on top
			if (ready)
				report("refresh"); // else the intro's end reports
		} else if (!doc.skipIntro && startMain == 0) {
			intro = new Intro(doc.title, style("title"), colorOf("1", 0x10263F, 100).value, colorOf("8", 0xF2B134, 100).value, function() {
				removeChild(intro);
				intro = null;
				introPlayed = true;
				becomeReady();
			});
			addChild(intro);
		} else
			becomeReady();
	}

	function becomeReady() {
		ready = true;
		report(pendingEvent != null ? pendingEvent : "ready");
		pendingEvent = null;
	}

	function readStyles() {
		var defaults:Map<String, TextStyle> = [
			"title" => new TextStyle("Georgia", 28, 0xFFFFFF, true, false, 0),
			"desc1" => new TextStyle("Arial", 14, 0xDDE6F0, false, false, 0),
			"desc2" => new TextStyle("Arial", 12, 0xDDE6F0, false, true, 0),
			"desc3" => new TextStyle("Arial", 11, 0xDDE6F0, false, false, 1),
			"mainmenunormal" => new TextStyle("Arial", 15, 0xFFFFFF, true, false, 1),
			"mainmenuactive" => new TextStyle("Arial", 15, 0x10263F, true, false, 1),
			"submenunormal" => new TextStyle("Arial", 13, 0xDDE6F0, false, false, 0),
			"submenuactive" => new TextStyle("Arial", 13, 0xFFFFFF, true, false, 0),
			"content1" => new TextStyle("Arial", 13, 0x1E2A38, false, false, 0),
			"subtitle" => new TextStyle("Georgia", 20, 0x10263F, true, false, 0)
		];
		for (key in defaults.keys())
			styles.set(key, TextStyle.parse(doc.styles.get(key), defaults.get(key)));
	}

	/** Styles by their short names: title, desc1, desc2, footer, mainnormal ... */
	function style(name:String):TextStyle {
		var key = switch (name) {
			case "footer": "desc3";
			case "mainnormal": "mainmenunormal";
			case "mainactive": "mainmenuactive";
			case "subnormal": "submenunormal";
			case "subactive": "submenuactive";
			case "content": "content1";
			default: name;
		}
		return styles.get(key);
	}

	function styleReport():Dynamic {
		var o:Dynamic = {};
		for (n in ["title", "desc1", "desc2", "footer", "mainnormal", "mainactive", "subnormal", "subactive", "content", "subtitle"])
			Reflect.setField(o, n, style(n).describe());
		return o;
	}

	/** A layout colour by its id, with a fallback for templates that lack it. */
	function colorOf(id:String, fallback:Int, alpha:Int):{value:Int, alpha:Float} {
		var c = doc.color(id);
		if (c == null)
			return {value: fallback, alpha: alpha / 100};
		return {value: c.value, alpha: c.alpha / 100};
	}

	function scrollColors():ScrollColors {
		return {
			scrolltrack: doc.scrollColor("scrolltrack", 0xE4E9EF),
			highlight: doc.scrollColor("highlight", 0xF2B134),
			border: doc.scrollColor("border", 0x9AA8B8),
			shadow: doc.scrollColor("shadow", 0x2B4C73),
			symbol: doc.scrollColor("symbol", 0xFFFFFF)
		};
	}

	/** Panels and bands in the layout colours. */
	function drawFrame() {
		var g = frame.graphics;
		g.clear();
		var header = colorOf("2", 0x10263F, 70);
		var menu = colorOf("3", 0x1E3A5F, 90);
		var content = colorOf("5", 0xFFFFFF, 92);
		var side = colorOf("6", 0x1E3A5F, 80);
		var footer = colorOf("7", 0x0B1A2B, 85);
		var accent = colorOf("8", 0xF2B134, 100);
		g.beginFill(header.value, header.alpha);
		g.drawRect(0, 0, W, HEADER_H);
		g.endFill();
		g.beginFill(menu.value, menu.alpha);
		g.drawRect(0, MENU_Y, W, MENU_H);
		g.endFill();
		g.beginFill(accent.value, accent.alpha);
		g.drawRect(0, MENU_Y + MENU_H, W, 3);
		g.endFill();
		// Soft shadows under the two panels.
		g.beginFill(0x000000, 0.18);
		g.drawRoundRect(SIDE_X + 3, BODY_Y + 4, SIDE_W, BODY_BOTTOM - BODY_Y, 18, 18);
		g.drawRoundRect(PAGE_X + 3, BODY_Y + 4, PAGE_W, BODY_BOTTOM - BODY_Y, 18, 18);
		g.endFill();
		g.beginFill(side.value, side.alpha);
		g.drawRoundRect(SIDE_X, BODY_Y, SIDE_W, BODY_BOTTOM - BODY_Y, 18, 18);
		g.endFill();
		g.beginFill(content.value, content.alpha);
		g.drawRoundRect(PAGE_X, BODY_Y, PAGE_W, BODY_BOTTOM - BODY_Y, 18, 18);
		g.endFill();
		g.beginFill(footer.value, footer.alpha);
		g.drawRect(0, FOOTER_Y, W, H - FOOTER_Y);
		g.endFill();
		g.beginFill(accent.value, accent.alpha);
		g.drawRect(0, FOOTER_Y, W, 2);
		g.endFill();
	}

	/** The size of site image slot n, from the document or the fallback, kept inside a maximum. */
	function slotSize(n:Int, fw:Int, fh:Int, maxW:Int, maxH:Int):{w:Int, h:Int} {
		var s = doc.siteSlot(n);
		var w = s != null && s.width > 0 ? s.width : fw;
		var h = s != null && s.height > 0 ? s.height : fh;
		return {w: Std.int(Math.min(w, maxW)), h: Std.int(Math.min(h, maxH))};
	}

	function siteImage(id:Int, w:Float, h:Float):ImageBox {
		var box = new ImageBox(w, h);
		var img = doc.image(id);
		if (img != null) {
			box.alpha = Math.max(0, Math.min(100, img.alpha)) / 100;
			box.load(resolve(img.src), img.src, img.resize, function(b) if (ready) report("image"));
		}
		return box;
	}

	// ---------------------------------------------------------------- menus

	function visibleMain():Array<MenuItem> {
		return [for (m in doc.mainItems) if (m.type != "null") m];
	}

	function visibleSub(pid:Int):Array<MenuItem> {
		return [for (s in doc.subItemsOf(pid)) if (s.type != "null") s];
	}

	function buildMainMenu() {
		var items = visibleMain();
		var normal = style("mainnormal");
		var act = style("mainactive");
		var hl = colorOf("4", 0xF2B134, 100).value;
		var padding = 18.0;
		// Narrow the padding until all captions fit on the bar.
		while (true) {
			mainButtons = [for (it in items) new MenuButton(it, normal, act, hl, 0, MENU_H, padding)];
			var total = 0.0;
			for (b in mainButtons)
				total += b.buttonWidth;
			if (total <= W - 2 * SIDE_X || padding <= 6)
				break;
			padding -= 3;
		}
		var x:Float = SIDE_X - padding + 4;
		for (b in mainButtons) {
			b.x = Math.round(x);
			x += b.buttonWidth;
			var item = b.item;
			b.addEventListener(MouseEvent.CLICK, function(_) openMain(item, true));
			menuLayer.addChild(b);
		}
	}

	function buildSubMenu() {
		while (subLayer.numChildren > 0)
			subLayer.removeChildAt(0);
		subButtons = [];
		var parent = mainItem(activeMain);
		var heading = parent == null ? "" : parent.caption;
		var hs = style("subactive").copy();
		hs.bold = true;
		hs.align = 0;
		var hf = hs.format();
		hf.letterSpacing = 1;
		sideHeading.defaultTextFormat = hf;
		sideHeading.text = heading.toUpperCase();
		frameLine.graphics.clear();
		if (heading != "") {
			frameLine.graphics.beginFill(colorOf("8", 0xF2B134, 100).value, 1);
			frameLine.graphics.drawRect(sideHeading.x + 2, sideHeading.y + sideHeading.textHeight + 8, 28, 2);
			frameLine.graphics.endFill();
		}
		var y = 0.0;
		var rowW = SIDE_W - 20;
		var hl = colorOf("4", 0xF2B134, 100).value;
		var limit = sidePicture.y - 8 - subLayer.y;
		for (it in visibleSub(activeMain)) {
			if (y + 30 > limit)
				break; // more items than room: the rest stays hidden
			var b = new MenuButton(it, style("subnormal"), style("subactive"), hl, rowW, 30, 10);
			b.y = y;
			y += 30;
			b.setActive(it.id == activeSub);
			var item = it;
			b.addEventListener(MouseEvent.CLICK, function(_) openSub(item));
			subLayer.addChild(b);
			subButtons.push(b);
		}
	}

	function mainItem(id:Int):MenuItem {
		for (m in doc.mainItems)
			if (m.id == id)
				return m;
		return null;
	}

	function openMain(item:MenuItem, byUser:Bool) {
		switch (item.type) {
			case "link":
				openLink(item);
				return;
			case "content":
				activeMain = item.id;
				activeSub = 0;
				showPage(item.caption, doc.mainPage(item.id));
			case "external":
				activeMain = item.id;
				activeSub = 0;
				showExternal(item.caption, item.src);
			case "empty":
				// A caption without a page: show its sub menu and its first page.
				activeMain = item.id;
				activeSub = 0;
				var first:MenuItem = null;
				for (s in visibleSub(item.id))
					if (s.type == "content" || s.type == "external") {
						first = s;
						break;
					}
				if (first != null) {
					openSub(first, false);
					return;
				}
				showCaptionOnly(item.caption);
			default:
				return;
		}
		for (b in mainButtons)
			b.setActive(b.item.id == activeMain);
		buildSubMenu();
		if (byUser)
			navigated();
	}

	function openSub(item:MenuItem, byUser:Bool = true) {
		switch (item.type) {
			case "link":
				openLink(item);
				return;
			case "content":
				activeSub = item.id;
				showPage(item.caption, doc.subPage(item.pid, item.id));
			case "external":
				activeSub = item.id;
				showExternal(item.caption, item.src);
			default:
				return; // captions only
		}
		activeMain = item.pid;
		for (b in mainButtons)
			b.setActive(b.item.id == activeMain);
		buildSubMenu();
		if (byUser || ready)
			navigated();
	}

	function openLink(item:MenuItem) {
		var target = item.target == "" ? "_self" : item.target;
		lastLink = {url: item.src, target: target, caption: item.caption};
		report("link");
		try {
			flash.Lib.getURL(new URLRequest(item.src), target);
		} catch (e:Dynamic) {}
	}

	function navigated() {
		if (rebuilding)
			return;
		if (!ready) {
			pendingEvent = null;
			return;
		}
		// A page shown for the editor reports at once; its picture reports
		// when it has loaded ("image").
		if (navEvent == "navigate" && (pageImage.state == "loading" || external.state == "loading"))
			pendingEvent = navEvent;
		else
			report(navEvent);
	}

	function pageLoaded(_:ImageBox) {
		if (!ready)
			return;
		drawHints();
		if (pendingEvent != null) {
			var e = pendingEvent;
			pendingEvent = null;
			report(e);
		} else
			report("image");
	}

	// ---------------------------------------------------------------- pages

	function setPageTitle(caption:String) {
		pageCaption = caption;
		var st = style("subtitle");
		pageTitle.defaultTextFormat = st.format();
		pageTitle.text = caption;
	}

	function showPage(caption:String, page:Page) {
		pageKind = "content";
		externalSrc = "";
		external.clear();
		external.visible = false;
		setPageTitle(caption);
		pageHtml = page == null ? "" : page.html;
		var img = page == null ? "" : page.image;
		var textW:Float = PAGE_W - 2 * MARGIN;
		if (img != "") {
			pageImage.visible = true;
			textW -= pageImage.slotWidth + MARGIN;
			pageImage.load(resolve(img), img, page.resize, pageLoaded);
		} else {
			pageImage.clear();
			pageImage.visible = false;
		}
		pageText.visible = true;
		pageText.setSize(textW, BODY_BOTTOM - 14 - pageText.y);
		var fmt = style("content").format();
		fmt.leading = 3;
		pageText.setHtml(pageHtml, fmt);
		drawHints();
	}

	function showExternal(caption:String, src:String) {
		pageKind = "external";
		externalSrc = src;
		pageHtml = "";
		setPageTitle(caption);
		pageImage.clear();
		pageImage.visible = false;
		pageText.visible = false;
		pageText.setHtml("", style("content").format());
		external.visible = true;
		if (src != external.src || !external.refreshModule())
			external.load(resolve(src), src, "ratio", pageLoaded);
		drawHints();
	}

	function showCaptionOnly(caption:String) {
		pageKind = "none";
		externalSrc = "";
		pageHtml = "";
		setPageTitle(caption);
		pageImage.clear();
		pageImage.visible = false;
		external.clear();
		external.visible = false;
		pageText.setHtml("", style("content").format());
		pageText.visible = false;
		drawHints();
	}

	function showNothing() {
		showCaptionOnly("");
		buildSubMenu();
	}

	// ---------------------------------------------------------------- hints

	/** With showhint on: thin grid lines and the slot size around every picture area. */
	function drawHints() {
		if (hintLayer == null)
			return;
		while (hintLayer.numChildren > 0)
			hintLayer.removeChildAt(0);
		hintLayer.graphics.clear();
		hintCount = 0;
		if (!doc.showHint)
			return;
		hint(backgroundImage, "Background");
		hint(logo, "Image 1");
		hint(sidePicture, "Image 2");
		hint(headerPicture, "Image 3");
		if (pageImage.visible)
			hint(pageImage, "Page image");
		if (external.visible)
			hint(external, "Page area");
	}

	function hint(box:ImageBox, name:String) {
		var g = hintLayer.graphics;
		var x = box.x, y = box.y, w = box.slotWidth, h = box.slotHeight;
		var whole = w >= W && h >= H;
		if (whole) {
			x += 1;
			y += 1;
			w -= 2;
			h -= 2;
		}
		g.lineStyle(1, 0xFF3366, 0.9);
		g.drawRect(x, y, w, h);
		if (!whole) {
			// Grid in thirds, fainter than the frame.
			g.lineStyle(1, 0xFF3366, 0.35);
			for (i in 1...3) {
				g.moveTo(x + w * i / 3, y);
				g.lineTo(x + w * i / 3, y + h);
				g.moveTo(x, y + h * i / 3);
				g.lineTo(x + w, y + h * i / 3);
			}
		}
		var label = new TextField();
		label.selectable = false;
		label.autoSize = TextFieldAutoSize.LEFT;
		label.defaultTextFormat = new TextFormat("Arial", 10, 0xFFFFFF, true);
		label.background = true;
		label.backgroundColor = 0xFF3366;
		label.text = name + " " + Std.int(box.slotWidth) + " x " + Std.int(box.slotHeight);
		label.x = x + 2;
		// The background's label sits at the bottom, clear of the header's labels.
		label.y = whole ? y + h - label.height - 2 : y + 2;
		hintLayer.addChild(label);
		hintCount++;
	}

	// ---------------------------------------------------------------- helpers

	function textField(x:Float, y:Float, w:Float, h:Float, multiline:Bool):TextField {
		var t = new TextField();
		t.x = x;
		t.y = y;
		t.width = w;
		t.height = h;
		t.selectable = false;
		t.multiline = multiline;
		t.wordWrap = multiline;
		return t;
	}

	/** Site texts may carry the tags of the text editor; they are shown as HTML in their style. */
	function setHtml(t:TextField, html:String, st:TextStyle) {
		t.defaultTextFormat = st.format();
		t.htmlText = html;
	}

	static function fill(s:Shape, x:Float, y:Float, w:Float, h:Float, color:Int, alpha:Float) {
		s.graphics.beginFill(color, alpha);
		s.graphics.drawRect(x, y, w, h);
		s.graphics.endFill();
	}

	function fail(text:String) {
		message = new TextField();
		message.width = W - 80;
		message.x = 40;
		message.y = H / 2 - 20;
		message.wordWrap = true;
		message.defaultTextFormat = new TextFormat("Arial", 16, 0x333333, false, false, false, null, null, TextFormatAlign.CENTER);
		message.text = text;
		addChild(message);
		callPage("trelvoReport", haxe.Json.stringify({event: "error", message: text}));
	}

	// ---------------------------------------------------------------- report

	function bounds(d:DisplayObject):Dynamic {
		var r:Rectangle = d.getBounds(this);
		return {
			x: Math.round(r.x),
			y: Math.round(r.y),
			w: Math.round(r.width),
			h: Math.round(r.height)
		};
	}

	function buttonReport(b:MenuButton):Dynamic {
		var r:Rectangle = b.getBounds(this);
		return {
			id: b.item.id,
			pid: b.item.pid,
			type: b.item.type,
			caption: b.item.caption,
			active: b.active,
			x: Math.round(r.x),
			y: Math.round(r.y),
			w: Math.round(r.width),
			h: Math.round(r.height)
		};
	}

	function boxReport(id:Int, slot:String, b:ImageBox):Dynamic {
		var img = doc.image(id);
		return {
			id: id,
			slot: slot,
			src: b.src,
			state: b.state,
			alpha: img == null ? 100 : img.alpha,
			resize: b.mode,
			width: Std.int(b.slotWidth),
			height: Std.int(b.slotHeight),
			x: Math.round(b.x),
			y: Math.round(b.y)
		};
	}

	/** A module in the page area: the size it told and where it is shown at which scale. */
	function moduleReport():Dynamic {
		var b = external.visible && external.module ? external.contentBox() : null;
		if (b == null)
			return null;
		return {
			width: Math.round(external.contentWidth),
			height: Math.round(external.contentHeight),
			scale: Math.round(b.w / external.contentWidth * 10000) / 10000,
			x: Math.round(external.x + b.x),
			y: Math.round(external.y + b.y),
			w: Math.round(b.w),
			h: Math.round(b.h)
		};
	}

	function stateJson(event:String):String {
		if (doc == null)
			return haxe.Json.stringify({event: event, loaded: false});
		var colors = [for (c in doc.colors) {id: c.id, name: c.name, value: "0x" + StringTools.hex(c.value, 6), alpha: c.alpha}];
		var scroll:Dynamic = {};
		for (p in doc.scrollbar)
			Reflect.setField(scroll, p.name, "0x" + StringTools.hex(p.value, 6));
		var o = {
			event: event,
			sequence: ++reportCount,
			loaded: true,
			template: doc.templateId,
			version: doc.version,
			title: titleField.text,
			desc1: desc1Field.text,
			desc2: desc2Field.text,
			footer: footerField.text,
			menu: [for (b in mainButtons) buttonReport(b)],
			submenu: [for (b in subButtons) buttonReport(b)],
			page: {
				kind: pageKind,
				main: activeMain,
				sub: activeSub,
				caption: pageCaption,
				html: pageHtml,
				text: pageText.visible ? pageText.field.text : "",
				scrollbar: pageText.visible && pageText.scrollable,
				image: pageImage.visible ? pageImage.src : "",
				imageState: pageImage.visible ? pageImage.state : "empty",
				imageResize: pageImage.visible ? pageImage.mode : "",
				external: externalSrc,
				externalState: external.visible ? external.state : "empty",
				// The visible page area: what shows there is cut at its edges.
				area: {
					x: Math.round(external.x),
					y: Math.round(external.y),
					w: Math.round(external.slotWidth),
					h: Math.round(external.slotHeight)
				},
				module: moduleReport()
			},
			images: [
				boxReport(0, "background", backgroundImage),
				boxReport(1, "image1", logo),
				boxReport(2, "image2", sidePicture),
				boxReport(3, "image3", headerPicture)
			],
			pageSlot: {width: Std.int(pageImage.slotWidth), height: Std.int(pageImage.slotHeight)},
			colors: colors,
			scrollbar: scroll,
			styles: styleReport(),
			showhint: doc.showHint,
			hints: hintCount,
			music: music == null ? null : {
				src: music.src,
				volume: music.volume,
				state: music.state,
				on: music.wanted,
				playing: music.playing,
				plays: music.plays,
				control: bounds(music)
			},
			intro: {skip: doc.skipIntro, played: introPlayed},
			link: lastLink,
			refresh: lastRefresh
		};
		return haxe.Json.stringify(o);
	}

	function report(event:String) {
		callPage("trelvoReport", stateJson(event));
	}

	/** Calls a function of the hosting page; harmless where the page has none or scripting is off. */
	static function callPage(name:String, arg:String) {
		try {
			if (ExternalInterface.available)
				ExternalInterface.call("function(n, a) { if (typeof window[n] === 'function') { window[n](a); } }", name, arg);
		} catch (e:Dynamic) {}
	}
}
