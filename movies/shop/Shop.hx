import flash.Lib;
import flash.display.GradientType;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.MouseEvent;
import flash.events.SecurityErrorEvent;
import flash.geom.Matrix;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;

typedef Article = {
	name:String,
	desc:String,
	price:String,
	img:String,
	tooltip:String,
	link:String,
	target:String
}

/** One article on the page: its slot and the parts the report names. */
typedef Row = {
	index:Int,
	slot:Sprite,
	image:ImageBox,
	noImage:TextField,
	name:TextField,
	desc:TextField,
	price:TextField,
	buy:Sprite,
	buyLabel:TextField
}

/**
 * The shopping cart module. It reads shop.xml from its own folder: the cart
 * size (width, height of the root), its texts (title, desc as the footer,
 * buy, noimage, noitem), the currency symbol, the colours of the item names,
 * descriptions, prices and purchase button texts, the background colour with
 * its gradient opacity and the background image with its keep-ratio flag and
 * opacity, and the articles (item elements with itemid, img, link href and
 * target, desc, tooltip and price).
 *
 * The articles stand in rows, a page at a time: image (or the no-image text),
 * name, description, the price behind the currency symbol and the purchase
 * button. The pointer over a row shows its tooltip. The purchase button puts
 * the article into the cart beside the list and opens its purchase link in
 * its target window; payment is the link's business.
 *
 * It tells the page what it shows by calling trelvoModuleReport(json), when
 * the page has one: "ready" when the first page is shown with its pictures,
 * "show" after each further page, "tip" when a tooltip shows, "link" when a
 * purchase button opened a link, "error" when shop.xml could not be read.
 */
class Shop extends Sprite {
	static inline var DEFAULT_W = 720;
	static inline var DEFAULT_H = 480;
	static inline var PAD = 10;
	static inline var TITLE_H = 40;
	static inline var FOOTER_H = 30;
	static inline var NAV_H = 26;
	// Below this the list with one article, the cart and the page buttons
	// no longer fit.
	static inline var MIN_W = 480;
	static inline var MIN_H = 240;
	static inline var CART_W = 180;
	static inline var CART_MIN_W = 120;
	static inline var ROW_H = 96;
	static inline var IMAGE_W = 100;
	static inline var IMAGE_H = 80;
	static inline var BUY_W = 110;
	static inline var BUY_H = 26;
	static inline var MOVIE = "shop.swf";
	static inline var MODULE_FOLDER = "zqcontent/zqproshopcart/";

	var base:String = "";
	var w:Int = DEFAULT_W;
	var h:Int = DEFAULT_H;
	var title = "";
	var footer = "";
	var buyText = "";
	var noImageText = "";
	var noItemText = "";
	var symbol = "";
	var currency = "";
	var titleColor = 0xFF0000;
	var descColor = 0x000000;
	var priceColor = 0xDD0000;
	var buyColor = 0xFFFFFF;
	var bgColor = 0xFFFFFF;
	var gradientAlpha = 100;
	var bgImage = "";
	var keepRatio = true;
	var bgAlpha = 100;
	var articles:Array<Article> = [];

	var background:ImageBox;
	var titleField:TextField;
	var footerField:TextField;
	var list:Sprite;
	var rows:Array<Row> = [];
	var perPage = 1;
	var page = 0;
	var prevButton:Sprite;
	var nextButton:Sprite;
	var pageLabel:TextField;
	var cartBox:Shape;
	var cartField:TextField;
	var cart:Array<Int> = [];
	var tip:TextField;
	var tipIndex = -1;

	var started = false;
	var loaded = false;
	var readySent = false;
	var pending = 0;
	var lastLink:Dynamic = null;
	var reportCount = 0;

	public static function main() {
		Lib.current.addChild(new Shop());
	}

	public function new() {
		super();
		addEventListener(Event.ADDED_TO_STAGE, function(_) if (!started) start());
		if (stage != null)
			start();
	}

