import flash.Lib;
import flash.display.Sprite;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.events.Event;
import flash.events.MouseEvent;
import flash.external.ExternalInterface;

/**
 * The preview player of the video player's settings window. It plays the FLV
 * named by the FlashVars parameter videopath (a file path or an address) at
 * the size given by width and height, stretched to that size with its
 * proportions kept, and stops at the last frame. A click pauses and resumes.
 *
 * Twice a second while a video is shown it tells the page what it shows by
 * calling the page function trelvoModuleReport(json), when the page has one.
 */
class MiniPlayer extends Sprite {
	var screen:VideoScreen;
	var path:String;
	var reportCount = 0;
	var lastReport = 0;

	public static function main() {
		var stage = Lib.current.stage;
		stage.scaleMode = StageScaleMode.SHOW_ALL;
		stage.align = StageAlign.TOP_LEFT;
		Lib.current.addChild(new MiniPlayer());
	}

	public function new() {
		super();
		var params:Dynamic = Lib.current.loaderInfo.parameters;
		path = params.videopath == null ? "" : params.videopath;
		var w = size(params.width, 320);
		var h = size(params.height, 240);
		screen = new VideoScreen(w, h, true);
		addChild(screen);
		var hit = new Sprite();
		hit.graphics.beginFill(0, 0);
		hit.graphics.drawRect(0, 0, w, h);
		hit.graphics.endFill();
		hit.addEventListener(MouseEvent.CLICK, function(_) screen.toggle());
		addChild(hit);
		screen.onState = function(state) report(state);
		if (path != "")
			screen.play(address(path));
		addEventListener(Event.ENTER_FRAME, function(_) {
			var now = Lib.getTimer();
			if (screen.state == "playing" && now - lastReport >= 500)
				report("time");
		});
		report("ready");
	}

	static function size(text:Dynamic, fallback:Int):Int {
		var n = text == null ? null : Std.parseInt(Std.string(text));
		return n == null || n <= 0 ? fallback : n;
	}

	/**
	 * A file path becomes a file address; the characters that would end or
	 * change an address are encoded, the rest stays as the path has it.
	 */
	public static function address(path:String):String {
		var p = StringTools.replace(path, "\\", "/");
		if (~/^[a-zA-Z][a-zA-Z0-9+.-]*:\/\//.match(p))
			return p;
		var buf = new StringBuf();
		for (i in 0...p.length) {
			var c = p.charAt(i);
			buf.add(switch (c) {
				case "%": "%25";
				case "#": "%23";
				case "?": "%3F";
				case " ": "%20";
				default: c;
			});
		}
		var encoded = buf.toString();
		if (~/^[a-zA-Z]:\//.match(encoded))
			return "file:///" + encoded;
		return StringTools.startsWith(encoded, "/") ? "file://" + encoded : encoded;
	}

	function report(event:String) {
		lastReport = Lib.getTimer();
		var o = {
			module: "miniplayer",
			event: event,
			sequence: ++reportCount,
			videopath: path,
			url: screen.url,
			state: screen.state,
			time: screen.time,
			duration: screen.duration,
			videoWidth: screen.videoWidth,
			videoHeight: screen.videoHeight,
			width: screen.screenWidth,
			height: screen.screenHeight
		};
		try {
			if (ExternalInterface.available)
				ExternalInterface.call("function(n, a) { if (typeof window[n] === 'function') { window[n](a); } }", "trelvoModuleReport",
					haxe.Json.stringify(o));
		} catch (e:Dynamic) {}
	}
}
