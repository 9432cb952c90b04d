#!/usr/bin/env node
// Browser check of the shopping cart: a new site from template 1001 whose
// main item holds the cart (made by the same operations as the cart's
// settings window) is published into a folder with the built-in web player;
// the cart movie reports what it shows through trelvoModuleReport(json),
// which the check compares with shop.xml while it pages through the articles,
// shows a tooltip and presses a purchase button, which opens the article's
// PayPal address in a new window. The picture of "Café Lamp" is named
// "café menu.jpg" and loads only when the movie encodes its address. The
// cart is then played at the smallest, default and largest size its window
// allows; the movies' reports show it laid out in the page area, not cut,
// each control inside, and at the smallest size a click on the page button
// turns the page; at the largest size the background has no "inratio" and
// keeps its proportions, as the settings window reads it.
//
//   node check_shop.cjs --app <application folder> --shop-tool <trelvo_shop_site> --out <artifacts folder>
"use strict";

const {
  assert, fs, path, STAGE_W, STAGE_H, log, cdata, attrs, readDocument, plain, runTool, player, waitModuleReport,
  moduleReportCount, clickBox, openModuleItem, moduleSizes, setModuleSize, reopenModuleItem, waitModuleLayout,
  checkModuleLayout, runModuleCheck,
} = require("./browser_common.cjs");

const MOVIE = "zqcontent/zqproshopcart/shop.swf";

// shop.xml: size, texts, colours, background and articles in file order.
function readShop(file) {
  const xml = fs.readFileSync(file, "utf8");
  const unescape = (s) => s.replace(/&quot;/g, '"').replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");
  const root = attrs(/<shop\b([^>]*)>/.exec(xml)[1]);
  const settings = xml.slice(0, xml.search(/<item\b/) < 0 ? xml.length : xml.search(/<item\b/));
  const element = (block, name) => {
    const m = new RegExp(`<${name}\\b([^>]*?)(?:/>|>([\\s\\S]*?)</${name}>)`).exec(block);
    if (!m) return { attrs: {}, text: "" };
    const body = m[2] || "";
    return { attrs: attrs(m[1]), text: body.includes("<![CDATA[") ? cdata(body) : unescape(body.trim()) };
  };
  const items = [...xml.matchAll(/<item\b[^>]*>([\s\S]*?)<\/item>/g)].map((m) => {
    const link = element(m[1], "link").attrs;
    return {
      name: element(m[1], "itemid").text,
      desc: element(m[1], "desc").text,
      price: element(m[1], "price").text,
      img: element(m[1], "img").text,
      tooltip: element(m[1], "tooltip").text,
      link: unescape(link.href || ""),
      target: unescape(link.target || ""),
    };
  });
  const s = (name) => element(settings, name);
  return {
    width: Number(root.width),
    height: Number(root.height),
    title: s("title").text,
    footer: s("desc").text,
    buy: s("buy").text,
    noimage: s("noimage").text,
    noitem: s("noitem").text,
    currency: s("currency").text,
    symbol: s("symbol").text,
    colors: {
      title: s("titlecolor").text,
      desc: s("desccolor").text,
      price: s("pricecolor").text,
      buy: s("buybtntextcolor").text,
      bg: s("bgcolor").text,
    },
    gradientAlpha: Number(s("bgcolor").attrs.gradientalpha),
    bg: { src: s("bg").text, inratio: s("bg").attrs.inratio, alpha: Number(s("bg").attrs.alpha) },
    items,
  };
}

