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
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

typedef Clip = {
	src:String,
	img:String,
	desc:String
}

/**
 * The video player module. It reads video.xml from its own folder: the
 * player size (width, height of the root), actualsize (value "off" stretches
 * the videos to the screen with their proportions kept, any other value shows
 * them at their own size; without the element they are stretched) and the
 * videos (video elements with src, img and a desc child). The screen plays
 * the chosen FLV with a play/pause button and a time bar below it; the list
 * beside it shows each video's thumbnail and description, and a click on a
 * row plays that video. The first video starts at once.
 *
 * It tells the page what it shows by calling the page function
 * trelvoModuleReport(json), when the page has one: at the start, at every
 * change of video or state, and twice a second while a video plays.
 */
class VideoPlayer extends Sprite {
	static inline var DEFAULT_W = 640;
	static inline var DEFAULT_H = 400;
	// Below this the screen with its play button and time bar and the list
	// beside it no longer fit.
	static inline var MIN_W = 400;
	static inline var MIN_H = 240;
	static inline var PAD = 8;
	static inline var BAR_H = 28;
	static inline var ROW_H = 68;
	static inline var THUMB_W = 80;
	static inline var THUMB_H = 60;
	static inline var MOVIE = "video.swf";
	static inline var MODULE_FOLDER = "zqcontent/zqprovideo/";

	var base:String = "";
	var w:Int = DEFAULT_W;
	var h:Int = DEFAULT_H;
	var stretch = true;
	var clips:Array<Clip> = [];
	var current:Int = -1;
	var firstRow:Int = 0;

	var screen:VideoScreen;
	var screenHit:Sprite;
	var playButton:Sprite;
	var timeBar:Shape;
	var timeText:TextField;
	var list:Sprite;
	var rows:Array<Sprite> = [];
	var thumbs:Array<ImageBox> = [];
	var texts:Array<TextField> = [];
	var upButton:Sprite;
	var downButton:Sprite;
	var listW:Int = 0;
	var barW:Int = 0;
	var message:TextField;

	var started = false;
	var loaded = false;
	var reportCount = 0;
	var lastReport = 0;

	public static function main() {
		Lib.current.addChild(new VideoPlayer());
	}

	public function new() {
		super();
		addEventListener(Event.ADDED_TO_STAGE, function(_) {
			stage.addEventListener(KeyboardEvent.KEY_DOWN, onKey);
			if (!started)
				start();
		});
		addEventListener(Event.REMOVED_FROM_STAGE, function(_) {
			stage.removeEventListener(KeyboardEvent.KEY_DOWN, onKey);
			// A player taken off the page stops its sound with it.
			if (screen != null)
				screen.close();
		});
		if (stage != null)
			start();
	}

