import flash.display.Bitmap;
import flash.display.DisplayObject;
import flash.display.Loader;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.DataEvent;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.net.URLRequest;
import flash.system.ApplicationDomain;
import flash.system.LoaderContext;

/**
 * A picture or movie in a slot of fixed size. The resize mode decides how the
 * loaded content fills the slot:
 *   none     its own size, from the top left corner, cut at the slot's edges;
 *   ratio    as large as fits inside the slot, proportions kept, centred;
 *   bestfit  covers the whole slot, proportions kept, centred and cut;
 *   full     stretched to the slot's width and height.
 * A module movie that tells its size (ModulePage.SIZE_EVENT) is shown at
 * that size instead, made smaller where it does not fit, never larger, and
 * centred: so it is never cut.
 */
class ImageBox extends Sprite {
	public var slotWidth(default, null):Float;
	public var slotHeight(default, null):Float;
	public var src(default, null):String = "";
	public var mode(default, null):String = "ratio";
	/** "empty", "loading", "loaded" or "failed". */
	public var state(default, null):String = "empty";
	public var contentWidth(default, null):Float = 0;
	public var contentHeight(default, null):Float = 0;
	/** Whether the content is a module that told its size. */
	public var module(default, null):Bool = false;
	/** Called when a module has told its size and is laid out at it. */
	public var onModuleSize:ImageBox->Void;

	var holder:Sprite;
	var maskShape:Shape;
	var loader:Loader;
	var onDone:ImageBox->Void;

	public function new(w:Float, h:Float) {
		super();
		holder = new Sprite();
		addChild(holder);
		maskShape = new Shape();
		addChild(maskShape);
		holder.mask = maskShape;
		resizeSlot(w, h);
	}

	public function resizeSlot(w:Float, h:Float) {
		slotWidth = w;
		slotHeight = h;
		maskShape.graphics.clear();
		maskShape.graphics.beginFill(0);
		maskShape.graphics.drawRect(0, 0, w, h);
		maskShape.graphics.endFill();
		layoutContent();
	}

	/** Loads url (relative to the movie's folder, already resolved by the caller). */
	public function load(url:String, relative:String, resizeMode:String, done:ImageBox->Void) {
		clear();
		src = relative;
		mode = normaliseMode(resizeMode);
		onDone = done;
		if (relative == null || relative == "") {
			finish("empty");
			return;
		}
		state = "loading";
		loader = new Loader();
		loader.contentLoaderInfo.addEventListener(Event.INIT, onInit);
		loader.contentLoaderInfo.sharedEvents.addEventListener(ModulePage.SIZE_EVENT, onSize);
		loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, onError);
		loader.contentLoaderInfo.addEventListener(SecurityErrorEvent.SECURITY_ERROR, onError);
		try {
			// A movie gets classes of its own: one built with the same tools
			// as this one would otherwise run on this movie's copies of them
			// (its library and its idea of its own root and address).
			loader.load(new URLRequest(url), new LoaderContext(true, new ApplicationDomain()));
		} catch (e:Dynamic) {
			finish("failed");
		}
	}

	/**
	 * Asks a module shown here to read its file again in place
	 * (ModulePage.REFRESH_EVENT); false when the content is no module that
	 * listens, which the caller then loads again.
	 */
	public function refreshModule():Bool {
		if (loader == null || state != "loaded" || !module)
			return false;
		try {
			var events = loader.contentLoaderInfo.sharedEvents;
			if (!events.hasEventListener(ModulePage.REFRESH_EVENT))
				return false;
			events.dispatchEvent(new Event(ModulePage.REFRESH_EVENT));
			return true;
		} catch (e:Dynamic) {
			return false;
		}
	}

	public function clear() {
		if (loader != null) {
			try
				loader.close()
			catch (e:Dynamic) {}
			try
				loader.unloadAndStop()
			catch (e:Dynamic) {}
			loader = null;
		}
		while (holder.numChildren > 0)
			holder.removeChildAt(0);
		src = "";
		state = "empty";
		contentWidth = contentHeight = 0;
		module = false;
	}

	public static function normaliseMode(m:String):String {
		var t = m == null ? "" : StringTools.trim(m).toLowerCase();
		return switch (t) {
			case "ratio", "bestfit", "full": t;
			default: "none";
		}
	}

	function onInit(_:Event) {
		var li = loader.contentLoaderInfo;
		if (!module) {
			contentWidth = li.width;
			contentHeight = li.height;
		}
		var content:DisplayObject = loader;
		var c = null;
		try
			c = loader.content
		catch (e:Dynamic) {}
		if (Std.isOfType(c, Bitmap))
			cast(c, Bitmap).smoothing = true;
		holder.addChild(content);
		layoutContent();
		finish("loaded");
	}

	function onSize(e:Event) {
		var data = Std.isOfType(e, DataEvent) ? cast(e, DataEvent).data : "";
		var parts = data == null ? [] : data.split(" ");
		var w = parts.length == 2 ? Std.parseInt(parts[0]) : null;
		var h = parts.length == 2 ? Std.parseInt(parts[1]) : null;
		if (w == null || h == null || w <= 0 || h <= 0)
			return;
		module = true;
		contentWidth = w;
		contentHeight = h;
		layoutContent();
		if (onModuleSize != null)
			onModuleSize(this);
	}

	/** The area the content is shown in, in the box's coordinates. */
	public function contentBox():{x:Float, y:Float, w:Float, h:Float} {
		if (holder.numChildren == 0 || contentWidth <= 0 || contentHeight <= 0)
			return null;
		var c = holder.getChildAt(0);
		return {x: c.x, y: c.y, w: contentWidth * c.scaleX, h: contentHeight * c.scaleY};
	}

	function onError(_:Event) {
		finish("failed");
	}

	function finish(s:String) {
		state = s;
		var cb = onDone;
		onDone = null;
		if (cb != null)
			cb(this);
	}

	function layoutContent() {
		if (holder == null || holder.numChildren == 0 || contentWidth <= 0 || contentHeight <= 0)
			return;
		var content = holder.getChildAt(0);
		var sx = slotWidth / contentWidth;
		var sy = slotHeight / contentHeight;
		var w = contentWidth, h = contentHeight;
		if (module) {
			var s = Math.min(1, Math.min(sx, sy));
			w = contentWidth * s;
			h = contentHeight * s;
		} else switch (mode) {
			case "ratio":
				var s = Math.min(sx, sy);
				w = contentWidth * s;
				h = contentHeight * s;
			case "bestfit":
				var s = Math.max(sx, sy);
				w = contentWidth * s;
				h = contentHeight * s;
			case "full":
				w = slotWidth;
				h = slotHeight;
			default:
		}
		content.scaleX = w / contentWidth;
		content.scaleY = h / contentHeight;
		if (mode == "none" && !module) {
			content.x = 0;
			content.y = 0;
		} else {
			content.x = Math.round((slotWidth - w) / 2);
			content.y = Math.round((slotHeight - h) / 2);
		}
	}
}