runModuleCheck("shop", async ({ opt, out, root, base, context, opened }) => {
  const site = path.join(root, "shop");
  runTool(opt["shop-tool"], [path.resolve(opt.app), path.join(path.resolve(opt.app), "templates", "pro", "1001", "original"),
                             path.join(root, "shop-work"), site]);
  const shop = readShop(path.join(site, "zqcontent", "zqproshopcart", "shop.xml"));
  assert.deepEqual(shop.items.map((a) => a.name), ["Blue Mug", "Café Lamp", "Kite", "Gift Card"]);
  assert.deepEqual(shop.items.map((a) => a.price), ["12.50", "100.00", "7.00", "25.00"]);
  const doc = readDocument(path.join(site, "index.xml"));
  const holders = doc.mainItems.concat(doc.subItems).filter((m) => m.src === MOVIE);
  assert.equal(holders.length, 1, "one item holds the cart");

  log("opening the site with the shopping cart");
  const { page } = await openModuleItem(context, `${base}/shop/index.html`, holders[0].id, MOVIE);
  let m = 0;
  let cart = await waitModuleReport(page, m, "ready");
  log(`cart ready: ${cart.items.length} articles, page ${cart.page + 1} of ${cart.pages}`);
  assert.equal(cart.module, "shop");
  assert.equal(cart.width, shop.width);
  assert.equal(cart.height, shop.height);
  assert.deepEqual(cart.items, shop.items, "the cart reads the articles of shop.xml");
  assert.equal(cart.title, plain(shop.title), "title");
  assert.equal(cart.footer, plain(shop.footer), "footer");
  assert.equal(cart.symbol, shop.symbol);
  assert.equal(cart.currency, shop.currency);
  assert.deepEqual(cart.colors, shop.colors, "colours");
  assert.equal(cart.gradientAlpha, shop.gradientAlpha);
  assert.deepEqual(cart.background, { src: shop.bg.src, state: "loaded", mode: shop.bg.inratio === "0" ? "full" : "ratio",
                                      alpha: shop.bg.alpha }, "background picture");
  assert.equal(cart.cartText, plain(shop.noitem), "the empty cart's text");

  // The first page: three articles with picture (or the no-image text),
  // name, price behind the symbol and the purchase button in their colours.
  const checkShown = (report, indexes) => {
    assert.deepEqual(report.shown.map((r) => r.index), indexes);
    for (const r of report.shown) {
      const a = shop.items[r.index];
      assert.equal(r.name, a.name);
      assert.equal(r.desc, plain(a.desc), `description of ${a.name}`);
      assert.equal(r.price, shop.symbol + a.price, `price of ${a.name}`);
      assert.equal(r.buyText, plain(shop.buy));
      assert.equal(r.nameColor, shop.colors.title);
      assert.equal(r.priceColor, shop.colors.price);
      assert.equal(r.buyColor, shop.colors.buy);
      assert.equal(r.img, a.img);
      if (a.img && fs.existsSync(path.join(site, "zqcontent", "zqproshopcart", a.img))) {
        assert.equal(r.imgState, "loaded", `${a.img} loaded`);
        assert.ok(r.imgWidth > 0);
        assert.equal(r.noImage, null);
      } else {
        assert.equal(r.noImage, plain(shop.noimage), `no picture for ${a.name}`);
      }
    }
  };
  checkShown(cart, [0, 1, 2]);
  assert.ok(cart.next, "a second page");
  assert.equal(shop.items[1].img, "café menu.jpg");
  const firstReady = cart;
  await player(page).screenshot({ path: path.join(out, "shop-first.png") });

  // The pointer over the first article shows its tooltip.
  m = await moduleReportCount(page);
  const row = cart.shown[0].row;
  await hoverBox(page, row);
  cart = await waitModuleReport(page, m, "tip");
  assert.deepEqual(cart.tip, { index: 0, text: plain(shop.items[0].tooltip) });

  // The second page, and back.
  m = await moduleReportCount(page);
  await clickBox(page, cart.next);
  cart = await waitModuleReport(page, m, "show");
  assert.equal(cart.page, 1);
  checkShown(cart, [3]);
  m = await moduleReportCount(page);
  await clickBox(page, cart.prev);
  cart = await waitModuleReport(page, m, "show");
  checkShown(cart, [0, 1, 2]);

  // The purchase button: into the cart, and the PayPal address opens in
  // the article's window.
  const popup = context.waitForEvent("page", { timeout: 15000 });
  const before = opened.length;
  m = await moduleReportCount(page);
  await clickBox(page, cart.shown[0].buy);
  cart = await waitModuleReport(page, m, "link");
  const link = shop.items[0].link;
  assert.ok(link.startsWith("https://www.paypal.com/cgi-bin/webscr?charset=utf-8&cmd=_xclick&business=seller@example.com"
                            + "&item_name=Blue%20Mug&amount=12.50&currency_code=EUR"), link);
  assert.deepEqual(cart.link, { url: link, target: "_blank", index: 0 });
  assert.deepEqual(cart.cart, [0]);
  assert.ok(cart.cartText.includes("Blue Mug"), cart.cartText);
  const paypal = await popup;
  await paypal.waitForLoadState("domcontentloaded").catch(() => {});
  log(`purchase opened ${paypal.url()}`);
  // The web player writes the query anew (form encoding: "+" for a blank,
  // "%40" for "@"); the address and its values are what counts.
  assert.ok(sameAddress(paypal.url(), link), `opened ${paypal.url()}`);
  assert.ok(opened.slice(before).some((u) => sameAddress(u, link)), "the PayPal address was requested");
  await paypal.close();
  await player(page).screenshot({ path: path.join(out, "shop-bought.png") });

  // The sizes the cart window allows: the one written above is the default.
  const controls = (report) => ["title", "footer", "cart", "row0", "buy0"].concat(report.pages > 1 ? ["prev", "next"] : []);
  const sizes = moduleSizes(site);
  assert.deepEqual([shop.width, shop.height], [sizes.default.width, sizes.default.height]);
  checkModuleLayout(await waitModuleLayout(page, 0), firstReady, sizes.default, controls(firstReady));
  const shopFile = path.join(site, "zqcontent", "zqproshopcart", "shop.xml");
  for (const name of ["smallest", "largest"]) {
    setModuleSize(shopFile, "shop", sizes[name]);
    if (name === "largest") {
      // With it a background without "inratio", which keeps its proportions.
      const xml = fs.readFileSync(shopFile, "utf8");
      fs.writeFileSync(shopFile, xml.replace(/(<bg\b[^>]*?)\s+inratio="[^"]*"/, "$1"));
      assert.ok(!fs.readFileSync(shopFile, "utf8").includes("inratio"));
    }
    const { ready, site: siteReport } = await reopenModuleItem(page, holders[0].id);
    checkModuleLayout(siteReport, ready, sizes[name], controls(ready));
    await player(page).screenshot({ path: path.join(out, `shop-${name}.png`) });
    if (name === "largest")
      assert.deepEqual([ready.background.state, ready.background.mode], ["loaded", "ratio"], "no inratio: proportions kept");
    if (name !== "smallest") continue;
    assert.ok(ready.pages > 1 && ready.shown.length >= 1, "a page at a time");
    m = await moduleReportCount(page);
    await clickBox(page, ready.next);
    cart = await waitModuleReport(page, m, "show");
    assert.equal(cart.page, 1);
    checkShown(cart, cart.shown.map((r) => r.index));
    assert.equal(cart.shown[0].index, ready.shown.length);
  }
  await page.close();
});

// Two addresses with the same place and the same query values in the same order.
function sameAddress(a, b) {
  const x = new URL(a);
  const y = new URL(b);
  return x.origin + x.pathname === y.origin + y.pathname &&
    JSON.stringify([...x.searchParams]) === JSON.stringify([...y.searchParams]);
}

// Moves the pointer onto the middle of a box of the stage.
async function hoverBox(page, box) {
  const el = await page.locator("ruffle-object, ruffle-embed, ruffle-player").first().boundingBox();
  const scale = Math.min(el.width / STAGE_W, el.height / STAGE_H);
  const ox = el.x + (el.width - STAGE_W * scale) / 2;
  const oy = el.y + (el.height - STAGE_H * scale) / 2;
  await page.mouse.move(ox + (box.x + box.w / 2) * scale, oy + (box.y + box.h / 2) * scale, { steps: 4 });
}
