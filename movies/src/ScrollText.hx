import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.MouseEvent;
import flash.text.TextField;
import flash.text.TextFieldType;
import flash.text.TextFormat;

/** Colours of the scroll bar, named after the parts of the document's scrollbar element. */
typedef ScrollColors = {
	var scrolltrack:Int;
	var highlight:Int;
	var border:Int;
	var shadow:Int;
	var symbol:Int;
}

/**
 * The page text: an HTML text field with a slim scroll bar of our own (arrow
 * buttons, track and thumb in the site's scrollbar colours). The bar shows
 * only when the text is longer than the area.
 */
class ScrollText extends Sprite {
	static inline var BAR = 14;

	public var field(default, null):TextField;

	var areaWidth:Float;
	var areaHeight:Float;
	var colors:ScrollColors;
	var bar:Sprite;
	var track:Sprite;
	var thumb:Sprite;
	var upButton:Sprite;
	var downButton:Sprite;
	var dragging = false;
	var dragOffset = 0.0;
	var repeatDir = 0;
	var repeatWait = 0;

	public function new(w:Float, h:Float, colors:ScrollColors) {
		super();
		this.colors = colors;
		field = new TextField();
		field.multiline = true;
		field.wordWrap = true;
		field.selectable = true;
		field.type = TextFieldType.DYNAMIC;
		field.mouseWheelEnabled = true;
		addChild(field);

		bar = new Sprite();
		track = new Sprite();
		thumb = new Sprite();
		upButton = new Sprite();
		downButton = new Sprite();
		for (s in [track, thumb, upButton, downButton]) {
			s.buttonMode = true;
			bar.addChild(s);
		}
		addChild(bar);

		upButton.addEventListener(MouseEvent.MOUSE_DOWN, function(_) startRepeat(-1));
		downButton.addEventListener(MouseEvent.MOUSE_DOWN, function(_) startRepeat(1));
		track.addEventListener(MouseEvent.MOUSE_DOWN, onTrackDown);
		thumb.addEventListener(MouseEvent.MOUSE_DOWN, onThumbDown);
		field.addEventListener(Event.SCROLL, function(_) updateThumb());
		addEventListener(MouseEvent.MOUSE_WHEEL, onWheel);
		addEventListener(Event.ADDED_TO_STAGE, function(_) {
			stage.addEventListener(MouseEvent.MOUSE_UP, onStageUp);
			stage.addEventListener(MouseEvent.MOUSE_MOVE, onStageMove);
		});
		addEventListener(Event.ENTER_FRAME, onFrame);
		setSize(w, h);
	}

	public function setSize(w:Float, h:Float) {
		areaWidth = w;
		areaHeight = h;
		field.width = w - BAR - 6;
		field.height = h;
		bar.x = w - BAR;
		drawBar();
		refresh();
	}

	public function setHtml(html:String, base:TextFormat) {
		field.defaultTextFormat = base;
		field.htmlText = html;
		field.scrollV = 1;
		refresh();
	}

	/** Re-evaluates whether the bar is needed (after the text or the size changed). */
	public function refresh() {
		var needed = field.maxScrollV > 1;
		bar.visible = needed;
		field.width = needed ? areaWidth - BAR - 6 : areaWidth;
		updateThumb();
	}

	public var scrollable(get, never):Bool;

	function get_scrollable()
		return bar.visible;

	function drawBar() {
		var c = colors;
		var trackH = areaHeight - 2 * BAR;
		var g = track.graphics;
		g.clear();
		g.lineStyle(1, c.border);
		g.beginFill(c.scrolltrack);
		g.drawRoundRect(0.5, BAR + 0.5, BAR - 1, trackH - 1, BAR, BAR);
		g.endFill();
		drawButton(upButton, 0, true);
		drawButton(downButton, areaHeight - BAR, false);
	}

	function drawButton(b:Sprite, y:Float, up:Bool) {
		var c = colors;
		var g = b.graphics;
		g.clear();
		g.lineStyle(1, c.border);
		g.beginFill(c.shadow);
		g.drawRoundRect(0.5, 0.5, BAR - 1, BAR - 1, 6, 6);
		g.endFill();
		g.lineStyle();
		g.beginFill(c.symbol);
		var m = BAR / 2;
		if (up) {
			g.moveTo(m, 4);
			g.lineTo(BAR - 4, BAR - 5);
			g.lineTo(4, BAR - 5);
		} else {
			g.moveTo(4, 5);
			g.lineTo(BAR - 4, 5);
			g.lineTo(m, BAR - 4);
		}
		g.endFill();
		b.y = y;
	}

	function thumbHeight():Float {
		var trackH = areaHeight - 2 * BAR;
		var lines = field.numLines;
		var visible = lines - (field.maxScrollV - 1);
		var h = lines > 0 ? trackH * visible / lines : trackH;
		return Math.max(24, Math.min(trackH, h));
	}

	function updateThumb() {
		if (!bar.visible)
			return;
		var trackH = areaHeight - 2 * BAR;
		var th = thumbHeight();
		var g = thumb.graphics;
		g.clear();
		g.beginFill(colors.shadow, 0.5);
		g.drawRoundRect(2, 2, BAR - 3, th - 1, BAR - 4, BAR - 4);
		g.endFill();
		g.lineStyle(1, colors.border);
		g.beginFill(colors.highlight);
		g.drawRoundRect(1.5, 0.5, BAR - 4, th - 2, BAR - 4, BAR - 4);
		g.endFill();
		// Three grip lines in the middle of the thumb.
		g.lineStyle(1, colors.symbol, 0.8);
		var mid = th / 2;
		for (i in -1...2) {
			g.moveTo(4, mid + i * 3);
			g.lineTo(BAR - 6, mid + i * 3);
		}
		var range = field.maxScrollV - 1;
		var pos = range > 0 ? (field.scrollV - 1) / range : 0;
		thumb.y = BAR + (trackH - th) * pos;
	}

	function scrollBy(lines:Int) {
		field.scrollV = Std.int(Math.max(1, Math.min(field.maxScrollV, field.scrollV + lines)));
		updateThumb();
	}

	function startRepeat(dir:Int) {
		repeatDir = dir;
		repeatWait = 8;
		scrollBy(dir);
	}

	function onFrame(_:Event) {
		if (repeatDir != 0) {
			if (repeatWait > 0)
				repeatWait--;
			else
				scrollBy(repeatDir);
		}
	}

	function onTrackDown(e:MouseEvent) {
		var page = Std.int(Math.max(1, field.bottomScrollV - field.scrollV));
		scrollBy(e.localY < thumb.y ? -page : page);
	}

	function onThumbDown(e:MouseEvent) {
		dragging = true;
		dragOffset = e.localY;
	}

	function onStageMove(e:MouseEvent) {
		if (!dragging)
			return;
		var trackH = areaHeight - 2 * BAR;
		var th = thumbHeight();
		var y = bar.globalToLocal(new flash.geom.Point(e.stageX, e.stageY)).y - dragOffset - BAR;
		var pos = Math.max(0, Math.min(1, y / Math.max(1, trackH - th)));
		field.scrollV = 1 + Math.round(pos * (field.maxScrollV - 1));
		updateThumb();
	}

	function onStageUp(_:MouseEvent) {
		dragging = false;
		repeatDir = 0;
	}

	function onWheel(e:MouseEvent) {
		if (e.target == field)
			return; // the text field scrolls itself
		scrollBy(e.delta > 0 ? -3 : 3);
	}
}
