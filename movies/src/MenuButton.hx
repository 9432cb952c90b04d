import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import SiteDoc.MenuItem;

/**
 * One caption of the main menu or of a sub menu. The caption is drawn in the
 * normal or the active text style; a soft pill marks hover and the active item.
 */
class MenuButton extends Sprite {
	public var item(default, null):MenuItem;
	public var active(default, null):Bool = false;
	public var label(default, null):TextField;

	var normal:TextStyle;
	var activeStyle:TextStyle;
	var highlight:Int;
	var fixedWidth:Float;
	var rowHeight:Float;
	var padding:Float;
	var clickable:Bool;
	var hover = false;
	var vertical:Bool;

	/**
	 * fixedWidth 0 sizes the button to its caption (main menu); a width gives
	 * rows of equal width (sub menu), where the style's alignment applies.
	 */
	public function new(item:MenuItem, normal:TextStyle, activeStyle:TextStyle, highlight:Int, fixedWidth:Float, rowHeight:Float,
			padding:Float) {
		super();
		this.item = item;
		this.normal = normal;
		this.activeStyle = activeStyle;
		this.highlight = highlight;
		this.fixedWidth = fixedWidth;
		this.rowHeight = rowHeight;
		this.padding = padding;
		vertical = fixedWidth > 0;
		// In the main menu a caption without a page still opens its sub menu.
		clickable = item.type != "empty" || !vertical;
		mouseChildren = false;
		buttonMode = clickable;
		useHandCursor = clickable;

		label = new TextField();
		label.selectable = false;
		label.multiline = false;
		label.wordWrap = false;
		addChild(label);
		if (clickable) {
			addEventListener(MouseEvent.ROLL_OVER, function(_) {
				hover = true;
				draw();
			});
			addEventListener(MouseEvent.ROLL_OUT, function(_) {
				hover = false;
				draw();
			});
		}
		draw();
	}

	public function setActive(on:Bool) {
		if (active == on)
			return;
		active = on;
		draw();
	}

	public var buttonWidth(get, never):Float;

	function get_buttonWidth():Float {
		return fixedWidth > 0 ? fixedWidth : label.textWidth + 4 + 2 * padding;
	}

	function draw() {
		var style = active ? activeStyle : normal;
		var fmt = style.format();
		if (!clickable) {
			// A caption without a page: a small heading of its own.
			fmt.bold = true;
			fmt.letterSpacing = 1;
		}
		label.defaultTextFormat = fmt;
		label.text = item.caption;
		label.setTextFormat(fmt);
		if (vertical) {
			label.autoSize = TextFieldAutoSize.NONE;
			label.width = fixedWidth - 2 * padding;
			label.height = label.textHeight + 4;
			label.x = padding;
		} else {
			label.autoSize = TextFieldAutoSize.LEFT;
			label.x = padding;
		}
		label.y = Math.round((rowHeight - label.height) / 2);
		label.alpha = clickable ? 1 : 0.75;

		var g = graphics;
		g.clear();
		var w = buttonWidth;
		// An invisible fill keeps the whole row clickable.
		g.beginFill(0xFFFFFF, 0);
		g.drawRect(0, 0, w, rowHeight);
		g.endFill();
		if (active || hover) {
			g.beginFill(highlight, active ? (vertical ? 0.28 : 0.9) : 0.3);
			if (vertical)
				g.drawRoundRect(0, 2, w, rowHeight - 4, 10, 10);
			else
				g.drawRoundRect(2, 7, w - 4, rowHeight - 14, rowHeight - 14, rowHeight - 14);
			g.endFill();
		}
		if (active && vertical) {
			g.beginFill(highlight, 1);
			g.drawRoundRect(0, 6, 4, rowHeight - 12, 4, 4);
			g.endFill();
		}
		if (!clickable && vertical) {
			g.lineStyle(1, normal.color, 0.35);
			g.moveTo(padding, rowHeight - 3);
			g.lineTo(w - padding, rowHeight - 3);
		}
	}
}
