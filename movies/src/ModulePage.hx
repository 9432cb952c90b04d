import flash.display.DisplayObject;
import flash.display.LoaderInfo;
import flash.display.Sprite;
import flash.display.Stage;
import flash.events.DataEvent;
import flash.external.ExternalInterface;
import flash.geom.Point;
import flash.geom.Rectangle;

/**
 * What a module movie needs of the page and the movie that shows it: the
 * address of its own folder, its size, the area of its objects on the stage,
 * and the report to the page function trelvoModuleReport(json).
 */
class ModulePage {
	/**
	 * The event by which a module tells the movie that loaded it the size it
	 * lays itself out at (a DataEvent on the shared events of its loader
	 * info, data "<width> <height>"): that movie shows it at this size, not at
	 * the stage size in the module's file header.
	 */
	public static inline var SIZE_EVENT = "trelvoModuleSize";

	/**
	 * The event by which the movie that shows a module asks it to read its
	 * file again and lay itself out anew (an Event on the shared events of its
	 * loader info): the site movie sends it when the editor's preview shows an
	 * edit in place. A movie that does not listen is loaded again instead.
	 */
	public static inline var REFRESH_EVENT = "trelvoModuleRefresh";

	static var shown:Sprite = null;
	static var listening = false;

	/**
	 * Answers REFRESH_EVENT for the module whose main object self is: a new
	 * one from make takes its place, which reads the module's file afresh and
	 * starts as the first did; the old one, taken off the stage, stops its
	 * sound and keys. Called by every start of the module.
	 */
	public static function onRefresh(info:LoaderInfo, self:Sprite, make:Void->Sprite) {
		shown = self;
		if (listening || info == null)
			return;
		try {
			info.sharedEvents.addEventListener(REFRESH_EVENT, function(_) {
				var old = shown;
				var parent = old == null ? null : old.parent;
				if (parent == null)
					return;
				var index = parent.getChildIndex(old);
				parent.removeChild(old);
				parent.addChildAt(make(), index);
			});
			listening = true;
		} catch (e:Dynamic) {}
	}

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
		return Address.of(base, src);
	}

	/**
	 * A side of the module from its file: a missing or unreadable one is the
	 * module's own default; none is laid out below the module's minimum, where
	 * its controls would no longer fit (the settings windows take any whole
	 * number).
	 */
	public static function side(text:String, fallback:Int, minimum:Int):Int {
		var n = text == null ? null : Std.parseInt(StringTools.trim(text));
		if (n == null || n <= 0)
			n = fallback;
		return n < minimum ? minimum : n;
	}

	/** Tells the movie that shows the module its size (see SIZE_EVENT); harmless when it plays alone. */
	public static function announceSize(info:LoaderInfo, w:Int, h:Int) {
		try {
			if (info != null)
				info.sharedEvents.dispatchEvent(new DataEvent(SIZE_EVENT, false, false, w + " " + h));
		} catch (e:Dynamic) {}
	}

	/**
	 * The part of the stage in which d can be seen: the stage cut by the mask
	 * of d and of every object that holds it (the module's own and the page
	 * area of the movie that shows it).
	 */
	public static function visibleBox(stage:Stage, d:DisplayObject):Dynamic {
		if (stage == null || d == null)
			return null;
		var x0:Float = 0, y0:Float = 0, x1:Float = stage.stageWidth, y1:Float = stage.stageHeight;
		var o = d;
		while (o != null && o != stage) {
			if (o.mask != null) {
				var m = stageBox(stage, o.mask);
				x0 = Math.max(x0, m.x);
				y0 = Math.max(y0, m.y);
				x1 = Math.min(x1, m.x + m.w);
				y1 = Math.min(y1, m.y + m.h);
			}
			o = o.parent;
		}
		return {
			x: x0,
			y: y0,
			w: Math.max(0, x1 - x0),
			h: Math.max(0, y1 - y0)
		};
	}

	/** A named control with its area on the stage, for the report. */
	public static function control(stage:Stage, name:String, d:DisplayObject):Dynamic {
		var b = stageBox(stage, d);
		if (b == null || !d.visible)
			return null;
		b.name = name;
		return b;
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
