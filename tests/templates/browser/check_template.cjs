#!/usr/bin/env node
// Browser check of template 1001: the published page of its "original" site
// (written by the program's own page writer) is served over loopback and
// played by the bundled web player in headless Chromium. The movie reports
// what it shows through the page function trelvoReport(json); the check
// compares that with index.xml, clicks a main item and a link item, and runs
// a second time with a changed document. Last, a new site made from the
// template is published into a folder by the program's publish (with the
// built-in web player on), and that folder, served as it is, plays through
// the player copied into it. Last, a new site whose main item holds the photo
// album (made by the same operations as the album's settings window) is
// published the same way; the album movie reports what it shows through
// trelvoModuleReport(json), which the check compares with gallery.xml while
// it moves through the photos by mouse and keyboard and opens a photo's link.
//
//   node check_template.cjs --app <application folder> --page-tool <trelvo_site_page>
//                           --publish-tool <trelvo_publish_site> --album-tool <trelvo_album_site>
//                           --out <artifacts folder>
"use strict";

const assert = require("node:assert/strict");
const childProcess = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { chromium } = require("playwright-core");

const started = Date.now();
const STAGE_W = 900;
const STAGE_H = 600;

function args() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) out[argv[i].replace(/^--/, "")] = argv[i + 1];
  for (const k of ["app", "page-tool", "publish-tool", "album-tool", "out"]) if (!out[k]) throw new Error(`missing --${k}`);
  return out;
}

function log(text) {
  console.log(`[${((Date.now() - started) / 1000).toFixed(1)}s] ${text}`);
}

// ------------------------------------------------------------ the document

// A small reader for the parts of index.xml that the check compares: the
// elements are regular (one per line or nested simply), so regular
// expressions over the text are enough and keep the check free of packages.
function cdata(text) {
  const m = /<!\[CDATA\[([\s\S]*?)\]\]>/.exec(text);
  return m ? m[1] : "";
}

function attrs(tag) {
  const out = {};
  for (const m of tag.matchAll(/([\w:-]+)="([^"]*)"/g)) out[m[1]] = m[2];
  return out;
}

function section(xml, name) {
  const m = new RegExp(`<${name}>([\\s\\S]*?)</${name}>`).exec(xml);
  return m ? m[1] : "";
}

function items(block) {
  const out = [];
  for (const m of block.matchAll(/<item\b([^>]*)>([\s\S]*?)<\/item>/g)) out.push({ attrs: attrs(m[1]), body: m[2] });
  return out;
}

function readDocument(file) {
  const xml = fs.readFileSync(file, "utf8");
  const decode = (s) => s.replace(/&lt;/g, "<").replace(/&gt;/g, ">");
  const menu = (block) =>
    items(block).map((it) => ({
      id: Number(it.attrs.id),
      pid: Number(it.attrs.pid || 0),
      type: it.attrs.type,
      src: it.attrs.src,
      target: it.attrs.target,
      caption: decode(cdata(it.body)),
    }));
  const pages = (block) =>
    items(block).map((it) => ({
      id: Number(it.attrs.id),
      pid: Number(it.attrs.pid || 0),
      html: cdata(/<text\b[^>]*>([\s\S]*?)<\/text>/.exec(it.body)[1]),
      image: attrs(/<img\b([^>]*)\/?>/.exec(it.body)[1]).src || "",
    }));
  const main = section(xml, "main");
  const byId = (a, b) => a.pid - b.pid || a.id - b.id;
  return {
    title: cdata(/<title>([\s\S]*?)<\/title>/.exec(main)[1]),
    images: [...main.matchAll(/<img\b([^>]*)\/>/g)].map((m) => attrs(m[1])),
    bgm: attrs(/<bgm\b([^>]*)\/>/.exec(main)[1]),
    mainItems: menu(section(xml, "mainmenu")).sort(byId),
    subItems: menu(section(xml, "submenu")).sort(byId),
    mainPages: pages(section(xml, "maincontent")),
    subPages: pages(section(xml, "subcontent")),
    colors: [...section(xml, "layout").matchAll(/<color\b([^>]*)\/>/g)].map((m) => attrs(m[1])),
    showhint: attrs(/<showhint\b([^>]*)\/>/.exec(xml)[1]).value === "on",
  };
}

