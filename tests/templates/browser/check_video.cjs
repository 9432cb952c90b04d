#!/usr/bin/env node
// Browser check of the video player: a new site from template 1001 whose main
// item holds the video player (made by the same operations as its settings
// window, an MP4 converted on import) is published into a folder with the
// built-in web player; the video player movie reports what it shows through
// trelvoModuleReport(json), which the check compares with video.xml while the
// videos play - their time advancing - at their own size and, with
// actualsize "off", stretched to the screen. In between the player is
// played at the smallest, default and largest size its window allows; the
// movies' reports show it laid out in the page area, not cut, each control
// inside, and at the smallest size a click on a row plays that video.
//
//   node check_video.cjs --app <application folder> --video-tool <trelvo_video_site> --out <artifacts folder>
"use strict";

const {
  assert, fs, path, log, readDocument, runTool, player, waitModuleReport, moduleReportCount, clickBox,
  openModuleItem, cdata, attrs, moduleSizes, setModuleSize, reopenModuleItem, waitModuleLayout, checkModuleLayout,
  runModuleCheck,
} = require("./browser_common.cjs");

const CONTROLS = ["screen", "play", "timeBar", "time", "row0", "row1"];

const MOVIE = "zqcontent/zqprovideo/video.swf";

function readVideoXml(file) {
  const xml = fs.readFileSync(file, "utf8");
  const root = attrs(/<videoplayer\b([^>]*)>/.exec(xml)[1]);
  const actual = /<actualsize\b([^>]*)\/>/.exec(xml);
  const videos = [];
  for (const m of xml.matchAll(/<video\b([^>]*)>([\s\S]*?)<\/video>/g)) {
    const a = attrs(m[1]);
    videos.push({ src: a.src, img: a.img, desc: cdata(m[2]) });
  }
  return { xml, width: Number(root.width), height: Number(root.height), actualsize: actual ? attrs(actual[1]).value : null, videos };
}

// Waits for a time report of the video at index whose time has passed `after`.
async function waitPlaying(page, index, after) {
  await page.waitForFunction(
    ([i, t]) => window.trelvoModuleReports.some((r) => r.event === "time" && r.shown && r.shown.index === i && r.shown.time > t),
    [index, after],
    { timeout: 30000 }
  );
  const reports = await page.evaluate(() => window.trelvoModuleReports);
  return reports.filter((r) => r.event === "time" && r.shown.index === index && r.shown.time > after).pop();
}

