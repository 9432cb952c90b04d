import flash.Lib;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.MouseEvent;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormatAlign;

/**
 * The short opening of the site (about two seconds): rings of light open from
 * the centre, the site title rises into place, a line sweeps under it and the
 * curtain fades to show the site. A click skips the rest.
 */
class Intro extends Sprite {
	static inline var DURATION = 2000.0;
	static inline var FADE = 450.0;

	var start:Int;
	var done:Void->Void;
	var curtain:Shape;
	var rings:Shape;
	var line:Shape;
	var title:TextField;
	var accent:Int;
	var finished = false;

	public function new(text:String, style:TextStyle, background:Int, accent:Int, done:Void->Void) {
		super();
		this.done = done;
		this.accent = accent;
		curtain = new Shape();
		curtain.graphics.beginFill(background, 1);
		curtain.graphics.drawRect(0, 0, Main.W, Main.H);
		curtain.graphics.endFill();
		addChild(curtain);
		rings = new Shape();
		rings.x = Main.W / 2;
		rings.y = Main.H / 2;
		addChild(rings);
		line = new Shape();
		addChild(line);

		title = new TextField();
		title.selectable = false;
		title.multiline = false;
		title.width = Main.W - 80;
		title.x = 40;
		var st = style.copy();
		st.size = Std.int(Math.max(st.size, 34));
		var fmt = st.format();
		fmt.align = TextFormatAlign.CENTER;
		title.defaultTextFormat = fmt;
		title.htmlText = text;
		title.height = title.textHeight + 8;
		addChild(title);

		start = Lib.getTimer();
		buttonMode = true;
		addEventListener(MouseEvent.CLICK, function(_) {
			if (Lib.getTimer() - start < DURATION)
				start = Lib.getTimer() - Std.int(DURATION);
		});
		addEventListener(Event.ENTER_FRAME, tick);
		tick(null);
	}

	/** Ends the opening at once: the site is shown without it. */
	public function skip() {
		if (finished)
			return;
		finished = true;
		removeEventListener(Event.ENTER_FRAME, tick);
		done();
	}

	static function ease(t:Float):Float {
		t = Math.max(0, Math.min(1, t));
		return 1 - Math.pow(1 - t, 3);
	}

	function tick(_:Event) {
		if (finished)
			return;
		var t = Lib.getTimer() - start;
		var g = rings.graphics;
		g.clear();
		for (i in 0...4) {
			var p = ease((t - i * 180) / 1200);
			if (p <= 0)
				continue;
			g.lineStyle(2, accent, (1 - p) * 0.8);
			g.drawCircle(0, 0, 20 + p * (260 + i * 60));
		}
		var p = ease((t - 250) / 800);
		title.alpha = p;
		title.y = Main.H / 2 - title.height / 2 + (1 - p) * 30;
		var q = ease((t - 700) / 700);
		var lg = line.graphics;
		lg.clear();
		lg.beginFill(accent, 1);
		var lw = 320 * q;
		lg.drawRect(Main.W / 2 - lw / 2, title.y + title.height + 6, lw, 3);
		lg.endFill();
		if (t > DURATION)
			alpha = 1 - Math.min(1, (t - DURATION) / FADE);
		if (t > DURATION + FADE) {
			finished = true;
			removeEventListener(Event.ENTER_FRAME, tick);
			done();
		}
	}
}