// The photo album's gallery.xml: size and photos in file order.
function readGallery(file) {
  const xml = fs.readFileSync(file, "utf8");
  const root = attrs(/<gallery\b([^>]*)>/.exec(xml)[1]);
  const unescape = (s) => s.replace(/&quot;/g, '"').replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");
  const photos = [...xml.matchAll(/<img\b([^>]*)>([\s\S]*?)<\/img>/g)].map((m) => {
    const a = attrs(m[1]);
    return { src: unescape(a.src), desc: cdata(m[2]), link: unescape(a.link), target: unescape(a.target) };
  });
  return { width: Number(root.width), height: Number(root.height), photos };
}

const plain = (html) =>
  html
    .replace(/<br\s*\/?>|<\/p>|<li>/gi, "\n")
    .replace(/<[^>]+>/g, "")
    .replace(/&quot;/g, '"')
    .replace(/&amp;/g, "&");

// ------------------------------------------------------------ the site folder

function copyTree(from, to) {
  fs.cpSync(from, to, { recursive: true, dereference: true });
}

// A copy of the template folder (variants reach the template's own zqcontent
// with "../"), the published page of the variant and the player beside it.
function prepareSite(app, pageTool, root, name, change) {
  app = path.resolve(app);
  const template = path.join(app, "templates", "pro", "1001");
  const dir = path.join(root, name);
  copyTree(template, dir);
  for (const variant of fs.readdirSync(dir)) {
    const site = path.join(dir, variant);
    if (variant === "zqcontent" || !fs.existsSync(path.join(site, "index.xml"))) continue;
    if (change) {
      const file = path.join(site, "index.xml");
      fs.writeFileSync(file, change(fs.readFileSync(file, "utf8")));
    }
    fs.symlinkSync(path.join(app, "ruffle"), path.join(site, "ruffle"), "dir");
    childProcess.execFileSync(pageTool, [site], { stdio: "inherit" });
  }
  return path.join(dir, "original");
}

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".swf": "application/x-shockwave-flash",
  ".xml": "text/xml; charset=utf-8",
  ".jpg": "image/jpeg",
  ".png": "image/png",
  ".mp3": "audio/mpeg",
  ".json": "application/json",
};

