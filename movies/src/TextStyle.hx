import flash.text.TextFormat;
import flash.text.TextFormatAlign;

/**
 * One of the ten text styles of a site (title, descriptions, footer, menus,
 * content, sub title). The document keeps each as a run of opening tags in a
 * CDATA section, for example
 *   <b><p align="center"><font size="12" color="#FFFFFF" face="Arial">
 * which is read the same way the editor reads it.
 */
class TextStyle {
	public var face:String;
	public var size:Int;
	public var color:Int;
	public var bold:Bool;
	public var italic:Bool;
	/** 0 left, 1 centre, 2 right. */
	public var align:Int;

	public function new(face:String, size:Int, color:Int, bold:Bool, italic:Bool, align:Int) {
		this.face = face;
		this.size = size;
		this.color = color;
		this.bold = bold;
		this.italic = italic;
		this.align = align;
	}

	public function copy():TextStyle {
		return new TextStyle(face, size, color, bold, italic, align);
	}

	/**
	 * Reads the tag text; what the text leaves open is taken from the fallback
	 * (a style element that is missing or empty gives the fallback itself).
	 */
	public static function parse(text:String, fallback:TextStyle):TextStyle {
		var s = fallback.copy();
		if (text == null)
			return s;
		var lower = text.toLowerCase();
		if (StringTools.trim(lower) == "")
			return s;
		// Bold and italic are switches of the whole style: present or not.
		s.bold = lower.indexOf("<b>") >= 0;
		s.italic = lower.indexOf("<i>") >= 0;
		var fontAt = lower.indexOf("<font");
		if (fontAt >= 0) {
			var end = lower.indexOf(">", fontAt);
			var tag = end >= 0 ? text.substring(fontAt, end) : text.substr(fontAt);
			var face = attribute(tag, "face");
			if (face != null && face != "")
				s.face = face;
			var size = attribute(tag, "size");
			if (size != null) {
				var n = Std.parseInt(size);
				if (n != null && n > 0)
					s.size = n;
			}
			var color = attribute(tag, "color");
			if (color != null) {
				var c = parseColor(color);
				if (c >= 0)
					s.color = c;
			}
		}
		s.align = 0;
		var pAt = lower.indexOf("<p ");
		if (pAt >= 0) {
			var end = lower.indexOf(">", pAt);
			var tag = end >= 0 ? lower.substring(pAt, end) : lower.substr(pAt);
			if (StringTools.endsWith(StringTools.rtrim(tag), "align=\"center\""))
				s.align = 1;
			else if (StringTools.endsWith(StringTools.rtrim(tag), "align=\"right\""))
				s.align = 2;
		}
		return s;
	}

	/** The value of name="value" inside a tag, or null. */
	static function attribute(tag:String, name:String):String {
		var re = new EReg("\\s" + name + "\\s*=\\s*\"([^\"]*)\"", "i");
		if (re.match(tag))
			return re.matched(1);
		return null;
	}

	/** "#RRGGBB", "0xRRGGBB" or "RRGGBB" to 0xRRGGBB; -1 when not a colour. */
	public static function parseColor(text:String):Int {
		if (text == null)
			return -1;
		var t = StringTools.trim(text);
		if (StringTools.startsWith(t, "#"))
			t = t.substr(1);
		else if (StringTools.startsWith(t.toLowerCase(), "0x"))
			t = t.substr(2);
		if (t.length == 0 || t.length > 6)
			return -1;
		if (!~/^[0-9a-fA-F]+$/.match(t))
			return -1;
		var v = Std.parseInt("0x" + t);
		return v == null ? -1 : v;
	}

	public function alignName():String {
		return switch (align) {
			case 1: "center";
			case 2: "right";
			default: "left";
		}
	}

	public function format():TextFormat {
		var f = new TextFormat(face, size, color, bold, italic, false);
		f.align = switch (align) {
			case 1: TextFormatAlign.CENTER;
			case 2: TextFormatAlign.RIGHT;
			default: TextFormatAlign.LEFT;
		};
		return f;
	}

	public function describe():Dynamic {
		return {
			face: face,
			size: size,
			color: "#" + StringTools.hex(color, 6),
			bold: bold,
			italic: italic,
			align: alignName()
		};
	}
}
