import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.MouseEvent;
import flash.media.Sound;
import flash.media.SoundChannel;
import flash.media.SoundTransform;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;

/**
 * The background music and its small on/off switch: a speaker with little
 * level bars that move while the music plays. The loop setting counts plays:
 * empty (or 0) plays on without end, N plays N times.
 */
class MusicControl extends Sprite {
	public var src(default, null):String;
	public var volume(default, null):Int;
	public var playing(default, null):Bool = false;
	public var wanted(default, null):Bool;
	/** "loading", "loaded" or "failed". */
	public var state(default, null):String = "loading";
	public var plays(default, null):Int = 0;

	var sound:Sound;
	var channel:SoundChannel;
	var maxPlays:Int;
	var color:Int;
	var label:TextField;
	var bars:Sprite;
	var phase = 0.0;
	var onChange:Void->Void;

	public function new(url:String, src:String, volume:Int, startup:Bool, loop:String, color:Int, onChange:Void->Void) {
		super();
		this.src = src;
		this.volume = volume;
		this.wanted = startup;
		this.color = color;
		this.onChange = onChange;
		var n = Std.parseInt(loop);
		maxPlays = (n == null || n <= 0) ? 0 : n;

		buttonMode = true;
		mouseChildren = false;
		bars = new Sprite();
		bars.x = 18;
		addChild(bars);
		label = new TextField();
		label.selectable = false;
		label.autoSize = TextFieldAutoSize.LEFT;
		label.x = 38;
		label.y = 3;
		addChild(label);
		draw();

		sound = new Sound();
		sound.addEventListener(Event.COMPLETE, function(_) {
			state = "loaded";
			if (wanted && channel == null)
				start();
			changed();
		});
		sound.addEventListener(IOErrorEvent.IO_ERROR, function(_) {
			state = "failed";
			wanted = false;
			draw();
			changed();
		});
		try {
			sound.load(new URLRequest(url));
		} catch (e:Dynamic) {
			state = "failed";
		}
		addEventListener(MouseEvent.CLICK, function(_) toggle());
		addEventListener(Event.ENTER_FRAME, animate);
	}

	/** A new volume (0 to 100) and play count, applied to the music that plays. */
	public function update(volume:Int, loop:String) {
		this.volume = volume;
		var n = Std.parseInt(loop);
		maxPlays = (n == null || n <= 0) ? 0 : n;
		if (channel != null)
			channel.soundTransform = new SoundTransform(volume / 100);
	}

	/** Stops the music for good: the control is no longer shown. */
	public function dispose() {
		stop();
		wanted = false;
		onChange = null;
		removeEventListener(Event.ENTER_FRAME, animate);
		try
			sound.close()
		catch (e:Dynamic) {}
	}

	public function toggle() {
		if (state == "failed")
			return;
		wanted = !wanted;
		if (wanted) {
			plays = 0;
			if (state == "loaded")
				start();
		} else
			stop();
		draw();
		changed();
	}

	function start() {
		stop();
		try {
			channel = sound.play(0, 0, new SoundTransform(volume / 100));
		} catch (e:Dynamic) {
			channel = null;
		}
		if (channel == null) {
			playing = false;
			return;
		}
		plays++;
		playing = true;
		channel.addEventListener(Event.SOUND_COMPLETE, onSoundComplete);
		draw();
	}

	function onSoundComplete(_:Event) {
		channel = null;
		playing = false;
		if (wanted && (maxPlays == 0 || plays < maxPlays))
			start();
		else {
			wanted = false;
			draw();
			changed();
		}
	}

	function stop() {
		if (channel != null) {
			channel.removeEventListener(Event.SOUND_COMPLETE, onSoundComplete);
			channel.stop();
			channel = null;
		}
		playing = false;
	}

	function changed() {
		if (onChange != null)
			onChange();
	}

	function draw() {
		var on = wanted && state != "failed";
		var g = graphics;
		g.clear();
		g.beginFill(0xFFFFFF, 0);
		g.drawRect(-4, -2, 110, 26);
		g.endFill();
		// The speaker.
		g.beginFill(color, on ? 1 : 0.6);
		g.drawRect(0, 7, 4, 8);
		g.moveTo(4, 7);
		g.lineTo(10, 2);
		g.lineTo(10, 20);
		g.lineTo(4, 15);
		g.endFill();
		if (!on) {
			g.lineStyle(2, color, 0.8);
			g.moveTo(13, 7);
			g.lineTo(19, 15);
			g.moveTo(19, 7);
			g.lineTo(13, 15);
		}
		var fmt = new TextFormat("Arial", 11, color, false);
		label.defaultTextFormat = fmt;
		label.text = state == "failed" ? "Music unavailable" : (on ? "Music on" : "Music off");
		label.alpha = on ? 1 : 0.7;
		bars.visible = on;
	}

	function animate(_:Event) {
		if (!bars.visible)
			return;
		phase += 0.25;
		var g = bars.graphics;
		g.clear();
		g.beginFill(color, 0.9);
		for (i in 0...4) {
			var h = playing ? 3 + 9 * Math.abs(Math.sin(phase + i * 1.3)) : 3;
			g.drawRect(i * 4, 18 - h, 2.5, h);
		}
		g.endFill();
	}
}
