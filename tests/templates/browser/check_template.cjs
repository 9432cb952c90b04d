#!/usr/bin/env node
// Browser check of template 1001: the published page of its "original" site
// (written by the program's own page writer) is served over loopback and
// played by the bundled web player in headless Chromium. The movie reports
// what it shows through the page function trelvoReport(json); the check
// compares that with index.xml, clicks a main item and a link item, and runs
// a second time with a changed document. Last, a new site made from the
// template is published into a folder by the program's publish (with the
// built-in web player on), and that folder, served as it is, plays through
// the player copied into it.
//
//   node check_template.cjs --app <application folder> --page-tool <trelvo_site_page>
//                           --publish-tool <trelvo_publish_site> --out <artifacts folder>
"use strict";

const {
  assert, fs, path, childProcess, args, log, readDocument, prepareSite, serve, startBrowser, openSite, lastReport,
  settledReport, waitReport, clickStage, clickItem, visible, checkShown, checkPage,
} = require("./browser_common.cjs");

async function main() {
  const opt = args(["app", "page-tool", "publish-tool", "out"]);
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
  const { browser, context, opened } = await startBrowser();
  try {
    // ---- first run: the template's own document
    const doc1 = readDocument(path.join(site1, "index.xml"));
    log("opening the original site");
    const page = await openSite(context, `${base}/first/original/index.html`);
    let report = await settledReport(page);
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
    report = await settledReport(page2);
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
      report = await settledReport(p);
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
    report = await settledReport(pp);
    log(`published ready: "${report.title}", menu ${report.menu.map((m) => m.caption).join(" | ")}`);
    checkShown(report, docP);
    checkPage(report, docP, visible(docP.mainItems).find((m) => m.type === "content").id, 0);
    context.off("request", onRequest);
    assert.ok(playerFiles.some((u) => u.endsWith("/published/ruffle/ruffle.js")), "the player script was loaded");
    for (const u of playerFiles)
      assert.ok(u.startsWith(`${base}/published/ruffle/`), `player file from the published folder: ${u}`);
    await pp.locator("ruffle-object, ruffle-embed, ruffle-player").first().screenshot({ path: path.join(out, "template-1001-published.png") });
    await pp.close();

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