	function start() {
		started = true;
		base = ModulePage.folderAddress(loaderInfo, MOVIE, MODULE_FOLDER);
		ModulePage.onRefresh(loaderInfo, this, function() return new VideoPlayer());
		var loader = new URLLoader();
		loader.addEventListener(Event.COMPLETE, function(_) {
			if (stage == null)
				return; // replaced by a refresh while reading
			try {
				read(Std.string(loader.data));
			} catch (e:Dynamic) {
				fail("The video player video.xml could not be read: " + Std.string(e));
				return;
			}
			build();
		});
		loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) fail("The video player video.xml was not found."));
		loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) fail("The video player video.xml may not be read."));
		loader.load(new URLRequest(base + "video.xml"));
	}

	// ---------------------------------------------------------------- the file

	function read(text:String) {
		var root = Xml.parse(text).firstElement();
		if (root == null || root.nodeName != "videoplayer")
			throw "no videoplayer element";
		w = ModulePage.side(root.get("width"), DEFAULT_W, MIN_W);
		h = ModulePage.side(root.get("height"), DEFAULT_H, MIN_H);
		for (a in root.elementsNamed("actualsize")) {
			stretch = attr(a, "value") == "off";
			break;
		}
		for (v in root.elementsNamed("video")) {
			var desc = "";
			for (d in v.elementsNamed("desc")) {
				desc = textOf(d);
				break;
			}
			clips.push({src: attr(v, "src"), img: attr(v, "img"), desc: desc});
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

	/** A file's address: names in the player's folder are encoded part by part. */
	function resolve(src:String):String {
		return ModulePage.resolve(base, src);
	}

	// ---------------------------------------------------------------- layout

	function build() {
		ModulePage.announceSize(loaderInfo, w, h);
		var g = graphics;
		g.beginFill(0x1B232C);
		g.drawRect(0, 0, w, h);
		g.endFill();
		var clip = new Shape();
		clip.graphics.beginFill(0);
		clip.graphics.drawRect(0, 0, w, h);
		clip.graphics.endFill();
		addChild(clip);
		mask = clip;

		// The list takes a third of the width, between 140 and 260 pixels;
		// a player too narrow for both shows the screen alone.
		listW = Std.int(Math.max(140, Math.min(260, w / 3)));
		if (w - listW < 200 || clips.length == 0)
			listW = 0;
		var screenW = w - 2 * PAD - (listW > 0 ? listW + PAD : 0);
		var screenH = h - 3 * PAD - BAR_H;
		screen = new VideoScreen(Std.int(Math.max(1, screenW)), Std.int(Math.max(1, screenH)), stretch);
		screen.x = PAD;
		screen.y = PAD;
		screen.onState = function(_) report("state");
		addChild(screen);
		screenHit = new Sprite();
		screenHit.graphics.beginFill(0, 0);
		screenHit.graphics.drawRect(0, 0, screen.screenWidth, screen.screenHeight);
		screenHit.graphics.endFill();
		screenHit.x = screen.x;
		screenHit.y = screen.y;
		screenHit.addEventListener(MouseEvent.CLICK, function(_) screen.toggle());
		addChild(screenHit);

		var barY = PAD + screen.screenHeight + PAD;
		playButton = new Sprite();
		playButton.x = PAD;
		playButton.y = barY;
		playButton.buttonMode = true;
		playButton.addEventListener(MouseEvent.CLICK, function(_) screen.toggle());
		addChild(playButton);
		barW = Std.int(Math.max(10, screen.screenWidth - BAR_H - PAD - 90));
		timeBar = new Shape();
		timeBar.x = PAD + BAR_H + PAD;
		timeBar.y = barY + BAR_H / 2 - 3;
		addChild(timeBar);
		timeText = new TextField();
		timeText.x = timeBar.x + barW + 6;
		timeText.y = barY + 4;
		timeText.width = 84;
		timeText.height = 20;
		timeText.selectable = false;
		timeText.defaultTextFormat = new TextFormat("Arial", 12, 0xC9D4DE, false, false, false, null, null, TextFormatAlign.LEFT);
		addChild(timeText);

		list = new Sprite();
		list.x = w - PAD - listW;
		list.y = PAD;
		addChild(list);
		if (listW > 0)
			buildList();

		addEventListener(Event.ENTER_FRAME, function(_) tick());
		if (clips.length == 0) {
			timeText.text = "No videos yet.";
			drawControls();
			report("ready");
			return;
		}
		play(0, "ready");
	}

	function buildList() {
		var listH = h - 2 * PAD;
		var count = Std.int(Math.max(1, Math.floor((listH - 2 * 20) / ROW_H)));
		var overflow = clips.length * ROW_H > listH;
		if (!overflow)
			count = clips.length;
		var top = overflow ? 20 : 0;
		if (overflow) {
			upButton = arrow(-1, listW);
			list.addChild(upButton);
			downButton = arrow(1, listW);
			downButton.y = listH - 18;
			list.addChild(downButton);
		}
		// A narrow list keeps room for the description with smaller thumbnails.
		var thumbW = Std.int(Math.min(THUMB_W, listW * 0.4));
		var thumbH = Std.int(thumbW * THUMB_H / THUMB_W);
		for (i in 0...count) {
			var row = new Sprite();
			row.y = top + i * ROW_H;
			row.buttonMode = true;
			row.mouseChildren = false;
			var box = new ImageBox(thumbW, thumbH);
			box.x = 4;
			box.y = 4;
			row.addChild(box);
			var t = new TextField();
			t.x = thumbW + 10;
			t.y = 4;
			t.width = listW - thumbW - 14;
			t.height = ROW_H - 8;
			t.multiline = true;
			t.wordWrap = true;
			t.selectable = false;
			t.defaultTextFormat = new TextFormat("Arial", 12, 0xEEF2F5);
			row.addChild(t);
			var slot = i;
			row.addEventListener(MouseEvent.CLICK, function(_) play(firstRow + slot, "play"));
			list.addChild(row);
			rows.push(row);
			thumbs.push(box);
			texts.push(t);
		}
		list.addEventListener(MouseEvent.MOUSE_WHEEL, function(e:MouseEvent) scroll(e.delta > 0 ? -1 : 1));
		showRows();
	}

	function arrow(direction:Int, width:Int):Sprite {
		var s = new Sprite();
		s.graphics.beginFill(0x33475B);
		s.graphics.drawRect(0, 0, width, 18);
		s.graphics.endFill();
		s.graphics.beginFill(0xF2F2F2);
		var cx = width / 2, cy = 9;
		s.graphics.moveTo(cx, cy + 5 * direction);
		s.graphics.lineTo(cx - 8, cy - 5 * direction);
		s.graphics.lineTo(cx + 8, cy - 5 * direction);
		s.graphics.lineTo(cx, cy + 5 * direction);
		s.graphics.endFill();
		s.buttonMode = true;
		s.addEventListener(MouseEvent.CLICK, function(_) scroll(direction));
		return s;
	}

	function scroll(direction:Int) {
		var first = firstRow + direction;
		if (first < 0 || first > clips.length - rows.length)
			return;
		firstRow = first;
		showRows();
	}

	function showRows() {
		for (i in 0...rows.length) {
			var index = firstRow + i;
			var c = clips[index];
			if (thumbs[i].src != c.img || thumbs[i].state == "empty" && c.img != "")
				thumbs[i].load(resolve(c.img), c.img, "ratio", null);
			texts[i].text = c.desc;
			var g = rows[i].graphics;
			g.clear();
			g.beginFill(index == current ? 0x3A5570 : 0x243140);
			g.drawRect(0, 0, listW, ROW_H - 4);
			g.endFill();
		}
	}

	function drawControls() {
		var g = playButton.graphics;
		g.clear();
		g.beginFill(0x33475B);
		g.drawRect(0, 0, BAR_H, BAR_H);
		g.endFill();
		g.beginFill(0xF2F2F2);
		if (screen.state == "playing") {
			g.drawRect(8, 7, 4, 14);
			g.drawRect(16, 7, 4, 14);
		} else {
			g.moveTo(9, 6);
			g.lineTo(21, 14);
			g.lineTo(9, 22);
			g.lineTo(9, 6);
		}
		g.endFill();
		var t = screen.time;
		var part = screen.duration > 0 ? Math.min(1, t / screen.duration) : 0;
		var b = timeBar.graphics;
		b.clear();
		b.beginFill(0x3C4A58);
		b.drawRect(0, 0, barW, 6);
		b.endFill();
		b.beginFill(0xFFC857);
		b.drawRect(0, 0, barW * part, 6);
		b.endFill();
		if (clips.length > 0)
			timeText.text = clock(t) + " / " + clock(screen.duration);
	}

	static function clock(seconds:Float):String {
		var s = Std.int(Math.max(0, seconds));
		var rest = s % 60;
		return Std.int(s / 60) + ":" + (rest < 10 ? "0" : "") + rest;
	}

	// ---------------------------------------------------------------- playing

	function play(index:Int, event:String) {
		if (index < 0 || index >= clips.length)
			return;
		current = index;
		if (rows.length > 0) {
			if (current < firstRow)
				firstRow = current;
			else if (current >= firstRow + rows.length)
				firstRow = current - rows.length + 1;
			showRows();
		}
		var quiet = screen.onState;
		screen.onState = null;
		screen.play(resolve(clips[index].src));
		screen.onState = quiet;
		drawControls();
		report(event);
	}

	function tick() {
		drawControls();
		if (screen.state == "playing" && Lib.getTimer() - lastReport >= 500)
			report("time");
	}

	function onKey(e:KeyboardEvent) {
		if (!loaded || clips.length == 0)
			return;
		switch (e.keyCode) {
			case 32: // space
				screen.toggle();
			case 38, 37: // up, left
				play((current - 1 + clips.length) % clips.length, "play");
			case 40, 39: // down, right
				play((current + 1) % clips.length, "play");
			default:
		}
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
		ModulePage.report(haxe.Json.stringify({module: "video", event: "error", message: text}));
	}

	// ---------------------------------------------------------------- report

	function box(d:DisplayObject):Dynamic {
		return ModulePage.stageBox(stage, d);
	}

	/** Everything the visitor reads or clicks, with its area on the stage. */
	function controls():Array<Dynamic> {
		var list = [
			ModulePage.control(stage, "screen", screenHit),
			ModulePage.control(stage, "play", playButton),
			ModulePage.control(stage, "timeBar", timeBar),
			ModulePage.control(stage, "time", timeText),
			ModulePage.control(stage, "up", upButton),
			ModulePage.control(stage, "down", downButton)
		];
		for (i in 0...rows.length)
			list.push(ModulePage.control(stage, "row" + (firstRow + i), rows[i]));
		return [for (c in list) if (c != null) c];
	}

	function report(event:String) {
		lastReport = Lib.getTimer();
		var shown:Dynamic = null;
		if (current >= 0) {
			var c = clips[current];
			shown = {
				index: current,
				src: c.src,
				img: c.img,
				desc: c.desc,
				url: screen.url,
				state: screen.state,
				time: screen.time,
				duration: screen.duration,
				videoWidth: screen.videoWidth,
				videoHeight: screen.videoHeight
			};
		}
		var o = {
			module: "video",
			event: event,
			sequence: ++reportCount,
			folder: base,
			loaded: loaded,
			width: w,
			height: h,
			stretch: stretch,
			area: box(this.mask),
			visible: ModulePage.visibleBox(stage, this),
			controls: controls(),
			screen: screen == null ? null : box(screen),
			// Sizes in the player's own pixels (the screen above is on the stage of the page's movie).
			screenSize: screen == null ? null : {w: screen.screenWidth, h: screen.screenHeight},
			picture: screen == null ? null : {w: Math.round(screen.pictureWidth), h: Math.round(screen.pictureHeight)},
			play: box(playButton),
			videos: [for (c in clips) {src: c.src, img: c.img, desc: c.desc}],
			shown: shown,
			rows: [for (i in 0...rows.length) {index: firstRow + i, img: thumbs[i].src, thumb: thumbs[i].state, text: texts[i].text, area: box(rows[i])}]
		};
		ModulePage.report(haxe.Json.stringify(o));
	}
}
