import flash.Lib;
import flash.display.DisplayObject;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.events.SecurityErrorEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

typedef Photo = {
	src:String,
	desc:String,
	link:String,
	target:String
}

/**
 * The photo album module. It reads gallery.xml from its own folder: the album
 * size (width, height of the root) and the photos (img elements with src,
 * link, target and a desc child), and shows one photo large with its
 * description above a strip of thumbnails. The arrows, the thumbnails and the
 * keyboard (left and right, Home, End) move through the photos; a click on
 * the large photo opens its link in its target window.
 *
 * Whenever it has shown a photo it tells the page what it shows by calling
 * the page function trelvoModuleReport(json), when the page has one.
 */
class Gallery extends Sprite {
	static inline var DEFAULT_W = 720;
	static inline var DEFAULT_H = 480;
	// Below this the large photo, a thumbnail and both arrows no longer fit.
	static inline var MIN_W = 240;
	static inline var MIN_H = 200;
	static inline var PAD = 8;
	static inline var THUMB_W = 80;
	static inline var THUMB_H = 60;
	static inline var THUMB_GAP = 6;
	static inline var ARROW_W = 28;
	static inline var CAPTION_H = 42;
	static inline var MOVIE = "gallery.swf";
	static inline var MODULE_FOLDER = "zqcontent/zqprogallery/";

	var base:String = "";
	var w:Int = DEFAULT_W;
	var h:Int = DEFAULT_H;
	var photos:Array<Photo> = [];
	var current:Int = -1;
	var firstThumb:Int = 0;

	var frame:Shape;
	var large:ImageBox;
	var largeHit:Sprite;
	var caption:TextField;
	var counter:TextField;
	var strip:Sprite;
	var thumbs:Array<ImageBox> = [];
	var thumbFrames:Array<Sprite> = [];
	var prevButton:Sprite;
	var nextButton:Sprite;
	var message:TextField;

	var started = false;
	var loaded = false;
	var readySent = false;
	var lastLink:Dynamic = null;
	var reportCount = 0;

	public static function main() {
		Lib.current.addChild(new Gallery());
	}

	public function new() {
		super();
		addEventListener(Event.ADDED_TO_STAGE, function(_) {
			stage.addEventListener(KeyboardEvent.KEY_DOWN, onKey);
			if (!started)
				start();
		});
		addEventListener(Event.REMOVED_FROM_STAGE, function(_) stage.removeEventListener(KeyboardEvent.KEY_DOWN, onKey));
		if (stage != null)
			start();
	}

