import flash.Lib;
import flash.display.DisplayObject;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.events.SecurityErrorEvent;
import flash.media.Sound;
import flash.media.SoundChannel;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

typedef Song = {
	title:String,
	src:String,
	composer:String
}

/**
 * The music player module. It reads music.xml from its own folder: the
 * player size (width, height of the root), whether it starts by itself
 * (autoplay value: "no" waits for the listener, any other value plays, no
 * element waits) and the songs of the album elements (title, src and
 * composer children). The songs are MP3 files in the folder data/.
 *
 * It shows the song playing with its composer, its position and length, the
 * buttons previous, play/pause and next, and the playlist; a click on a row
 * plays that song. After the last song the list starts again from the first.
 * Keys: space plays or pauses, left and right go to the previous and next
 * song.
 *
 * It tells the page what it does by calling the page function
 * trelvoModuleReport(json), when the page has one: "ready" once the list is
 * read, "song" when a song is chosen, "play", "pause", "complete" and, while a
 * song plays, "position" twice a second.
 */
class Music extends Sprite {
	static inline var DEFAULT_W = 720;
	static inline var DEFAULT_H = 480;
	// Below this the song's texts, its time bar, the three buttons and two
	// rows of the list no longer fit.
	static inline var MIN_W = 280;
	static inline var MIN_H = 200;
	static inline var PAD = 10;
	static inline var HEAD_H = 92;
	static inline var BUTTON = 34;
	static inline var ROW_H = 30;
	static inline var BAR_H = 6;
	static inline var POSITION_FRAMES = 15;
	static inline var MOVIE = "music.swf";
	static inline var MODULE_FOLDER = "zqcontent/zqpromusic/";
	static inline var SONG_FOLDER = "data/";

	static inline var BACKGROUND = 0x1B2430;
	static inline var PANEL = 0x121922;
	static inline var TEXT = 0xF2F2F2;
	static inline var DIM = 0xA9B8C6;
	static inline var ACCENT = 0xFFC857;

	var base:String = "";
	var w:Int = DEFAULT_W;
	var h:Int = DEFAULT_H;
	var autoplay = false;
	var songs:Array<Song> = [];
	var current:Int = -1;
	var firstRow:Int = 0;

	var sound:Sound;
	var channel:SoundChannel;
	/** "none", "loading", "loaded" or "failed". */
	var state = "none";
	var playing = false;
	/** Play as soon as the song has loaded. */
	var wanted = false;
	/** Where a paused song goes on, in milliseconds. */
	var resumeAt = 0.0;
	var frames = 0;

	var titleField:TextField;
	var composerField:TextField;
	var timeField:TextField;
	var bar:Shape;
	var prevButton:Sprite;
	var playButton:Sprite;
	var nextButton:Sprite;
	var list:Sprite;
	var rows:Array<Sprite> = [];
	var rowTitles:Array<TextField> = [];
	var rowComposers:Array<TextField> = [];

	var started = false;
	var loaded = false;
	var reportCount = 0;

