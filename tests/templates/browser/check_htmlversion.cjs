// The HTML version of a published site in a browser that runs no script (so
// no player): template 1001 is published into a folder, its host page must
// show the home page's text and menu, and every menu link must lead to a page
// of the site that shows its own heading and the menu again. A screenshot of
// a page at a phone's width (375 x 812) is kept in the artifacts. Where the
// player runs, it replaces the HTML version with the movie.
//
//   node check_htmlversion.cjs --app <application folder>
//        --publish-tool <trelvo_publish_site> --out <artifacts folder>
"use strict";

const { assert, fs, path, args, log, serve, runTool } = require("./browser_common.cjs");
const { chromium } = require("playwright-core");

async function main() {
  const opt = args(["app", "publish-tool", "out"]);
  const out = path.resolve(opt.out);
  fs.rmSync(out, { recursive: true, force: true });
  const root = path.join(out, "sites");
  fs.mkdirSync(root, { recursive: true });
  const app = path.resolve(opt.app);
  const published = path.join(root, "published");
  runTool(opt["publish-tool"], [
    app, path.join(app, "templates", "pro", "1001", "original"), path.join(root, "work"), published,
  ]);

  const server = await serve(root);
  const base = `http://127.0.0.1:${server.address().port}/published/`;
  const browser = await chromium.launch({
    executablePath: process.env.TRELVO_CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking"],
  });
  try {
    const context = await browser.newContext({ javaScriptEnabled: false, viewport: { width: 1000, height: 760 } });
    const outside = [];
    await context.route(/^(?!http:\/\/127\.0\.0\.1[:/])/, (route) => {
      outside.push(route.request().url());
      route.fulfill({ status: 200, contentType: "text/html", body: "<title>outside</title>elsewhere" });
    });
    const page = await context.newPage();
    const failed = [];
    page.on("response", (r) => {
      if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`);
    });

    // The host page without the player: the home page's version is shown.
    await page.goto(base + "index.html");
    const fallback = page.locator(".html-version");
    assert.ok(await fallback.isVisible(), "the host page shows the HTML version without the player");
    assert.equal(await fallback.locator("h1").innerText(), "Home");
    assert.match(await fallback.innerText(), /Welcome to Harbour Lights Studio/);
    const top = await fallback.evaluate((d) => d.getBoundingClientRect().top);
    assert.ok(top < 100, `the HTML version is at the top of the page, no empty plug-in box above it (${top})`);

    // Every menu link, from the host page and from every page reached.
    const local = (href) => href.startsWith(base) && href.endsWith(".html");
    const links = async () =>
      (await page.locator("nav a").evaluateAll((as) => as.map((a) => a.href))).filter(local);
    const toVisit = await links();
    assert.ok(toVisit.length >= 10, `the menu links every page (${toVisit.length})`);
    const seen = new Set();
    while (toVisit.length) {
      const href = toVisit.shift();
      if (seen.has(href)) continue;
      seen.add(href);
      const response = await page.goto(href);
      assert.equal(response.status(), 200, href);
      const caption = await page.locator("main h1").innerText();
      const current = await page.locator('nav a[aria-current="page"]').innerText();
      assert.equal(current, caption, `${href}: the menu marks the page shown`);
      for (const img of await page.locator("main img").all()) {
        assert.ok((await img.getAttribute("alt")).length > 0, `${href}: a picture has a text alternative`);
        assert.ok(await img.evaluate((i) => i.complete && i.naturalWidth > 0), `${href}: the picture loads`);
      }
      for (const next of await links()) if (!seen.has(next)) toVisit.push(next);
      log(`${href.slice(base.length)}: "${caption}"`);
    }
    assert.deepEqual(failed, [], "every page and picture loads");
    assert.deepEqual(outside, [], "nothing outside the site is loaded");

    // A phone's width: the page fits, nothing scrolls sideways.
    const phone = await browser.newContext({ javaScriptEnabled: false, viewport: { width: 375, height: 812 } });
    const small = await phone.newPage();
    await small.goto(base + "home.html");
    const width = await small.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 375, `the page fits 375 pixels (${width})`);
    await small.screenshot({ path: path.join(out, "html-version-375.png"), fullPage: true });

    // With scripts on, the player takes the embed's place inside the object,
    // and the HTML version after it is hidden: the movie is shown alone.
    const playing = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    const withPlayer = await playing.newPage();
    await withPlayer.goto(base + "index.html");
    await withPlayer.locator("ruffle-object, ruffle-embed, ruffle-player").first().waitFor({ timeout: 60000 });
    assert.ok(!(await withPlayer.locator(".html-version").isVisible()), "the movie is shown without the HTML version");
    log(`html version check passed: ${seen.size} pages`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