	function start() {
		started = true;
		base = ModulePage.folderAddress(loaderInfo, MOVIE, MODULE_FOLDER);
		ModulePage.onRefresh(loaderInfo, this, function() return new Gallery());
		var loader = new URLLoader();
		loader.addEventListener(Event.COMPLETE, function(_) {
			if (stage == null)
				return; // replaced by a refresh while reading
			try {
				read(Std.string(loader.data));
			} catch (e:Dynamic) {
				fail("The photo album gallery.xml could not be read: " + Std.string(e));
				return;
			}
			build();
		});
		loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) fail("The photo album gallery.xml was not found."));
		loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) fail("The photo album gallery.xml may not be read."));
		loader.load(new URLRequest(base + "gallery.xml"));
	}

	// ---------------------------------------------------------------- the file

	function read(text:String) {
		var root = Xml.parse(text).firstElement();
		if (root == null || root.nodeName != "gallery")
			throw "no gallery element";
		w = ModulePage.side(root.get("width"), DEFAULT_W, MIN_W);
		h = ModulePage.side(root.get("height"), DEFAULT_H, MIN_H);
		for (img in root.elementsNamed("img")) {
			var desc = "";
			for (d in img.elementsNamed("desc")) {
				desc = textOf(d);
				break;
			}
			photos.push({
				src: attr(img, "src"),
				desc: desc,
				link: StringTools.trim(attr(img, "link")),
				target: attr(img, "target")
			});
		}
		loaded = true;
	}

	static function attr(e:Xml, name:String):String {
		var v = e.get(name);
		return v == null ? "" : v;
	}

	static function textOf(e:Xml):String {
		var buf = new StringBuf();
		for (c in e)
			if (c.nodeType == Xml.CData || c.nodeType == Xml.PCData)
				buf.add(c.nodeValue);
		return buf.toString();
	}

	// ---------------------------------------------------------------- layout

	function build() {
		ModulePage.announceSize(loaderInfo, w, h);
		var g = graphics;
		g.beginFill(0x1E2A36);
		g.drawRect(0, 0, w, h);
		g.endFill();
		var clip = new Shape();
		clip.graphics.beginFill(0);
		clip.graphics.drawRect(0, 0, w, h);
		clip.graphics.endFill();
		addChild(clip);
		mask = clip;

		var largeH = h - 3 * PAD - THUMB_H - CAPTION_H;
		frame = new Shape();
		frame.graphics.beginFill(0x111A22);
		frame.graphics.drawRect(PAD, PAD, w - 2 * PAD, largeH);
		frame.graphics.endFill();
		addChild(frame);

		large = new ImageBox(w - 2 * PAD, largeH);
		large.x = PAD;
		large.y = PAD;
		addChild(large);
		largeHit = new Sprite();
		largeHit.graphics.beginFill(0, 0);
		largeHit.graphics.drawRect(0, 0, w - 2 * PAD, largeH);
		largeHit.graphics.endFill();
		largeHit.x = PAD;
		largeHit.y = PAD;
		largeHit.addEventListener(MouseEvent.CLICK, function(_) openLink());
		addChild(largeHit);

		caption = new TextField();
		caption.x = PAD;
		caption.y = PAD + largeH + 2;
		caption.width = w - 2 * PAD - 70;
		caption.height = CAPTION_H - 4;
		caption.multiline = true;
		caption.wordWrap = true;
		caption.selectable = false;
		caption.defaultTextFormat = new TextFormat("Arial", 14, 0xF2F2F2, false, false, false, null, null, TextFormatAlign.LEFT);
		addChild(caption);

		counter = new TextField();
		counter.x = w - PAD - 70;
		counter.y = caption.y;
		counter.width = 70;
		counter.height = 20;
		counter.selectable = false;
		counter.defaultTextFormat = new TextFormat("Arial", 12, 0xA9B8C6, false, false, false, null, null, TextFormatAlign.RIGHT);
		addChild(counter);

		var stripY = h - PAD - THUMB_H;
		prevButton = arrow(-1);
		prevButton.x = PAD;
		prevButton.y = stripY;
		addChild(prevButton);
		nextButton = arrow(1);
		nextButton.x = w - PAD - ARROW_W;
		nextButton.y = stripY;
		addChild(nextButton);

		strip = new Sprite();
		strip.x = PAD + ARROW_W + THUMB_GAP;
		strip.y = stripY;
		addChild(strip);
		var room = w - 2 * (PAD + ARROW_W + THUMB_GAP);
		var count = Std.int(Math.max(1, Math.floor((room + THUMB_GAP) / (THUMB_W + THUMB_GAP))));
		if (count > photos.length)
			count = photos.length;
		for (i in 0...count) {
			var f = new Sprite();
			f.x = i * (THUMB_W + THUMB_GAP);
			f.buttonMode = true;
			var box = new ImageBox(THUMB_W, THUMB_H);
			f.addChild(box);
			var slot = i;
			f.addEventListener(MouseEvent.CLICK, function(_) show(firstThumb + slot));
			strip.addChild(f);
			thumbFrames.push(f);
			thumbs.push(box);
		}

		if (photos.length == 0) {
			caption.text = "This photo album has no photos yet.";
			counter.text = "";
			prevButton.visible = nextButton.visible = false;
			report("ready");
			readySent = true;
			return;
		}
		show(0);
	}

	function arrow(direction:Int):Sprite {
		var s = new Sprite();
		s.graphics.beginFill(0x33475B);
		s.graphics.drawRect(0, 0, ARROW_W, THUMB_H);
		s.graphics.endFill();
		s.graphics.beginFill(0xF2F2F2);
		var cx = ARROW_W / 2, cy = THUMB_H / 2;
		s.graphics.moveTo(cx + 6 * direction, cy);
		s.graphics.lineTo(cx - 6 * direction, cy - 9);
		s.graphics.lineTo(cx - 6 * direction, cy + 9);
		s.graphics.lineTo(cx + 6 * direction, cy);
		s.graphics.endFill();
		s.buttonMode = true;
		s.addEventListener(MouseEvent.CLICK, function(_) step(direction));
		return s;
	}

	// ---------------------------------------------------------------- navigation

	function step(direction:Int) {
		if (photos.length == 0)
			return;
		show((current + direction + photos.length) % photos.length);
	}

	function onKey(e:KeyboardEvent) {
		if (!loaded || photos.length == 0)
			return;
		switch (e.keyCode) {
			case 37, 38: // left, up
				step(-1);
			case 39, 40, 32: // right, down, space
				step(1);
			case 36: // Home
				show(0);
			case 35: // End
				show(photos.length - 1);
			case 13: // Enter
				openLink();
			default:
		}
	}

	function show(index:Int) {
		if (index < 0 || index >= photos.length)
			return;
		current = index;
		var p = photos[index];
		caption.text = p.desc;
		counter.text = (index + 1) + " / " + photos.length;
		largeHit.buttonMode = p.link != "";
		var event = readySent ? "show" : "ready";
		readySent = true;
		large.load(ModulePage.resolve(base, p.src), p.src, "ratio", function(_) if (current == index) report(event));
		showThumbs();
	}

	function showThumbs() {
		var count = thumbs.length;
		var first = current - Std.int(count / 2);
		if (first > photos.length - count)
			first = photos.length - count;
		if (first < 0)
			first = 0;
		var reload = first != firstThumb || thumbs[0].src == "" && thumbs[0].state == "empty";
		firstThumb = first;
		for (i in 0...count) {
			var p = photos[first + i];
			if (reload || thumbs[i].src != p.src)
				thumbs[i].load(ModulePage.resolve(base, p.src), p.src, "bestfit", null);
			var f = thumbFrames[i];
			f.graphics.clear();
			var on = first + i == current;
			f.graphics.lineStyle(on ? 3 : 1, on ? 0xFFC857 : 0x56687A);
			f.graphics.drawRect(0, 0, THUMB_W, THUMB_H);
		}
	}

	function openLink() {
		if (current < 0)
			return;
		var p = photos[current];
		if (p.link == "")
			return;
		var target = p.target == "" ? "_self" : p.target;
		lastLink = {url: p.link, target: target, index: current};
		report("link");
		try {
			flash.Lib.getURL(new URLRequest(p.link), target);
		} catch (e:Dynamic) {}
	}

	function fail(text:String) {
		message = new TextField();
		message.width = w - 40;
		message.x = 20;
		message.y = 40;
		message.wordWrap = true;
		message.defaultTextFormat = new TextFormat("Arial", 14, 0xCC3333);
		message.text = text;
		addChild(message);
		ModulePage.report(haxe.Json.stringify({module: "gallery", event: "error", message: text}));
	}

	// ---------------------------------------------------------------- report

	function box(d:DisplayObject):Dynamic {
		return ModulePage.stageBox(stage, d);
	}

	/** Everything the visitor reads or clicks, with its area on the stage. */
	function controls():Array<Dynamic> {
		var list = [
			ModulePage.control(stage, "photo", largeHit),
			ModulePage.control(stage, "caption", caption),
			ModulePage.control(stage, "counter", counter),
			ModulePage.control(stage, "prev", prevButton),
			ModulePage.control(stage, "next", nextButton)
		];
		for (i in 0...thumbFrames.length)
			list.push(ModulePage.control(stage, "thumb" + i, thumbFrames[i]));
		return [for (c in list) if (c != null) c];
	}

	function report(event:String) {
		var shown:Dynamic = null;
		if (current >= 0) {
			var p = photos[current];
			shown = {
				index: current,
				src: p.src,
				desc: p.desc,
				caption: caption.text,
				link: p.link,
				target: p.target,
				state: large.state,
				width: Math.round(large.contentWidth),
				height: Math.round(large.contentHeight)
			};
		}
		var o = {
			module: "gallery",
			event: event,
			sequence: ++reportCount,
			folder: base,
			loaded: loaded,
			width: w,
			height: h,
			area: box(this.mask),
			visible: ModulePage.visibleBox(stage, this),
			controls: controls(),
			photos: [for (p in photos) {src: p.src, desc: p.desc, link: p.link, target: p.target}],
			shown: shown,
			large: box(largeHit),
			thumbs: [for (i in 0...thumbs.length) {index: firstThumb + i, src: thumbs[i].src, area: box(thumbFrames[i])}],
			prev: box(prevButton),
			next: box(nextButton),
			link: lastLink
		};
		ModulePage.report(haxe.Json.stringify(o));
	}
}