function serve(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      "Content-Type": TYPES[path.extname(file).toLowerCase()] || "application/octet-stream",
      "Cache-Control": "no-store",
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// ------------------------------------------------------------ the browser

async function openSite(context, url) {
  const page = await context.newPage();
  page.on("console", (m) => {
    if (m.type() === "error") log(`console: ${m.text()}`);
  });
  page.on("response", (r) => {
    if (r.status() >= 400) log(`HTTP ${r.status()} ${r.url()}`);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.trelvoReports.some((r) => r.event === "ready" || r.event === "error"), null, {
    timeout: 60000,
  });
  const first = await lastReport(page);
  assert.notEqual(first.event, "error", `the movie failed: ${first.message}`);
  return page;
}

async function lastReport(page, predicate) {
  const reports = await page.evaluate(() => window.trelvoReports);
  const list = predicate ? reports.filter(predicate) : reports;
  return list[list.length - 1];
}

async function waitReport(page, count, event) {
  await page.waitForFunction(
    ([n, e]) => window.trelvoReports.length > n && window.trelvoReports.slice(n).some((r) => r.event === e),
    [count, event],
    { timeout: 15000 }
  );
  return lastReport(page, (r) => r.event === event);
}

// Clicks a point of the stage (movie coordinates) on the player element.
async function clickStage(page, x, y) {
  const box = await page.locator("ruffle-object, ruffle-embed, ruffle-player").first().boundingBox();
  const scale = Math.min(box.width / STAGE_W, box.height / STAGE_H);
  const ox = box.x + (box.width - STAGE_W * scale) / 2;
  const oy = box.y + (box.height - STAGE_H * scale) / 2;
  await page.mouse.click(ox + x * scale, oy + y * scale);
}

async function waitModuleReport(page, count, event) {
  await page.waitForFunction(
    ([n, e]) => window.trelvoModuleReports.length > n && window.trelvoModuleReports.slice(n).some((r) => r.event === e || r.event === "error"),
    [count, event],
    { timeout: 20000 }
  );
  const reports = await page.evaluate(() => window.trelvoModuleReports);
  const last = reports.slice(count).filter((r) => r.event === event || r.event === "error").pop();
  assert.notEqual(last.event, "error", `the module failed: ${last.message}`);
  return last;
}

const moduleReportCount = (page) => page.evaluate(() => window.trelvoModuleReports.length);

async function clickBox(page, box) {
  await clickStage(page, box.x + box.w / 2, box.y + box.h / 2);
}

async function clickItem(page, entry) {
  await clickStage(page, entry.x + entry.w / 2, entry.y + entry.h / 2);
}

const visible = (list) => list.filter((m) => m.type !== "null");

function checkShown(report, doc) {
  assert.equal(report.template, "1001");
  assert.equal(report.title, plain(doc.title), "site title");
  assert.deepEqual(
    report.menu.map((m) => m.caption),
    visible(doc.mainItems).map((m) => m.caption),
    "main menu captions"
  );
  const active = report.menu.find((m) => m.active);
  assert.ok(active, "an active main item");
  assert.deepEqual(
    report.submenu.map((m) => m.caption),
    visible(doc.subItems.filter((s) => s.pid === active.id)).map((m) => m.caption),
    "sub menu captions of the active item"
  );
  assert.equal(report.showhint, doc.showhint, "showhint");
  if (doc.showhint) assert.ok(report.hints >= 4, `grid lines around the image areas (${report.hints})`);
  else assert.equal(report.hints, 0);
  for (const img of doc.images.filter((i) => /^\d+$/.test(i.id) && Number(i.id) <= 3)) {
    const shown = report.images.find((i) => i.id === Number(img.id));
    assert.equal(shown.src, img.src, `site image ${img.id}`);
    if (img.src) assert.equal(shown.state, "loaded", `site image ${img.id} loaded`);
  }
  assert.equal(report.colors.length, doc.colors.length, "layout colours");
  if (doc.bgm.src) {
    assert.equal(report.music.src, doc.bgm.src, "music");
    assert.notEqual(report.music.state, "failed", "music file");
  }
}

function checkPage(report, doc, mainId, subId) {
  const expected = subId
    ? doc.subPages.find((p) => p.pid === mainId && p.id === subId)
    : doc.mainPages.find((p) => p.id === mainId);
  assert.equal(report.page.kind, "content");
  assert.equal(report.page.main, mainId);
  assert.equal(report.page.sub, subId);
  assert.equal(report.page.html, expected.html, "page text");
  const words = plain(expected.html).replace(/\s+/g, " ").trim().slice(0, 30);
  assert.ok(report.page.text.replace(/\s+/g, " ").includes(words), `rendered text "${words}"`);
  assert.equal(report.page.image, expected.image, "page image");
  if (expected.image) assert.equal(report.page.imageState, "loaded", "page image loaded");
}

async function main() {
  const opt = args();
  const out = path.resolve(opt.out);
  fs.rmSync(out, { recursive: true, force: true });
  const root = path.join(out, "sites");
  fs.mkdirSync(root, { recursive: true });

  const site1 = prepareSite(opt.app, opt["page-tool"], root, "first", null);
  const site2 = prepareSite(opt.app, opt["page-tool"], root, "second", (xml) =>
    xml
      .replace(/<title><!\[CDATA\[[^\]]*\]\]><\/title>/, "<title><![CDATA[Lantern Bay Gallery]]></title>")
      .replace(/(<item id="4" type=")external(")/, "$1null$2")
      .replace(/<showhint value="off"\/>/, '<showhint value="on"/>')
  );
  const page1Html = fs.readFileSync(path.join(site1, "index.html"), "utf8");
  assert.match(page1Html, /<embed src="index.swf"/, "the page plays index.swf");
  const playerLines =
    /<\/object>\r\n<script>[^\r\n]*"deviceFontRenderer":"canvas"[^\r\n]*<\/script>\r\n<script src="ruffle\/ruffle\.js"><\/script>\r\n<br>/;
  assert.match(page1Html, playerLines, "the page loads the bundled player right after the movie");
  assert.doesNotMatch(page1Html, /publicPath/, "the player finds its core beside its own script");

  const server = await serve(root);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: process.env.TRELVO_CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--autoplay-policy=no-user-gesture-required"],
  });
  const opened = [];
  try {
    const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    // Nothing leaves the machine: other addresses get a small page of ours.
    await context.route(/^(?!http:\/\/127\.0\.0\.1[:/])/, (route) => {
      opened.push(route.request().url());
      route.fulfill({ status: 200, contentType: "text/html", body: "<title>outside</title>elsewhere" });
    });
    await context.addInitScript(() => {
      window.trelvoReports = [];
      window.trelvoReport = (json) => window.trelvoReports.push(JSON.parse(json));
      window.trelvoModuleReports = [];
      window.trelvoModuleReport = (json) => window.trelvoModuleReports.push(JSON.parse(json));
    });

    // ---- first run: the template's own document
    const doc1 = readDocument(path.join(site1, "index.xml"));
    log("opening the original site");
    const page = await openSite(context, `${base}/first/original/index.html`);
    let report = await lastReport(page, (r) => r.event === "ready");
    log(`ready: "${report.title}", menu ${report.menu.map((m) => m.caption).join(" | ")}`);
    checkShown(report, doc1);
    const firstMain = visible(doc1.mainItems).find((m) => m.type === "content");
    checkPage(report, doc1, firstMain.id, 0);
    assert.equal(report.intro.played, true, "the intro played");
    await page.screenshot({ path: path.join(out, "template-1001-home.png") });
    await page.locator("ruffle-object, ruffle-embed, ruffle-player").first().screenshot({ path: path.join(out, "template-1001-original.png") });
    assert.equal(report.page.scrollbar, true, "the long home page has a scroll bar");

    // The first click on the player only gives it the focus.
    await clickStage(page, 450, 590);
    await page.waitForTimeout(300);

    // A main item with a page of its own.
    const target = visible(doc1.mainItems).find((m) => m.type === "content" && m.id !== firstMain.id);
    let n = (await page.evaluate(() => window.trelvoReports.length));
    await clickItem(page, report.menu.find((m) => m.id === target.id));
    report = await waitReport(page, n, "navigate");
    log(`clicked "${target.caption}": page ${report.page.main}/${report.page.sub}`);
    checkShown(report, doc1);
    checkPage(report, doc1, target.id, 0);
    assert.equal(report.menu.find((m) => m.active).id, target.id);

    // One of its sub items shows a picture of its own.
    const externalSub = report.submenu.find((s) => s.type === "external");
    if (externalSub) {
      n = await page.evaluate(() => window.trelvoReports.length);
      await clickItem(page, externalSub);
      report = await waitReport(page, n, "navigate");
      const item = doc1.subItems.find((s) => s.pid === target.id && s.id === externalSub.id);
      assert.equal(report.page.kind, "external");
      assert.equal(report.page.external, item.src);
      assert.equal(report.page.externalState, "loaded", "the picture of the external item");
      log(`clicked "${item.caption}": ${report.page.external} ${report.page.externalState}`);
    }
    await page.screenshot({ path: path.join(out, "template-1001-page.png") });

    // A link item opens its address in its window.
    const link = visible(doc1.mainItems).find((m) => m.type === "link");
    const before = opened.length;
    n = await page.evaluate(() => window.trelvoReports.length);
    const popup = link.target === "_blank" ? context.waitForEvent("page", { timeout: 15000 }) : null;
    await clickItem(page, report.menu.find((m) => m.id === link.id));
    report = await waitReport(page, n, "link");
    assert.equal(report.link.url, link.src);
    if (popup) {
      const win = await popup;
      await win.waitForLoadState("domcontentloaded").catch(() => {});
      const url = win.url();
      log(`link "${link.caption}" opened ${url}`);
      assert.ok(url.replace(/\?$/, "") === link.src || url.startsWith(link.src), `opened ${url}`);
      await win.close();
    }
    assert.ok(opened.slice(before).some((u) => u.startsWith(link.src)), "the link's address was requested");
    await page.close();

    // ---- second run: a changed document
    const doc2 = readDocument(path.join(site2, "index.xml"));
    log("opening the changed site");
    const page2 = await openSite(context, `${base}/second/original/index.html`);
    report = await lastReport(page2, (r) => r.event === "ready");
    log(`ready: "${report.title}", menu ${report.menu.map((m) => m.caption).join(" | ")}, hints ${report.hints}`);
    assert.equal(report.title, "Lantern Bay Gallery");
    assert.ok(!report.menu.some((m) => m.id === 4), "the hidden item is not shown");
    checkShown(report, doc2);
    await page2.screenshot({ path: path.join(out, "template-1001-changed.png") });
    await page2.close();

    // ---- the other variants of the template play as well
    for (const variant of fs.readdirSync(path.dirname(site1))) {
      if (variant === "original" || !fs.existsSync(path.join(path.dirname(site1), variant, "index.html"))) continue;
      const doc = readDocument(path.join(path.dirname(site1), variant, "index.xml"));
      const p = await openSite(context, `${base}/first/${variant}/index.html`);
      report = await lastReport(p, (r) => r.event === "ready");
      log(`variant ${variant} ready: "${report.title}"`);
      checkShown(report, doc);
      await p.locator("ruffle-object, ruffle-embed, ruffle-player").first().screenshot({ path: path.join(out, `template-1001-${variant}.png`) });
      await p.close();
    }

    // ---- the published folder of a new site
    const published = path.join(root, "published");
    childProcess.execFileSync(
      opt["publish-tool"],
      [path.resolve(opt.app), path.join(path.resolve(opt.app), "templates", "pro", "1001", "original"),
       path.join(root, "publish-work"), published],
      { stdio: "inherit" }
    );
    const player = fs.lstatSync(path.join(published, "ruffle"));
    assert.ok(player.isDirectory() && !player.isSymbolicLink(), "the player is copied into the published folder");
    for (const name of fs.readdirSync(path.join(path.resolve(opt.app), "ruffle")))
      assert.ok(fs.existsSync(path.join(published, "ruffle", name)), `ruffle/${name} published`);
    const publishedHtml = fs.readFileSync(path.join(published, "index.html"), "utf8");
    assert.match(publishedHtml, playerLines, "the published page loads the player beside it");
    const docP = readDocument(path.join(published, "index.xml"));
    assert.equal(docP.showhint, false, "the published document shows no image grids");
    // Every file of the player comes from the published folder.
    const playerFiles = [];
    const onRequest = (r) => {
      if (/ruffle|\.wasm(\?|$)/.test(r.url())) playerFiles.push(r.url());
    };
    context.on("request", onRequest);
    log("opening the published folder");
    const pp = await openSite(context, `${base}/published/index.html`);
    report = await lastReport(pp, (r) => r.event === "ready");
    log(`published ready: "${report.title}", menu ${report.menu.map((m) => m.caption).join(" | ")}`);
    checkShown(report, docP);
    checkPage(report, docP, visible(docP.mainItems).find((m) => m.type === "content").id, 0);
    context.off("request", onRequest);
    assert.ok(playerFiles.some((u) => u.endsWith("/published/ruffle/ruffle.js")), "the player script was loaded");
    for (const u of playerFiles)
      assert.ok(u.startsWith(`${base}/published/ruffle/`), `player file from the published folder: ${u}`);
    await pp.locator("ruffle-object, ruffle-embed, ruffle-player").first().screenshot({ path: path.join(out, "template-1001-published.png") });
    await pp.close();

    // ---- a site whose menu item holds the photo album
    const albumSite = path.join(root, "album");
    childProcess.execFileSync(
      opt["album-tool"],
      [path.resolve(opt.app), path.join(path.resolve(opt.app), "templates", "pro", "1001", "original"),
       path.join(root, "album-work"), albumSite],
      { stdio: "inherit" }
    );
    const gallery = readGallery(path.join(albumSite, "zqcontent", "zqprogallery", "gallery.xml"));
    assert.deepEqual(gallery.photos.map((p) => p.src), ["seascape.jpg", "lighthouse.jpg", "seascape001.jpg"]);
    const docA = readDocument(path.join(albumSite, "index.xml"));
    const holders = docA.mainItems.concat(docA.subItems).filter((m) => m.src === "zqcontent/zqprogallery/gallery.swf");
    assert.equal(holders.length, 1, "one item holds the album");
    log("opening the site with the photo album");
    const ap = await openSite(context, `${base}/album/index.html`);
    report = await lastReport(ap, (r) => r.event === "ready");
    await clickStage(ap, 450, 590);
    await ap.waitForTimeout(300);
    let m = await moduleReportCount(ap);
    n = await ap.evaluate(() => window.trelvoReports.length);
    await clickItem(ap, report.menu.find((item) => item.id === holders[0].id));
    report = await waitReport(ap, n, "navigate");
    assert.equal(report.page.kind, "external");
    assert.equal(report.page.external, "zqcontent/zqprogallery/gallery.swf");
    let album = await waitModuleReport(ap, m, "ready");
    log(`album ready: ${album.photos.length} photos, showing ${album.shown.src} (${album.shown.state})`);
    assert.equal(album.module, "gallery");
    assert.equal(album.width, gallery.width);
    assert.equal(album.height, gallery.height);
    assert.deepEqual(album.photos, gallery.photos, "the album shows the photos of gallery.xml");
    const checkShownPhoto = (r, index) => {
      const photo = gallery.photos[index];
      assert.equal(r.shown.index, index);
      assert.equal(r.shown.src, photo.src);
      assert.equal(r.shown.state, "loaded", `${photo.src} loaded`);
      assert.ok(r.shown.width > 0 && r.shown.height > 0, "the photo has a size");
      assert.equal(r.shown.caption, photo.desc, "the description is shown as it stands");
      assert.equal(r.shown.target, photo.target);
    };
    checkShownPhoto(album, 0);
    assert.deepEqual(album.thumbs.map((t) => t.src), gallery.photos.map((p) => p.src), "a thumbnail of each photo");
    await ap.locator("ruffle-object, ruffle-embed, ruffle-player").first().screenshot({ path: path.join(out, "album-first.png") });

    // The mouse: the next arrow, then a thumbnail.
    m = await moduleReportCount(ap);
    await clickBox(ap, album.next);
    album = await waitModuleReport(ap, m, "show");
    checkShownPhoto(album, 1);
    m = await moduleReportCount(ap);
    await clickBox(ap, album.thumbs[2].area);
    album = await waitModuleReport(ap, m, "show");
    checkShownPhoto(album, 2);
    // The keyboard: Home, then the right arrow twice wraps round to the first.
    for (const [key, index] of [["Home", 0], ["ArrowRight", 1], ["ArrowLeft", 0], ["End", 2], ["ArrowRight", 0]]) {
      m = await moduleReportCount(ap);
      await ap.keyboard.press(key);
      album = await waitModuleReport(ap, m, "show");
      checkShownPhoto(album, index);
    }
    await ap.locator("ruffle-object, ruffle-embed, ruffle-player").first().screenshot({ path: path.join(out, "album-shown.png") });
    // A click on the large photo opens its link in its window.
    const photoPopup = context.waitForEvent("page", { timeout: 15000 });
    const beforeLink = opened.length;
    m = await moduleReportCount(ap);
    await clickBox(ap, album.large);
    album = await waitModuleReport(ap, m, "link");
    assert.deepEqual(album.link, { url: gallery.photos[0].link, target: "_blank", index: 0 });
    const photoWindow = await photoPopup;
    await photoWindow.waitForLoadState("domcontentloaded").catch(() => {});
    log(`photo link opened ${photoWindow.url()}`);
    assert.ok(photoWindow.url().startsWith(gallery.photos[0].link), `opened ${photoWindow.url()}`);
    await photoWindow.close();
    assert.ok(opened.slice(beforeLink).some((u) => u.startsWith(gallery.photos[0].link)), "the photo's link was requested");
    await ap.close();
  } finally {
    await browser.close();
    server.close();
  }
  log("browser check passed");
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
