// What the browser checks share: reading the site document and the module
// files, serving a folder over loopback, starting headless Chromium with the
// bundled web player's reports collected, and clicking the stage.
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

// The command line: "--name value" pairs; each of required must be given.
function args(required) {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) out[argv[i].replace(/^--/, "")] = argv[i + 1];
  for (const k of required) if (!out[k]) throw new Error(`missing --${k}`);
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
  ".css": "text/css",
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

// The movie's last report once no picture of the shown page is still
// loading: the movie reports again ("image") when one arrives, which on a busy
// machine may be after "ready".
async function settledReport(page) {
  await page.waitForFunction(() => window.trelvoReports.some((r) => r.event === "ready"), null, { timeout: 60000 });
  for (;;) {
    const reports = await page.evaluate(() => window.trelvoReports);
    const last = reports[reports.length - 1];
    const loading = last.page.imageState === "loading" || last.images.some((i) => i.state === "loading");
    if (!loading) return last;
    await page.waitForFunction((n) => window.trelvoReports.length > n, reports.length, { timeout: 30000 });
  }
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


// Headless Chromium with a context in which nothing leaves the machine (other
// addresses get a small page of ours and are listed in `opened`), and the
// movies' reports are collected in window.trelvoReports (the site movie) and
// window.trelvoModuleReports (module movies).
async function startBrowser() {
  const browser = await chromium.launch({
    executablePath: process.env.TRELVO_CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--autoplay-policy=no-user-gesture-required"],
  });
  const opened = [];
  const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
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
  return { browser, context, opened };
}

// Runs a site tool (a program that makes and publishes a site) with args.
function runTool(tool, args) {
  childProcess.execFileSync(tool, args, { stdio: "inherit" });
}

// The player element of a page, for screenshots.
const player = (page) => page.locator("ruffle-object, ruffle-embed, ruffle-player").first();

// Opens the published site, gives the player the focus and opens the menu
// item that holds a module; returns the page and the site movie's report.
async function openModuleItem(context, url, itemId, moviePath) {
  const page = await openSite(context, url);
  let report = await settledReport(page);
  // The first click on the player only gives it the focus.
  await clickStage(page, 450, 590);
  await page.waitForTimeout(300);
  const n = await page.evaluate(() => window.trelvoReports.length);
  await clickItem(page, report.menu.find((item) => item.id === itemId));
  report = await waitReport(page, n, "navigate");
  assert.equal(report.page.kind, "external");
  assert.equal(report.page.external, moviePath);
  return { page, report };
}

// ------------------------------------------------------------ module sizes

// The sizes a module window lets through for a site (its content movie area
// is the size of the site object "swf", which index.xml gives as the width
// and height of siteobject in the form of template 1001): the smallest (the
// size fields take any whole number; 0 counts as no size, so 1 x 1), the
// default (80 % of the area) and the largest (the area itself).
function moduleSizes(siteFolder) {
  const xml = fs.readFileSync(path.join(siteFolder, "index.xml"), "utf8");
  const area = attrs(/<siteobject\b([^>]*)>/.exec(xml)[1]);
  const w = Number(area.width);
  const h = Number(area.height);
  assert.ok(w > 0 && h > 0, "the content movie area");
  return {
    smallest: { width: 1, height: 1 },
    default: { width: Math.floor((w * 8) / 10), height: Math.floor((h * 8) / 10) },
    largest: { width: w, height: h },
  };
}

// Gives the root element of a module file another width and height.
function setModuleSize(file, root, size) {
  const xml = fs.readFileSync(file, "utf8");
  const tag = new RegExp(`<${root}\\b[^>]*>`).exec(xml)[0];
  assert.ok(/\swidth="/.test(tag) && /\sheight="/.test(tag), `${root} has a size: ${tag}`);
  const sized = tag.replace(/\swidth="[^"]*"/, ` width="${size.width}"`).replace(/\sheight="[^"]*"/, ` height="${size.height}"`);
  fs.writeFileSync(file, xml.replace(tag, sized));
}

// Opens the module's item again: the site movie loads the module anew and
// the module reads its file again. Returns the module's "ready" report and
// the site movie's report with the module laid out in the page area.
async function reopenModuleItem(page, itemId) {
  const report = await lastReport(page);
  const n = await page.evaluate(() => window.trelvoReports.length);
  const m = await moduleReportCount(page);
  await clickItem(page, report.menu.find((item) => item.id === itemId));
  const ready = await waitModuleReport(page, m, "ready");
  return { ready, site: await waitModuleLayout(page, n) };
}

// The site movie's first report after count that shows a module in its page area.
async function waitModuleLayout(page, count) {
  await page.waitForFunction(
    (n) => window.trelvoReports.slice(n).some((r) => r.page && r.page.module),
    count,
    { timeout: 15000 }
  );
  return page.evaluate((n) => window.trelvoReports.slice(n).filter((r) => r.page && r.page.module).pop(), count);
}

const inside = (box, frame, slack = 1) =>
  box.x >= frame.x - slack && box.y >= frame.y - slack &&
  box.x + box.w <= frame.x + frame.w + slack && box.y + box.h <= frame.y + frame.h + slack;

// What the two movies report about a module shown at a size of its file:
// the module tells the site movie the size it lays itself out at (that of
// the file, or its own minimum where the file asks for less); the site
// movie shows it at that size, smaller where the page area is too small,
// never larger, centred; the module is not cut, and every control it
// reports lies in the part of the stage where it can be seen and in the
// page area. Returns the scale.
function checkModuleLayout(site, module, size, controlNames) {
  const area = site.page.area;
  const shown = site.page.module;
  const label = `${module.module} at ${size.width} x ${size.height}`;
  assert.ok(shown, `${label}: the site movie shows a module`);
  assert.deepEqual([shown.width, shown.height], [module.width, module.height], `${label}: the size the module told`);
  if (size.width >= module.width && size.height >= module.height)
    assert.deepEqual([module.width, module.height], [size.width, size.height], `${label}: the size of its file`);
  else assert.ok(module.width >= size.width && module.height >= size.height, `${label}: raised to its minimum`);
  const scale = Math.min(1, area.w / module.width, area.h / module.height);
  assert.ok(Math.abs(shown.scale - scale) < 0.001, `${label}: scale ${shown.scale}, not ${scale}`);
  assert.ok(Math.abs(shown.w - module.width * scale) <= 1 && Math.abs(shown.h - module.height * scale) <= 1,
    `${label}: shown at ${shown.w} x ${shown.h}`);
  assert.ok(Math.abs(shown.x - (area.x + (area.w - shown.w) / 2)) <= 1 &&
            Math.abs(shown.y - (area.y + (area.h - shown.h) / 2)) <= 1, `${label}: centred in ${JSON.stringify(area)}`);
  for (const k of ["x", "y", "w", "h"]) {
    assert.ok(Math.abs(module.area[k] - shown[k]) <= 1, `${label}: its area ${JSON.stringify(module.area)} on the stage`);
    assert.ok(Math.abs(module.visible[k] - module.area[k]) <= 1,
      `${label}: cut to ${JSON.stringify(module.visible)} of ${JSON.stringify(module.area)}`);
  }
  const names = module.controls.map((c) => c.name);
  for (const name of controlNames) assert.ok(names.includes(name), `${label}: reports ${name} (${names})`);
  for (const c of module.controls) {
    assert.ok(c.w > 0 && c.h > 0, `${label}: ${c.name} has a size`);
    assert.ok(inside(c, module.visible), `${label}: ${c.name} ${JSON.stringify(c)} visible in ${JSON.stringify(module.visible)}`);
    assert.ok(inside(c, area), `${label}: ${c.name} ${JSON.stringify(c)} in the page area ${JSON.stringify(area)}`);
  }
  log(`${label}: shown at ${shown.w} x ${shown.h} (scale ${shown.scale}), ${module.controls.length} controls inside`);
  return scale;
}

// Runs the check of one module: a fresh output folder whose "sites" folder is
// served on loopback, a headless browser, then body with them; the browser and
// the server are closed whatever happens, and a failure ends the process with
// exit code 1. The command line gives --app, --<module>-tool and --out.
function runModuleCheck(module, body) {
  const main = async () => {
    const opt = args(["app", `${module}-tool`, "out"]);
    const out = path.resolve(opt.out);
    fs.rmSync(out, { recursive: true, force: true });
    const root = path.join(out, "sites");
    fs.mkdirSync(root, { recursive: true });
    const server = await serve(root);
    const base = `http://127.0.0.1:${server.address().port}`;
    const { browser, context, opened } = await startBrowser();
    try {
      await body({ opt, out, root, base, browser, context, opened });
    } finally {
      await browser.close();
      server.close();
    }
    log(`${module} check passed`);
  };
  main().catch((e) => {
    console.error(e);
    process.exit(1);
  });
}

module.exports = {
  assert, fs, path, childProcess,
  STAGE_W, STAGE_H, args, log, cdata, attrs, section, items, readDocument, readGallery, plain,
  copyTree, prepareSite, serve, startBrowser, runTool, player, openSite, lastReport, settledReport, waitReport,
  clickStage,
  waitModuleReport, moduleReportCount, clickBox, clickItem, visible, checkShown, checkPage, openModuleItem,
  moduleSizes, setModuleSize, reopenModuleItem, waitModuleLayout, checkModuleLayout, runModuleCheck,
};