	public static function main() {
		Lib.current.addChild(new Music());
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
			// A player the site takes away falls silent.
			stopChannel();
			playing = wanted = false;
		});
		addEventListener(Event.ENTER_FRAME, onFrame);
		if (stage != null)
			start();
	}

	function start() {
		started = true;
		base = ModulePage.folderAddress(loaderInfo, MOVIE, MODULE_FOLDER);
		ModulePage.onRefresh(loaderInfo, this, function() return new Music());
		var loader = new URLLoader();
		loader.addEventListener(Event.COMPLETE, function(_) {
			if (stage == null)
				return; // replaced by a refresh while reading
			try {
				read(Std.string(loader.data));
			} catch (e:Dynamic) {
				fail("The music player's music.xml could not be read: " + Std.string(e));
				return;
			}
			build();
		});
		loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) fail("The music player's music.xml was not found."));
		loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) fail("The music player's music.xml may not be read."));
		loader.load(new URLRequest(base + "music.xml"));
	}

	// ---------------------------------------------------------------- the file

	function read(text:String) {
		var root = Xml.parse(text).firstElement();
		if (root == null || root.nodeName != "musicplayer")
			throw "no musicplayer element";
		w = ModulePage.side(root.get("width"), DEFAULT_W, MIN_W);
		h = ModulePage.side(root.get("height"), DEFAULT_H, MIN_H);
		for (a in root.elementsNamed("autoplay")) {
			autoplay = attr(a, "value") != "no";
			break;
		}
		for (album in root.elementsNamed("album"))
			for (song in album.elementsNamed("song"))
				songs.push({title: part(song, "title"), src: StringTools.trim(part(song, "src")), composer: part(song, "composer")});
		loaded = true;
	}

	static function attr(e:Xml, name:String):String {
		var v = e.get(name);
		return v == null ? "" : v;
	}

	/** The text of the first child element of that name; empty without one. */
	static function part(e:Xml, name:String):String {
		for (c in e.elementsNamed(name)) {
			var buf = new StringBuf();
			for (t in c)
				if (t.nodeType == Xml.CData || t.nodeType == Xml.PCData)
					buf.add(t.nodeValue);
			return buf.toString();
		}
		return "";
	}

	/** A song's address: names in data/ are encoded part by part. */
	function resolve(src:String):String {
		return ModulePage.resolve(base + SONG_FOLDER, src);
	}

	// ---------------------------------------------------------------- layout

	static function field(size:Int, color:Int, bold:Bool, align:TextFormatAlign):TextField {
		var t = new TextField();
		t.selectable = false;
		t.defaultTextFormat = new TextFormat("Arial", size, color, bold, false, false, null, null, align);
		return t;
	}

	function build() {
		ModulePage.announceSize(loaderInfo, w, h);
		var g = graphics;
		g.beginFill(BACKGROUND);
		g.drawRect(0, 0, w, h);
		g.endFill();
		var clip = new Shape();
		clip.graphics.beginFill(0);
		clip.graphics.drawRect(0, 0, w, h);
		clip.graphics.endFill();
		addChild(clip);
		mask = clip;

		var head = new Shape();
		head.graphics.beginFill(PANEL);
		head.graphics.drawRect(PAD, PAD, w - 2 * PAD, HEAD_H);
		head.graphics.endFill();
		addChild(head);

		var buttonsW = 3 * BUTTON + 2 * 6;
		var textW = w - 4 * PAD - buttonsW;
		titleField = field(18, TEXT, true, TextFormatAlign.LEFT);
		titleField.x = 2 * PAD;
		titleField.y = PAD + 6;
		titleField.width = textW;
		titleField.height = 26;
		addChild(titleField);
		composerField = field(13, DIM, false, TextFormatAlign.LEFT);
		composerField.x = 2 * PAD;
		composerField.y = PAD + 34;
		composerField.width = textW;
		composerField.height = 20;
		addChild(composerField);
		timeField = field(12, DIM, false, TextFormatAlign.RIGHT);
		timeField.x = w - 2 * PAD - 120;
		timeField.y = PAD + 58;
		timeField.width = 120;
		timeField.height = 18;
		addChild(timeField);
		bar = new Shape();
		bar.x = 2 * PAD;
		bar.y = PAD + HEAD_H - BAR_H - 10;
		addChild(bar);

		var bx = w - 2 * PAD - buttonsW;
		prevButton = button(bx, PAD + 14, drawPrev, function() step(-1));
		playButton = button(bx + BUTTON + 6, PAD + 14, drawPlay, toggle);
		nextButton = button(bx + 2 * (BUTTON + 6), PAD + 14, drawNext, function() step(1));

		list = new Sprite();
		list.x = PAD;
		list.y = 2 * PAD + HEAD_H;
		addChild(list);
		var room = h - list.y - PAD;
		var count = Std.int(Math.max(1, Math.floor(room / ROW_H)));
		if (count > songs.length)
			count = songs.length;
		for (i in 0...count) {
			var row = new Sprite();
			row.y = i * ROW_H;
			row.buttonMode = true;
			row.mouseChildren = false;
			var t = field(14, TEXT, false, TextFormatAlign.LEFT);
			t.x = 10;
			t.y = 5;
			t.width = (w - 2 * PAD) * 0.6 - 10;
			t.height = 20;
			row.addChild(t);
			var c = field(12, DIM, false, TextFormatAlign.RIGHT);
			c.x = (w - 2 * PAD) * 0.6;
			c.y = 7;
			c.width = (w - 2 * PAD) * 0.4 - 10;
			c.height = 18;
			row.addChild(c);
			var slot = i;
			row.addEventListener(MouseEvent.CLICK, function(_) choose(firstRow + slot, true));
			list.addChild(row);
			rows.push(row);
			rowTitles.push(t);
			rowComposers.push(c);
		}

		if (songs.length == 0) {
			titleField.text = "This music player has no songs yet.";
			prevButton.visible = playButton.visible = nextButton.visible = false;
			drawBar();
			report("ready");
			return;
		}
		current = 0;
		showSong();
		report("ready");
		choose(0, autoplay);
	}

	function button(x:Float, y:Float, paint:Sprite->Void, action:Void->Void):Sprite {
		var s = new Sprite();
		s.x = x;
		s.y = y;
		s.buttonMode = true;
		s.mouseChildren = false;
		paint(s);
		s.addEventListener(MouseEvent.CLICK, function(_) action());
		addChild(s);
		return s;
	}

	static function plate(s:Sprite) {
		var g = s.graphics;
		g.clear();
		g.beginFill(0x33475B);
		g.drawRoundRect(0, 0, BUTTON, BUTTON, 8, 8);
		g.endFill();
		g.beginFill(TEXT);
	}

	static function drawPrev(s:Sprite) {
		plate(s);
		var g = s.graphics;
		g.drawRect(9, 10, 3, 14);
		g.moveTo(12, 17);
		g.lineTo(24, 10);
		g.lineTo(24, 24);
		g.lineTo(12, 17);
		g.endFill();
	}

	static function drawNext(s:Sprite) {
		plate(s);
		var g = s.graphics;
		g.drawRect(22, 10, 3, 14);
		g.moveTo(22, 17);
		g.lineTo(10, 10);
		g.lineTo(10, 24);
		g.lineTo(22, 17);
		g.endFill();
	}

	function drawPlay(s:Sprite) {
		plate(s);
		var g = s.graphics;
		if (playing || wanted) {
			g.drawRect(11, 10, 4, 14);
			g.drawRect(19, 10, 4, 14);
		} else {
			g.moveTo(12, 9);
			g.lineTo(25, 17);
			g.lineTo(12, 25);
			g.lineTo(12, 9);
		}
		g.endFill();
	}

	function showSong() {
		var s = songs[current];
		titleField.text = s.title;
		composerField.text = s.composer;
		var count = rows.length;
		if (current < firstRow)
			firstRow = current;
		if (current >= firstRow + count)
			firstRow = current - count + 1;
		for (i in 0...count) {
			var index = firstRow + i;
			var on = index == current;
			var g = rows[i].graphics;
			g.clear();
			g.beginFill(on ? 0x2C3E50 : (index % 2 == 0 ? 0x202B38 : BACKGROUND));
			g.drawRect(0, 0, w - 2 * PAD, ROW_H - 2);
			g.endFill();
			if (on) {
				g.beginFill(ACCENT);
				g.drawRect(0, 0, 4, ROW_H - 2);
				g.endFill();
			}
			rowTitles[i].text = (index + 1) + ". " + songs[index].title;
			rowComposers[i].text = songs[index].composer;
		}
		drawPlay(playButton);
		drawBar();
	}

	function drawBar() {
		var width = w - 4 * PAD - 130;
		var g = bar.graphics;
		g.clear();
		g.beginFill(0x33475B);
		g.drawRect(0, 0, width, BAR_H);
		g.endFill();
		var length = songLength();
		if (length > 0) {
			g.beginFill(ACCENT);
			g.drawRect(0, 0, width * Math.min(1, position() / length), BAR_H);
			g.endFill();
		}
		if (timeField != null)
			timeField.text = current < 0 ? "" : clock(position()) + " / " + (length > 0 ? clock(length) : "-:--");
	}

	static function clock(ms:Float):String {
		var s = Std.int(ms / 1000);
		var sec = s % 60;
		return Std.int(s / 60) + ":" + (sec < 10 ? "0" : "") + sec;
	}

	// ---------------------------------------------------------------- playing

	function position():Float {
		return channel != null ? channel.position : resumeAt;
	}

	function songLength():Float {
		return sound != null && state == "loaded" ? sound.length : 0;
	}

	/** Makes song index the current one from its start; play starts it. */
	function choose(index:Int, play:Bool) {
		if (index < 0 || index >= songs.length)
			return;
		stopChannel();
		playing = false;
		wanted = play;
		resumeAt = 0;
		current = index;
		state = "loading";
		sound = new Sound();
		var mine = sound;
		sound.addEventListener(Event.COMPLETE, function(_) {
			if (sound != mine)
				return;
			state = "loaded";
			if (wanted)
				startChannel();
			showSong();
			report(playing ? "play" : "song");
		});
		sound.addEventListener(IOErrorEvent.IO_ERROR, function(_) {
			if (sound != mine)
				return;
			state = "failed";
			wanted = false;
			showSong();
			report("song");
		});
		showSong();
		try {
			sound.load(new URLRequest(resolve(songs[index].src)));
		} catch (e:Dynamic) {
			state = "failed";
			wanted = false;
		}
	}

	function startChannel() {
		stopChannel();
		try {
			channel = sound.play(resumeAt);
		} catch (e:Dynamic) {
			channel = null;
		}
		playing = channel != null;
		if (playing)
			channel.addEventListener(Event.SOUND_COMPLETE, onComplete);
		frames = 0;
	}

	function stopChannel() {
		if (channel != null) {
			channel.removeEventListener(Event.SOUND_COMPLETE, onComplete);
			resumeAt = channel.position;
			channel.stop();
			channel = null;
		}
	}

	function onComplete(_:Event) {
		channel.removeEventListener(Event.SOUND_COMPLETE, onComplete);
		channel = null;
		playing = false;
		resumeAt = songLength();
		report("complete");
		choose((current + 1) % songs.length, true);
	}

	function toggle() {
		if (current < 0 || state == "failed")
			return;
		if (playing || wanted) {
			stopChannel();
			playing = wanted = false;
			showSong();
			report("pause");
		} else {
			wanted = true;
			if (state == "loaded") {
				startChannel();
				showSong();
				report("play");
			} else
				showSong();
		}
	}

	function step(direction:Int) {
		if (songs.length == 0)
			return;
		choose((current + direction + songs.length) % songs.length, playing || wanted);
	}

	function onKey(e:KeyboardEvent) {
		if (!loaded || songs.length == 0)
			return;
		switch (e.keyCode) {
			case 32: // space
				toggle();
			case 37: // left
				step(-1);
			case 39: // right
				step(1);
			default:
		}
	}

	function onFrame(_:Event) {
		if (!playing)
			return;
		drawBar();
		if (++frames % POSITION_FRAMES == 0)
			report("position");
	}

	function fail(text:String) {
		var message = field(14, 0xCC3333, false, TextFormatAlign.LEFT);
		message.width = w - 40;
		message.height = 60;
		message.x = 20;
		message.y = 40;
		message.wordWrap = true;
		message.text = text;
		addChild(message);
		ModulePage.report(haxe.Json.stringify({module: "music", event: "error", message: text}));
	}

	// ---------------------------------------------------------------- report

	function box(d:DisplayObject):Dynamic {
		return ModulePage.stageBox(stage, d);
	}

	/** Everything the visitor reads or clicks, with its area on the stage. */
	function controls():Array<Dynamic> {
		var list = [
			ModulePage.control(stage, "title", titleField),
			ModulePage.control(stage, "composer", composerField),
			ModulePage.control(stage, "time", timeField),
			ModulePage.control(stage, "bar", bar),
			ModulePage.control(stage, "prev", prevButton),
			ModulePage.control(stage, "play", playButton),
			ModulePage.control(stage, "next", nextButton)
		];
		for (i in 0...rows.length)
			list.push(ModulePage.control(stage, "row" + (firstRow + i), rows[i]));
		return [for (c in list) if (c != null) c];
	}

	function report(event:String) {
		var song:Dynamic = null;
		if (current >= 0) {
			var s = songs[current];
			song = {
				index: current,
				title: s.title,
				src: s.src,
				composer: s.composer,
				shownTitle: titleField.text,
				shownComposer: composerField.text,
				state: state,
				position: Math.round(position()),
				length: Math.round(songLength())
			};
		}
		var o = {
			module: "music",
			event: event,
			sequence: ++reportCount,
			folder: base,
			loaded: loaded,
			width: w,
			height: h,
			autoplay: autoplay,
			songs: [for (s in songs) {title: s.title, src: s.src, composer: s.composer}],
			playing: playing,
			song: song,
			area: box(this.mask),
			visible: ModulePage.visibleBox(stage, this),
			controls: controls(),
			prev: box(prevButton),
			play: box(playButton),
			next: box(nextButton),
			rows: [for (i in 0...rows.length) {index: firstRow + i, title: rowTitles[i].text, area: box(rows[i])}]
		};
		ModulePage.report(haxe.Json.stringify(o));
	}
}
