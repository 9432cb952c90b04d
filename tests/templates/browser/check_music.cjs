#!/usr/bin/env node
// Browser check of the music player: a new site from template 1001 whose main
// item holds the music player (made by the same operations as its settings
// window, starting by itself) is published into a folder with the built-in
// web player; the music movie reports what it plays through
// trelvoModuleReport(json), which the check compares with music.xml while
// the song's position moves, and while it goes to the next song, pauses,
// plays on, plays a chosen row and runs on from the last song to the first.
// The songs are sine tones made with ffmpeg: two long MP3s, so that nothing
// ends while the check looks at them, and a short last one made as FLAC and
// converted to MP3 on import. Last the player is played at the smallest,
// default and largest size its window allows; the movies' reports show it
// laid out in the page area, not cut, each control inside, and at the
// smallest size a click on "next" plays the next song.
//
//   node check_music.cjs --app <application folder> --music-tool <trelvo_music_site> --out <artifacts folder>
"use strict";

const {
  assert, fs, path, childProcess, log, cdata, attrs, readDocument, runTool, player, waitModuleReport,
  moduleReportCount, clickBox, openModuleItem, moduleSizes, setModuleSize, reopenModuleItem, waitModuleLayout,
  checkModuleLayout, runModuleCheck,
} = require("./browser_common.cjs");

const CONTROLS = ["title", "composer", "time", "bar", "prev", "play", "next", "row0", "row1"];

// music.xml: size, autoplay ("no" waits, anything else plays) and the songs
// of every album in file order.
function readMusic(file) {
  const xml = fs.readFileSync(file, "utf8");
  const root = attrs(/<musicplayer\b([^>]*)>/.exec(xml)[1]);
  const auto = /<autoplay\b([^>]*)\/>/.exec(xml);
  const part = (song, name) => {
    const m = new RegExp(`<${name}>([\\s\\S]*?)</${name}>`).exec(song);
    return m ? cdata(m[1]) : "";
  };
  const songs = [...xml.matchAll(/<song\b[^>]*>([\s\S]*?)<\/song>/g)].map((m) => ({
    title: part(m[1], "title"), src: part(m[1], "src"), composer: part(m[1], "composer"),
  }));
  return { width: Number(root.width), height: Number(root.height), autoplay: !!auto && attrs(auto[1]).value !== "no", songs };
}

