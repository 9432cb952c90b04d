#!/usr/bin/env node
// Browser check of the photo album: a new site from template 1001 whose main
// item holds the album (made by the same operations as the album's settings
// window) is published into a folder with the built-in web player; the album
// movie reports what it shows through trelvoModuleReport(json), which the
// check compares with gallery.xml while it moves through the photos by mouse
// and keyboard and opens a photo's link. A photo named 6" pizza #1.jpg and
// the site's logo named café "menu" #1.jpg load only when the movies encode
// their addresses. The album is then played at the smallest, default and
// largest size its window allows; the movies' reports show it laid out in
// the page area, not cut, each control inside, and at the smallest size a
// click on an arrow moves on.
//
//   node check_album.cjs --app <application folder> --album-tool <trelvo_album_site> --out <artifacts folder>
"use strict";

const {
  assert, path, log, readDocument, readGallery, runTool, player, waitModuleReport, moduleReportCount, clickBox,
  openModuleItem, moduleSizes, setModuleSize, reopenModuleItem, waitModuleLayout, checkModuleLayout, runModuleCheck,
} = require("./browser_common.cjs");

const CONTROLS = ["photo", "caption", "counter", "prev", "next", "thumb0"];

runModuleCheck("album", async ({ opt, out, root, base, context, opened }) => {
  const albumSite = path.join(root, "album");
  runTool(opt["album-tool"], [path.resolve(opt.app), path.join(path.resolve(opt.app), "templates", "pro", "1001", "original"),
                              path.join(root, "album-work"), albumSite]);
  const gallery = readGallery(path.join(albumSite, "zqcontent", "zqprogallery", "gallery.xml"));
  assert.deepEqual(gallery.photos.map((p) => p.src), ["seascape.jpg", "lighthouse.jpg", "seascape001.jpg", '6" pizza #1.jpg']);
  const docA = readDocument(path.join(albumSite, "index.xml"));
  const holders = docA.mainItems.concat(docA.subItems).filter((m) => m.src === "zqcontent/zqprogallery/gallery.swf");
  assert.equal(holders.length, 1, "one item holds the album");
  log("opening the site with the photo album");
  const { page: ap, report: siteReport } = await openModuleItem(context, `${base}/album/index.html`, holders[0].id,
                                                                 "zqcontent/zqprogallery/gallery.swf");
  const logo = siteReport.images.find((i) => i.id === 1);
  assert.deepEqual([logo.src, logo.state], ['zqcontent/café "menu" #1.jpg', "loaded"], "the logo with a name to encode");
  let m = 0;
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
  const firstReady = album;
  assert.deepEqual(album.thumbs.map((t) => t.src), gallery.photos.map((p) => p.src), "a thumbnail of each photo");
  await player(ap).screenshot({ path: path.join(out, "album-first.png") });

  // The mouse: the next arrow, then a thumbnail.
  m = await moduleReportCount(ap);
  await clickBox(ap, album.next);
  album = await waitModuleReport(ap, m, "show");
  checkShownPhoto(album, 1);
  m = await moduleReportCount(ap);
  await clickBox(ap, album.thumbs[2].area);
  album = await waitModuleReport(ap, m, "show");
  checkShownPhoto(album, 2);
  // The keyboard: Home, then the right arrow after the last wraps round to the first.
  for (const [key, index] of [["Home", 0], ["ArrowRight", 1], ["ArrowLeft", 0], ["End", 3], ["ArrowRight", 0]]) {
    m = await moduleReportCount(ap);
    await ap.keyboard.press(key);
    album = await waitModuleReport(ap, m, "show");
    checkShownPhoto(album, index);
  }
  await player(ap).screenshot({ path: path.join(out, "album-shown.png") });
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

  // The sizes the album window allows: the one written above is the default.
  const sizes = moduleSizes(albumSite);
  assert.deepEqual([gallery.width, gallery.height], [sizes.default.width, sizes.default.height]);
  checkModuleLayout(await waitModuleLayout(ap, 0), firstReady, sizes.default, CONTROLS);
  const galleryFile = path.join(albumSite, "zqcontent", "zqprogallery", "gallery.xml");
  for (const name of ["smallest", "largest"]) {
    setModuleSize(galleryFile, "gallery", sizes[name]);
    const { ready, site } = await reopenModuleItem(ap, holders[0].id);
    checkShownPhoto(ready, 0);
    checkModuleLayout(site, ready, sizes[name], CONTROLS);
    await player(ap).screenshot({ path: path.join(out, `album-${name}.png`) });
    if (name !== "smallest") continue;
    m = await moduleReportCount(ap);
    await clickBox(ap, ready.next);
    checkShownPhoto(await waitModuleReport(ap, m, "show"), 1);
  }
  await ap.close();
});