runModuleCheck("video", async ({ opt, out, root, base, context }) => {
  const site = path.join(root, "video");
  runTool(opt["video-tool"], [path.resolve(opt.app), path.join(path.resolve(opt.app), "templates", "pro", "1001", "original"),
                              path.join(root, "video-work"), site]);
  const xmlFile = path.join(site, "zqcontent", "zqprovideo", "video.xml");
  const file = readVideoXml(xmlFile);
  assert.deepEqual(file.videos.map((v) => v.src), ["harbour.flv", "red.flv"]);
  assert.equal(file.actualsize, "on");
  assert.equal(fs.readFileSync(path.join(site, "zqcontent", "zqprovideo", "harbour.flv")).subarray(0, 3).toString(), "FLV");
  const doc = readDocument(path.join(site, "index.xml"));
  const holders = doc.mainItems.concat(doc.subItems).filter((m) => m.src === MOVIE);
  assert.equal(holders.length, 1, "one item holds the video player");

  log("opening the site with the video player");
  let { page } = await openModuleItem(context, `${base}/video/index.html`, holders[0].id, MOVIE);
  let r = await waitModuleReport(page, 0, "ready");
  assert.equal(r.module, "video");
  assert.equal(r.width, file.width);
  assert.equal(r.height, file.height);
  assert.equal(r.stretch, false, "actualsize on: the videos at their own size");
  assert.deepEqual(r.videos, file.videos, "the player lists the videos of video.xml");
  assert.deepEqual(r.rows.map((row) => row.text), file.videos.map((v) => v.desc), "each row shows its description");
  assert.equal(r.shown.index, 0);
  assert.equal(r.shown.src, "harbour.flv");
  const firstReady = r;

  // The converted video plays: its time advances, at its own size (640 x 360).
  const first = await waitPlaying(page, 0, 0.5);
  const later = await waitPlaying(page, 0, first.shown.time + 0.5);
  log(`harbour.flv at ${first.shown.time.toFixed(2)} s, then ${later.shown.time.toFixed(2)} s`);
  assert.equal(later.shown.state, "playing");
  assert.deepEqual([later.shown.videoWidth, later.shown.videoHeight], [640, 360], "converted to 640 x 360");
  assert.deepEqual([later.picture.w, later.picture.h], [640, 360], "shown at its own size");
  assert.ok(later.shown.duration > 7 && later.shown.duration < 9, `duration ${later.shown.duration}`);
  await player(page).screenshot({ path: path.join(out, "video-harbour.png") });

  // The second row plays red.flv; its thumbnail is shown in the list.
  assert.equal(r.rows[1].img, "red.flv.jpg");
  await page.waitForFunction(() => {
    const last = window.trelvoModuleReports[window.trelvoModuleReports.length - 1];
    return last.rows.length > 1 && last.rows[1].thumb === "loaded";
  }, null, { timeout: 15000 });
  let m = await moduleReportCount(page);
  r = await page.evaluate(() => window.trelvoModuleReports[window.trelvoModuleReports.length - 1]);
  await clickBox(page, r.rows[1].area);
  r = await waitModuleReport(page, m, "play");
  assert.equal(r.shown.index, 1);
  assert.equal(r.shown.src, "red.flv");
  const red = await waitPlaying(page, 1, 0.5);
  await waitPlaying(page, 1, red.shown.time + 0.5);
  assert.deepEqual([red.picture.w, red.picture.h], [320, 240], "red.flv at its own size");
  await player(page).screenshot({ path: path.join(out, "video-red.png") });

  // The sizes the video player window allows: the one written above is the default.
  const sizes = moduleSizes(site);
  assert.deepEqual([file.width, file.height], [sizes.default.width, sizes.default.height]);
  checkModuleLayout(await waitModuleLayout(page, 0), firstReady, sizes.default, CONTROLS);
  for (const name of ["smallest", "largest"]) {
    setModuleSize(xmlFile, "videoplayer", sizes[name]);
    const { ready, site: siteReport } = await reopenModuleItem(page, holders[0].id);
    checkModuleLayout(siteReport, ready, sizes[name], CONTROLS);
    if (name !== "smallest") continue;
    m = await moduleReportCount(page);
    await clickBox(page, ready.rows[1].area);
    r = await waitModuleReport(page, m, "play");
    assert.equal(r.shown.index, 1);
    await player(page).screenshot({ path: path.join(out, "video-smallest.png") });
  }
  await page.close();

  // actualsize "off": the same videos stretched to the screen, proportions kept.
  fs.writeFileSync(xmlFile, file.xml.replace('<actualsize value="on"/>', '<actualsize value="off"/>'));
  ({ page } = await openModuleItem(context, `${base}/video/index.html`, holders[0].id, MOVIE));
  r = await waitModuleReport(page, 0, "ready");
  assert.equal(r.stretch, true);
  const stretched = await waitPlaying(page, 0, 0.5);
  const screen = stretched.screenSize;
  const fitsWidth = Math.abs(stretched.picture.w - screen.w) <= 1 && stretched.picture.h <= screen.h + 1;
  const fitsHeight = Math.abs(stretched.picture.h - screen.h) <= 1 && stretched.picture.w <= screen.w + 1;
  assert.ok(fitsWidth || fitsHeight, `stretched ${JSON.stringify(stretched.picture)} in ${JSON.stringify(screen)}`);
  assert.ok(Math.abs(stretched.picture.w / stretched.picture.h - 640 / 360) < 0.02, "proportions kept");
  await player(page).screenshot({ path: path.join(out, "video-stretched.png") });
  await page.close();
});
