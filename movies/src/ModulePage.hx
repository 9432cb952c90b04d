import flash.display.DisplayObject;
import flash.display.LoaderInfo;
import flash.display.Stage;
import flash.external.ExternalInterface;
import flash.geom.Point;
import flash.geom.Rectangle;

/**
 * What a module movie needs of the page and the movie that shows it: the
 * address of its own folder, the area of its objects on the stage, and the
 * report to the page function trelvoModuleReport(json).
 */
class ModulePage {
	/**
	 * The module's folder is the movie's own. A movie loaded by another movie
	 * may be told the address of the movie that loaded it (the web player does
	 * so while the module starts); the module then lies in its folder beside
	 * that movie.
	 */
	public static function folderAddress(info:LoaderInfo, movie:String, moduleFolder:String):String {
		var url = info == null ? null : info.url;
		if (url == null)
			return "";
		var cut = url.indexOf("?");
		if (cut >= 0)
			url = url.substr(0, cut);
		var folder = url.substr(0, url.lastIndexOf("/") + 1);
		if (!StringTools.endsWith(url.toLowerCase(), "/" + movie))
			folder += moduleFolder;
		return folder;
	}

	/** A file of the module's folder: names are encoded part by part; addresses stay. */
	public static function resolve(base:String, src:String):String {
		var p = StringTools.replace(src, "\\", "/");
		if (~/^[a-zA-Z][a-zA-Z0-9+.-]*:/.match(p) || StringTools.startsWith(p, "/"))
			return p;
		return base + [for (part in p.split("/")) StringTools.urlEncode(part)].join("/");
	}

	/** The object's area on the stage, through the transforms of the movies that show it. */
	public static function stageBox(stage:Stage, d:DisplayObject):Dynamic {
		if (stage == null || d == null)
			return null;
		var r:Rectangle = d.getBounds(d);
		var a = toStage(stage, d, r.x, r.y), b = toStage(stage, d, r.x + r.width, r.y + r.height);
		return {
			x: Math.round(Math.min(a.x, b.x)),
			y: Math.round(Math.min(a.y, b.y)),
			w: Math.round(Math.abs(b.x - a.x)),
			h: Math.round(Math.abs(b.y - a.y))
		};
	}

	static function toStage(stage:Stage, d:DisplayObject, x:Float, y:Float):Point {
		var p = new Point(x, y);
		var o = d;
		while (o != null && o != stage) {
			p = o.transform.matrix.transformPoint(p);
			o = o.parent;
		}
		return p;
	}

	/** Calls trelvoModuleReport of the hosting page; harmless where it has none. */
	public static function report(json:String) {
		try {
			if (ExternalInterface.available)
				ExternalInterface.call("function(n, a) { if (typeof window[n] === 'function') { window[n](a); } }", "trelvoModuleReport", json);
		} catch (e:Dynamic) {}
	}
}
