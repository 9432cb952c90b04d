import flash.display.Shape;
import flash.display.Sprite;
import flash.events.NetStatusEvent;
import flash.events.AsyncErrorEvent;
import flash.events.IOErrorEvent;
import flash.media.Video;
import flash.net.NetConnection;
import flash.net.NetStream;

/**
 * One FLV video in a screen of fixed size, played through a NetStream. When
 * stretched the picture fills the screen with its proportions kept (black
 * bars where they differ); otherwise it is shown at its own size, centred
 * and cut at the screen's edges. The picture's size comes from the FLV's
 * metadata (the web player does not tell videoWidth); until it arrives the
 * picture fills the screen.
 *
 * Nothing here draws the picture into a BitmapData: the web player's canvas
 * renderer, which it falls back to without WebGL (the settings window's
 * preview, some browsers), cannot, and its error ends the movie's script
 * where no try/catch reaches.
 */
class VideoScreen extends Sprite {
	public var screenWidth(default, null):Int;
	public var screenHeight(default, null):Int;
	public var stretch(default, null):Bool;
	public var url(default, null):String = "";
	/** "empty", "playing", "paused", "stopped" (at the end) or "failed". */
	public var state(default, null):String = "empty";
	public var duration(default, null):Float = 0;
	public var videoWidth(default, null):Int = 0;
	public var videoHeight(default, null):Int = 0;
	/** Called with the new state whenever it changes. */
	public var onState:String->Void;

	var connection:NetConnection;
	var stream:NetStream;
	var video:Video;
	var back:Shape;
	var clip:Shape;

	public function new(w:Int, h:Int, stretchToFit:Bool) {
		super();
		screenWidth = w;
		screenHeight = h;
		stretch = stretchToFit;
		back = new Shape();
		back.graphics.beginFill(0x000000);
		back.graphics.drawRect(0, 0, w, h);
		back.graphics.endFill();
		addChild(back);
		// The web player leaves a mask on a Video itself unapplied: the
		// picture lies in a holder that the mask cuts.
		var holder = new Sprite();
		addChild(holder);
		video = new Video(w, h);
		video.smoothing = true;
		holder.addChild(video);
		clip = new Shape();
		clip.graphics.beginFill(0);
		clip.graphics.drawRect(0, 0, w, h);
		clip.graphics.endFill();
		addChild(clip);
		holder.mask = clip;
		connection = new NetConnection();
		connection.connect(null);
	}

	public function play(address:String) {
		close();
		url = address;
		videoWidth = videoHeight = 0;
		duration = 0;
		layout();
		stream = new NetStream(connection);
		var s = stream;
		stream.client = {
			onMetaData: function(info:Dynamic) {
				if (s != stream)
					return;
				if (info.width != null && info.height != null) {
					videoWidth = Std.int(info.width);
					videoHeight = Std.int(info.height);
				}
				if (info.duration != null)
					duration = info.duration;
				layout();
			},
			onCuePoint: function(_:Dynamic) {},
			onPlayStatus: function(_:Dynamic) {}
		};
		stream.addEventListener(NetStatusEvent.NET_STATUS, function(e:NetStatusEvent) {
			if (s != stream)
				return;
			var code:String = e.info.code;
			if (code == "NetStream.Play.StreamNotFound" || code == "NetStream.Play.Failed")
				setState("failed");
			else if (code == "NetStream.Play.Stop")
				setState("stopped");
		});
		stream.addEventListener(AsyncErrorEvent.ASYNC_ERROR, function(_) {});
		stream.addEventListener(IOErrorEvent.IO_ERROR, function(_) if (s == stream) setState("failed"));
		video.attachNetStream(stream);
		try {
			stream.play(address);
			setState("playing");
		} catch (e:Dynamic) {
			setState("failed");
		}
	}

	/** Pauses a playing video, resumes a paused one, starts a finished one again. */
	public function toggle() {
		if (stream == null)
			return;
		switch (state) {
			case "playing":
				stream.pause();
				setState("paused");
			case "paused":
				stream.resume();
				setState("playing");
			case "stopped":
				stream.seek(0);
				stream.resume();
				setState("playing");
			default:
		}
	}

	public function close() {
		if (stream != null) {
			var s = stream;
			stream = null;
			try {
				s.close();
			} catch (e:Dynamic) {}
		}
		video.clear();
		url = "";
		if (state != "empty")
			setState("empty");
	}

	public var time(get, never):Float;
	/** The size the picture is shown at on the screen (before the cut at its edges). */
	public var pictureWidth(get, never):Float;
	public var pictureHeight(get, never):Float;

	function get_pictureWidth():Float {
		return video.width;
	}

	function get_pictureHeight():Float {
		return video.height;
	}

	function get_time():Float {
		return stream == null ? 0 : stream.time;
	}

	function setState(s:String) {
		state = s;
		if (onState != null)
			onState(s);
	}

	function layout() {
		var vw = videoWidth > 0 ? videoWidth : screenWidth;
		var vh = videoHeight > 0 ? videoHeight : screenHeight;
		var w:Float = vw, h:Float = vh;
		if (stretch) {
			var scale = Math.min(screenWidth / vw, screenHeight / vh);
			w = vw * scale;
			h = vh * scale;
		}
		video.width = w;
		video.height = h;
		video.x = Math.round((screenWidth - w) / 2);
		video.y = Math.round((screenHeight - h) / 2);
	}
}