runModuleCheck("music", async ({ opt, out, root, base, context }) => {
  const songs = path.join(out, "songs");
  fs.mkdirSync(songs, { recursive: true });
  for (const [name, frequency, seconds, codec] of [["harbour.mp3", 330, 120, ["libmp3lame", "-b:a", "32k"]],
                                                     ["night.mp3", 550, 120, ["libmp3lame", "-b:a", "32k"]],
                                                     ["short.flac", 440, 4, ["flac"]]])
    childProcess.execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", `sine=frequency=${frequency}:duration=${seconds}`,
                                         "-ar", "44100", "-c:a", ...codec, path.join(songs, name)]);
  const site = path.join(root, "music");
  runTool(opt["music-tool"], [path.resolve(opt.app), path.join(path.resolve(opt.app), "templates", "pro", "1001", "original"),
                              path.join(root, "music-work"), site, songs]);
  const folder = path.join(site, "zqcontent", "zqpromusic");
  const music = readMusic(path.join(folder, "music.xml"));
  assert.deepEqual(music.songs.map((s) => s.src), ["harbour.mp3", "night.mp3", "harbour001.mp3", "short.mp3"]);
  for (const s of music.songs) assert.ok(fs.existsSync(path.join(folder, "data", s.src)), `data/${s.src} published`);
  assert.equal(music.autoplay, true);
  const doc = readDocument(path.join(site, "index.xml"));
  const holders = doc.mainItems.concat(doc.subItems).filter((m) => m.src === "zqcontent/zqpromusic/music.swf");
  assert.equal(holders.length, 1, "one item holds the music player");

  log("opening the site with the music player");
  const { page } = await openModuleItem(context, `${base}/music/index.html`, holders[0].id, "zqcontent/zqpromusic/music.swf");
  let r = await waitModuleReport(page, 0, "ready");
  assert.equal(r.module, "music");
  assert.equal(r.width, music.width);
  assert.equal(r.height, music.height);
  assert.equal(r.autoplay, true);
  assert.deepEqual(r.songs, music.songs, "the player lists the songs of music.xml");
  assert.deepEqual(r.rows.map((row) => row.title), music.songs.map((s, i) => `${i + 1}. ${s.title}`), "a row per song");
  const firstReady = r;

  // The song is playing and its position moves. Returns the last report.
  const checkPlaying = async (index, from) => {
    const song = music.songs[index];
    // A position report of the song before may still come after `from`
    // (it was on its way when the click changed songs): wait for this song's.
    await page.waitForFunction(
      ([n, i]) => window.trelvoModuleReports.slice(n).some((x) => x.event === "position" && x.song.index === i),
      [from, index],
      { timeout: 20000 }
    );
    let last = await page.evaluate(
      ([n, i]) => window.trelvoModuleReports.slice(n).filter((x) => x.event === "position" && x.song.index === i).pop(),
      [from, index]
    );
    let m;
    assert.equal(last.song.index, index);
    assert.equal(last.song.src, song.src);
    assert.equal(last.song.shownTitle, song.title, "the title is shown as it stands");
    assert.equal(last.song.shownComposer, song.composer);
    assert.equal(last.song.state, "loaded", `${song.src} loaded`);
    assert.ok(last.song.length > 3000, `${song.src} has its length (${last.song.length} ms)`);
    assert.equal(last.playing, true);
    for (let i = 0; i < 2; i++) {
      m = await moduleReportCount(page);
      const next = await waitModuleReport(page, m, "position");
      assert.equal(next.song.index, index);
      assert.ok(next.song.position > last.song.position, `the position moves: ${last.song.position} -> ${next.song.position}`);
      last = next;
    }
    log(`song ${index} (${song.src}) plays: ${last.song.position} of ${last.song.length} ms`);
    return last;
  };

  // Autoplay: the first song starts by itself.
  r = await waitModuleReport(page, 0, "play");
  assert.equal(r.song.index, 0);
  r = await checkPlaying(0, 0);
  await player(page).screenshot({ path: path.join(out, "music-playing.png") });

  // Next: the second song from its start.
  let m = await moduleReportCount(page);
  await clickBox(page, r.next);
  r = await waitModuleReport(page, m, "play");
  assert.equal(r.song.index, 1);
  assert.ok(r.song.position < 1000, `from its start (${r.song.position} ms)`);
  r = await checkPlaying(1, m);

  // Pause holds the position; play goes on from there.
  m = await moduleReportCount(page);
  await clickBox(page, r.play);
  const paused = await waitModuleReport(page, m, "pause");
  assert.equal(paused.playing, false);
  assert.ok(paused.song.position >= r.song.position, "paused where it was");
  m = await moduleReportCount(page);
  await page.keyboard.press("Space");
  r = await waitModuleReport(page, m, "play");
  assert.equal(r.song.index, 1);
  assert.ok(r.song.position >= paused.song.position - 50, `goes on from ${paused.song.position} (${r.song.position})`);
  r = await checkPlaying(1, m);

  // A row plays its song; the last one (a short one) runs on to the first.
  m = await moduleReportCount(page);
  await clickBox(page, r.rows[3].area);
  r = await waitModuleReport(page, m, "play");
  assert.equal(r.song.index, 3);
  assert.equal(r.song.src, music.songs[3].src);
  const done = await waitModuleReport(page, m, "complete");
  assert.equal(done.song.index, 3);
  assert.equal(done.song.position, done.song.length, "played to its end");
  await page.waitForFunction(
    (n) => window.trelvoModuleReports.slice(n).some((x) => x.event === "play" && x.song.index === 0),
    m,
    { timeout: 20000 }
  );
  const wrapped = await page.evaluate((n) => window.trelvoModuleReports.findIndex((x, i) => i >= n && x.event === "play" && x.song.index === 0), m);
  log("after the last song the first plays");
  await checkPlaying(0, wrapped);

  // The sizes the music player window allows: the one written above is the default.
  const sizes = moduleSizes(site);
  assert.deepEqual([music.width, music.height], [sizes.default.width, sizes.default.height]);
  checkModuleLayout(await waitModuleLayout(page, 0), firstReady, sizes.default, CONTROLS);
  const musicFile = path.join(folder, "music.xml");
  for (const name of ["smallest", "largest"]) {
    setModuleSize(musicFile, "musicplayer", sizes[name]);
    const { ready, site: siteReport } = await reopenModuleItem(page, holders[0].id);
    checkModuleLayout(siteReport, ready, sizes[name], CONTROLS);
    await player(page).screenshot({ path: path.join(out, `music-${name}.png`) });
    if (name !== "smallest") continue;
    m = await moduleReportCount(page);
    await clickBox(page, ready.next);
    await page.waitForFunction(
      (n) => window.trelvoModuleReports.slice(n).some((x) => (x.event === "play" || x.event === "song") && x.song.index === 1),
      m,
      { timeout: 20000 }
    );
  }
  await page.close();
});