	function start() {
		started = true;
		base = ModulePage.folderAddress(loaderInfo, MOVIE, MODULE_FOLDER);
		ModulePage.onRefresh(loaderInfo, this, function() return new Shop());
		var loader = new URLLoader();
		loader.addEventListener(Event.COMPLETE, function(_) {
			if (stage == null)
				return; // replaced by a refresh while reading
			try {
				read(Std.string(loader.data));
			} catch (e:Dynamic) {
				fail("The shopping cart shop.xml could not be read: " + Std.string(e));
				return;
			}
			build();
		});
		loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) fail("The shopping cart shop.xml was not found."));
		loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) fail("The shopping cart shop.xml may not be read."));
		loader.load(new URLRequest(base + "shop.xml"));
	}

	// ---------------------------------------------------------------- the file

	function read(text:String) {
		var root = Xml.parse(text).firstElement();
		if (root == null || root.nodeName != "shop")
			throw "no shop element";
		w = ModulePage.side(root.get("width"), DEFAULT_W, MIN_W);
		h = ModulePage.side(root.get("height"), DEFAULT_H, MIN_H);
		title = child(root, "title");
		footer = child(root, "desc");
		buyText = child(root, "buy");
		noImageText = child(root, "noimage");
		noItemText = child(root, "noitem");
		symbol = child(root, "symbol");
		currency = child(root, "currency");
		titleColor = colour(child(root, "titlecolor"), titleColor);
		descColor = colour(child(root, "desccolor"), descColor);
		priceColor = colour(child(root, "pricecolor"), priceColor);
		buyColor = colour(child(root, "buybtntextcolor"), buyColor);
		var bgcolor = first(root, "bgcolor");
		if (bgcolor != null) {
			bgColor = colour(textOf(bgcolor), bgColor);
			gradientAlpha = percent(bgcolor.get("gradientalpha"));
		}
		var bg = first(root, "bg");
		if (bg != null) {
			bgImage = StringTools.trim(textOf(bg));
			keepRatio = bg.get("inratio") != "0";
			bgAlpha = percent(bg.get("alpha"));
		}
		for (item in root.elementsNamed("item")) {
			var link = first(item, "link");
			var price = first(item, "price");
			articles.push({
				name: child(item, "itemid"),
				desc: child(item, "desc"),
				price: price == null ? "0.00" : StringTools.trim(textOf(price)),
				img: StringTools.trim(child(item, "img")),
				tooltip: child(item, "tooltip"),
				link: link == null ? "" : StringTools.trim(attr(link, "href")),
				target: link == null ? "" : attr(link, "target")
			});
		}
		loaded = true;
	}

	static function first(e:Xml, name:String):Xml {
		for (c in e.elementsNamed(name))
			return c;
		return null;
	}

	static function child(e:Xml, name:String):String {
		var c = first(e, name);
		return c == null ? "" : textOf(c);
	}

	static function attr(e:Xml, name:String):String {
		var v = e.get(name);
		return v == null ? "" : v;
	}

	static function textOf(e:Xml):String {
		var buf = new StringBuf();
		for (c in e)
			if (c.nodeType == Xml.CData || c.nodeType == Xml.PCData)
				buf.add(c.nodeValue);
		return buf.toString();
	}

	static function percent(text:String):Int {
		var n = text == null ? null : Std.parseInt(StringTools.trim(text));
		return n == null || n < 0 || n > 100 ? 100 : n;
	}

	/** Six hexadecimal digits RRGGBB; anything else keeps the fallback. */
	static function colour(text:String, fallback:Int):Int {
		var t = StringTools.trim(text);
		if (!~/^[0-9a-fA-F]{6}$/.match(t))
			return fallback;
		return Std.parseInt("0x" + t);
	}

	// ---------------------------------------------------------------- layout

	function build() {
		ModulePage.announceSize(loaderInfo, w, h);
		var clip = new Shape();
		clip.graphics.beginFill(0);
		clip.graphics.drawRect(0, 0, w, h);
		clip.graphics.endFill();
		addChild(clip);
		mask = clip;

		// The background colour, a light gradient over it and the picture.
		graphics.beginFill(bgColor);
		graphics.drawRect(0, 0, w, h);
		graphics.endFill();
		var gradient = new Shape();
		var m = new Matrix();
		m.createGradientBox(w, h, Math.PI / 2);
		gradient.graphics.beginGradientFill(GradientType.LINEAR, [0xFFFFFF, bgColor], [gradientAlpha / 100, 0], [0, 255], m);
		gradient.graphics.drawRect(0, 0, w, h);
		gradient.graphics.endFill();
		addChild(gradient);
		background = new ImageBox(w, h);
		background.alpha = bgAlpha / 100;
		addChild(background);

		titleField = html(PAD, PAD, w - 2 * PAD, TITLE_H, 18, 0x222222, true);
		titleField.htmlText = title;
		addChild(titleField);
		footerField = html(PAD, h - PAD - FOOTER_H, w - 2 * PAD, FOOTER_H, 12, 0x333333, true);
		footerField.htmlText = footer;
		addChild(footerField);

		// The cart beside the list.
		var cartTop = PAD + TITLE_H + 6;
		var cartH = h - cartTop - FOOTER_H - 2 * PAD;
		var cartW = Std.int(Math.max(CART_MIN_W, Math.min(CART_W, Math.round(w / 4))));
		cartBox = new Shape();
		cartBox.graphics.lineStyle(1, 0x999999);
		cartBox.graphics.beginFill(0xFFFFFF, 0.6);
		cartBox.graphics.drawRect(w - PAD - cartW, cartTop, cartW, cartH);
		cartBox.graphics.endFill();
		addChild(cartBox);
		cartField = html(w - PAD - cartW + 6, cartTop + 6, cartW - 12, cartH - 12, 12, 0x222222, true);
		addChild(cartField);
		showCart();

		// The list with its page buttons.
		list = new Sprite();
		list.x = PAD;
		list.y = cartTop;
		addChild(list);
		var listW = w - 3 * PAD - cartW;
		var listH = cartH - NAV_H;
		perPage = Std.int(Math.max(1, Math.floor(listH / ROW_H)));
		for (i in 0...perPage)
			rows.push(newRow(i, listW));
		var navY = cartTop + cartH - NAV_H + 2;
		prevButton = arrow(-1);
		prevButton.x = PAD;
		prevButton.y = navY;
		addChild(prevButton);
		nextButton = arrow(1);
		nextButton.x = PAD + listW - 40;
		nextButton.y = navY;
		addChild(nextButton);
		pageLabel = html(PAD + 50, navY + 2, listW - 100, NAV_H - 4, 12, 0x333333, false);
		addChild(pageLabel);

		tip = new TextField();
		tip.background = true;
		tip.backgroundColor = 0xFFFFE1;
		tip.border = true;
		tip.borderColor = 0x777777;
		tip.multiline = true;
		tip.wordWrap = true;
		tip.width = 220;
		tip.autoSize = TextFieldAutoSize.LEFT;
		tip.selectable = false;
		tip.mouseEnabled = false;
		tip.defaultTextFormat = new TextFormat("Arial", 12, 0x000000);
		tip.visible = false;
		addChild(tip);

		if (articles.length == 0) {
			var empty = html(PAD, cartTop + 10, listW, 40, 14, descColor, true);
			empty.htmlText = noItemText;
			list.addChild(empty);
		}
		showPage(0);
	}

	function html(x:Float, y:Float, width:Float, height:Float, size:Int, colour:Int, multiline:Bool):TextField {
		var t = new TextField();
		t.x = x;
		t.y = y;
		t.width = width;
		t.height = height;
		t.multiline = multiline;
		t.wordWrap = multiline;
		t.selectable = false;
		t.defaultTextFormat = new TextFormat("Arial", size, colour);
		return t;
	}

	function newRow(slotIndex:Int, width:Float):Row {
		var slot = new Sprite();
		slot.y = slotIndex * ROW_H;
		slot.graphics.beginFill(0xFFFFFF, 0.35);
		slot.graphics.drawRect(0, 0, width, ROW_H - 6);
		slot.graphics.endFill();
		list.addChild(slot);

		var image = new ImageBox(IMAGE_W, IMAGE_H);
		image.x = 5;
		image.y = 5;
		slot.addChild(image);
		var noImage = html(5, 5 + IMAGE_H / 2 - 10, IMAGE_W, 40, 11, 0x777777, true);
		noImage.defaultTextFormat = new TextFormat("Arial", 11, 0x777777, null, null, null, null, null, TextFormatAlign.CENTER);
		slot.addChild(noImage);

		var textX = IMAGE_W + 15;
		var textW = width - textX - BUY_W - 15;
		var name = html(textX, 4, textW, 22, 15, titleColor, false);
		name.defaultTextFormat = new TextFormat("Arial", 15, titleColor, true);
		slot.addChild(name);
		var desc = html(textX, 26, textW, ROW_H - 36, 12, descColor, true);
		slot.addChild(desc);
		var price = html(width - BUY_W - 8, 8, BUY_W, 22, 15, priceColor, false);
		price.defaultTextFormat = new TextFormat("Arial", 15, priceColor, true, null, null, null, null, TextFormatAlign.RIGHT);
		slot.addChild(price);

		var buy = new Sprite();
		buy.x = width - BUY_W - 8;
		buy.y = 40;
		buy.graphics.beginFill(0x2E5E8C);
		buy.graphics.drawRoundRect(0, 0, BUY_W, BUY_H, 8, 8);
		buy.graphics.endFill();
		buy.buttonMode = true;
		var buyLabel = html(0, 4, BUY_W, BUY_H - 4, 12, buyColor, false);
		buyLabel.defaultTextFormat = new TextFormat("Arial", 12, buyColor, true, null, null, null, null, TextFormatAlign.CENTER);
		buyLabel.mouseEnabled = false;
		buy.addChild(buyLabel);
		buy.mouseChildren = false;
		slot.addChild(buy);

		var row:Row = {
			index: -1,
			slot: slot,
			image: image,
			noImage: noImage,
			name: name,
			desc: desc,
			price: price,
			buy: buy,
			buyLabel: buyLabel
		};
		buy.addEventListener(MouseEvent.CLICK, function(_) purchase(row.index));
		slot.addEventListener(MouseEvent.MOUSE_OVER, function(_) showTip(row.index));
		slot.addEventListener(MouseEvent.MOUSE_OUT, function(_) hideTip(row.index));
		return row;
	}

	function arrow(direction:Int):Sprite {
		var s = new Sprite();
		s.graphics.beginFill(0x33475B);
		s.graphics.drawRect(0, 0, 40, NAV_H - 4);
		s.graphics.endFill();
		s.graphics.beginFill(0xF2F2F2);
		var cx = 20, cy = (NAV_H - 4) / 2;
		s.graphics.moveTo(cx + 6 * direction, cy);
		s.graphics.lineTo(cx - 6 * direction, cy - 7);
		s.graphics.lineTo(cx - 6 * direction, cy + 7);
		s.graphics.lineTo(cx + 6 * direction, cy);
		s.graphics.endFill();
		s.buttonMode = true;
		s.addEventListener(MouseEvent.CLICK, function(_) showPage(page + direction));
		return s;
	}

	function pages():Int {
		return Std.int(Math.max(1, Math.ceil(articles.length / perPage)));
	}

	// ---------------------------------------------------------------- showing

	function showPage(index:Int) {
		if (index < 0 || index >= pages())
			return;
		page = index;
		hideTip(tipIndex);
		var event = readySent ? "show" : "ready";
		readySent = true;
		// One more for this call, so that pictures known at once cannot
		// report before every row is set.
		pending = 1;
		if (event == "ready" && bgImage != "") {
			pending++;
			background.load(ModulePage.resolve(base, bgImage), bgImage, keepRatio ? "ratio" : "full", function(_) done(event));
		}
		for (slotIndex in 0...rows.length) {
			var r = rows[slotIndex];
			var i = page * perPage + slotIndex;
			if (i >= articles.length) {
				r.index = -1;
				r.slot.visible = false;
				r.image.clear();
				continue;
			}
			var a = articles[i];
			r.index = i;
			r.slot.visible = true;
			r.name.text = a.name;
			r.desc.htmlText = a.desc;
			r.price.text = symbol + a.price;
			r.buyLabel.htmlText = buyText;
			r.noImage.htmlText = a.img == "" ? noImageText : "";
			r.noImage.visible = a.img == "";
			pending++;
			r.image.load(a.img == "" ? "" : ModulePage.resolve(base, a.img), a.img, "ratio", function(box:ImageBox) {
				if (box.state == "failed") {
					r.noImage.htmlText = noImageText;
					r.noImage.visible = true;
				}
				done(event);
			});
		}
		prevButton.visible = nextButton.visible = pages() > 1;
		pageLabel.text = pages() > 1 ? (page + 1) + " / " + pages() : "";
		done(event);
	}

	function done(event:String) {
		if (--pending == 0)
			report(event);
	}

	function showTip(index:Int) {
		if (index < 0 || StringTools.trim(articles[index].tooltip) == "")
			return;
		tipIndex = index;
		tip.htmlText = articles[index].tooltip;
		var x = mouseX + 12, y = mouseY + 12;
		tip.x = Math.min(x, w - tip.width - 2);
		tip.y = Math.min(y, h - tip.height - 2);
		tip.visible = true;
		report("tip");
	}

	function hideTip(index:Int) {
		if (index != tipIndex || tip == null)
			return;
		tip.visible = false;
		tipIndex = -1;
	}

	function showCart() {
		if (cart.length == 0) {
			cartField.htmlText = noItemText;
			return;
		}
		var lines = [for (i in cart) articles[i].name + "  " + symbol + articles[i].price];
		var total = 0.0;
		for (i in cart) {
			var p = Std.parseFloat(articles[i].price);
			if (!Math.isNaN(p))
				total += p;
		}
		cartField.text = lines.join("\n") + "\n\n" + symbol + formatPrice(total);
	}

	static function formatPrice(value:Float):String {
		var cents = Math.round(Math.abs(value) * 100);
		var whole = Std.string(Std.int(cents / 100));
		var rest = Std.string(cents % 100);
		if (rest.length < 2)
			rest = "0" + rest;
		return (value < 0 && cents > 0 ? "-" : "") + whole + "." + rest;
	}

	/** The purchase button: the article goes into the cart and its link opens in its window. */
	function purchase(index:Int) {
		if (index < 0)
			return;
		var a = articles[index];
		cart.push(index);
		showCart();
		var target = a.target == "" ? "_self" : a.target;
		lastLink = {url: a.link, target: target, index: index};
		report("link");
		if (a.link == "")
			return;
		try {
			flash.Lib.getURL(new URLRequest(a.link), target);
		} catch (e:Dynamic) {}
	}

	function fail(text:String) {
		var message = new TextField();
		message.width = w - 40;
		message.x = 20;
		message.y = 40;
		message.wordWrap = true;
		message.defaultTextFormat = new TextFormat("Arial", 14, 0xCC3333);
		message.text = text;
		addChild(message);
		ModulePage.report(haxe.Json.stringify({module: "shop", event: "error", message: text}));
	}

	// ---------------------------------------------------------------- report

	static function hex(c:Int):String {
		return StringTools.hex(c, 6);
	}

	/** Everything the visitor reads or clicks, with its area on the stage. */
	function controls():Array<Dynamic> {
		var list = [
			ModulePage.control(stage, "title", titleField),
			ModulePage.control(stage, "footer", footerField),
			ModulePage.control(stage, "cart", cartBox),
			ModulePage.control(stage, "prev", prevButton),
			ModulePage.control(stage, "next", nextButton),
			ModulePage.control(stage, "pageLabel", pageLabel)
		];
		for (r in rows)
			if (r.index >= 0) {
				list.push(ModulePage.control(stage, "row" + r.index, r.slot));
				list.push(ModulePage.control(stage, "buy" + r.index, r.buy));
			}
		return [for (c in list) if (c != null) c];
	}

	function report(event:String) {
		var shown = [];
		for (r in rows) {
			if (r.index < 0)
				continue;
			var a = articles[r.index];
			shown.push({
				index: r.index,
				name: r.name.text,
				desc: r.desc.text,
				price: r.price.text,
				img: a.img,
				imgState: r.image.state,
				imgWidth: Math.round(r.image.contentWidth),
				noImage: r.noImage.visible ? r.noImage.text : null,
				buyText: r.buyLabel.text,
				nameColor: hex(r.name.getTextFormat().color),
				priceColor: hex(r.price.getTextFormat().color),
				buyColor: hex(r.buyLabel.getTextFormat().color),
				row: ModulePage.stageBox(stage, r.slot),
				buy: ModulePage.stageBox(stage, r.buy)
			});
		}
		var o = {
			module: "shop",
			event: event,
			sequence: ++reportCount,
			folder: base,
			loaded: loaded,
			width: w,
			height: h,
			area: ModulePage.stageBox(stage, this.mask),
			visible: ModulePage.visibleBox(stage, this),
			controls: controls(),
			title: titleField.text,
			footer: footerField.text,
			symbol: symbol,
			currency: currency,
			colors: {
				title: hex(titleColor),
				desc: hex(descColor),
				price: hex(priceColor),
				buy: hex(buyColor),
				bg: hex(bgColor)
			},
			gradientAlpha: gradientAlpha,
			background: {
				src: background.src,
				state: background.state,
				mode: background.mode,
				alpha: Math.round(background.alpha * 100)
			},
			items: [
				for (a in articles)
					{
						name: a.name,
						desc: a.desc,
						price: a.price,
						img: a.img,
						tooltip: a.tooltip,
						link: a.link,
						target: a.target
					}
			],
			page: page,
			pages: pages(),
			shown: shown,
			prev: prevButton.visible ? ModulePage.stageBox(stage, prevButton) : null,
			next: nextButton.visible ? ModulePage.stageBox(stage, nextButton) : null,
			tip: tip.visible ? {index: tipIndex, text: tip.text} : null,
			cart: [for (i in cart) i],
			cartText: cartField.text,
			link: lastLink
		};
		ModulePage.report(haxe.Json.stringify(o));
	}
}
