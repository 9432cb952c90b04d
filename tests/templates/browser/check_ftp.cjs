#!/usr/bin/env node
// Browser check of "Publish To FTP": a new site from template 1001 with the
// contact form on and the image grids shown is put on an FTP server on
// 127.0.0.1 (the tests' pyftpdlib server, started here) by the same core calls
// as the command with the built-in uploader (trelvo_ftp_site). The whole tree
// is fetched back from the server with Python's ftplib, served over loopback
// as it came and played by the bundled web player in headless Chromium: the
// movie's report must show the site, its player must come from the fetched
// tree, and what went up must be the published output (player, publish-mode
// contact pages, no image grids, no owner's address in the document) while the
// working folder keeps the editor's pages.
//
//   node check_ftp.cjs --app <application folder> --ftp-tool <trelvo_ftp_site>
//                      --server <ftp_server.py> --out <artifacts folder>
"use strict";

const {
  assert, fs, path, childProcess, log, readDocument, runTool, player, openSite, settledReport, checkShown, checkPage,
  visible, runModuleCheck,
} = require("./browser_common.cjs");

const OWNER = "owner.check@example.com";
const USER = "trelvo";
const PASSWORD = "Check pass 7";

// Mirrors the server's root folder into dest (MLSD listings, binary RETR).
const FETCH = `
import ftplib, os, sys
host, port, user, password, dest = sys.argv[1:6]
ftp = ftplib.FTP()
ftp.connect(host, int(port), timeout=30)
ftp.login(user, password)
def fetch(remote, local):
    os.makedirs(local, exist_ok=True)
    for name, facts in ftp.mlsd(remote, ["type"]):
        if name in (".", ".."):
            continue
        r = remote.rstrip("/") + "/" + name
        if facts["type"] == "dir":
            fetch(r, os.path.join(local, name))
        elif facts["type"] == "file":
            with open(os.path.join(local, name), "wb") as f:
                ftp.retrbinary("RETR " + r, f.write)
fetch("/", dest)
ftp.quit()
`;

// The server on a free port, its root folder and its log file; resolves once
// it listens.
function startServer(script, root, logFile) {
  fs.mkdirSync(root, { recursive: true });
  const server = childProcess.spawn("/usr/bin/python3", [script, "--root", root], {
    env: { ...process.env, FTP_TEST_USER: USER, FTP_TEST_PASSWORD: PASSWORD },
    stdio: ["ignore", "pipe", fs.openSync(logFile, "w")],
  });
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => {
      server.kill("SIGKILL");
      reject(new Error("the FTP server did not start"));
    }, 20000);
    server.on("exit", (code) => reject(new Error(`the FTP server ended (${code})`)));
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const m = /PORT (\d+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({ server, port: Number(m[1]) });
      }
    });
  });
}

// The files below a folder, "/"-separated, sorted; links are reported.
function tree(folder) {
  const files = [];
  const links = [];
  const walk = (dir, rel) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const r = rel ? `${rel}/${entry.name}` : entry.name;
      if (entry.isSymbolicLink()) links.push(r);
      else if (entry.isDirectory()) walk(path.join(dir, entry.name), r);
      else files.push(r);
    }
  };
  walk(folder, "");
  return { files: files.sort(), links };
}

runModuleCheck("ftp", async ({ opt, out, root, base, context }) => {
  assert.ok(opt.server, "missing --server");
  const app = path.resolve(opt.app);
  const work = path.join(out, "work");
  const data = path.join(out, "data");
  const serverRoot = path.join(out, "server");
  const { server, port } = await startServer(path.resolve(opt.server), serverRoot, path.join(out, "ftp-server.log"));
  const fetched = path.join(root, "fetched");
  try {
    log(`FTP server on 127.0.0.1:${port}`);
    const variant = path.join(app, "templates", "pro", "1001", "original");
    runTool(opt["ftp-tool"], [app, variant, work, data, String(port), USER, PASSWORD]);
    childProcess.execFileSync("/usr/bin/python3", ["-c", FETCH, "127.0.0.1", String(port), USER, PASSWORD, fetched],
                              { stdio: "inherit" });
  } finally {
    server.kill("SIGTERM");
  }

  // What went up is the staged output, byte for byte, and nothing else.
  const staged = path.join(data, "upload");
  const stagedTree = tree(staged);
  const fetchedTree = tree(fetched);
  assert.deepEqual(stagedTree.links, [], "the staged folder has no links");
  assert.deepEqual(fetchedTree.files, stagedTree.files, "the server holds the staged site");
  for (const file of stagedTree.files)
    assert.ok(fs.readFileSync(path.join(fetched, file)).equals(fs.readFileSync(path.join(staged, file))), file);
  log(`fetched ${fetchedTree.files.length} files back`);

  // The published output: the player, the page that loads it, the document
  // without grids and without the owner's address, the form that mails.
  for (const name of fs.readdirSync(path.join(app, "ruffle")))
    assert.ok(fetchedTree.files.includes(`ruffle/${name}`), `ruffle/${name} uploaded`);
  const page = fs.readFileSync(path.join(fetched, "index.html"), "utf8");
  assert.match(page, /<script src="ruffle\/ruffle\.js"><\/script>/, "the page loads the player beside it");
  const xml = fs.readFileSync(path.join(fetched, "index.xml"), "utf8");
  assert.ok(!xml.includes("contactformsetting"), "the document carries no contact form settings");
  assert.ok(!xml.includes(OWNER) && !page.includes(OWNER), "no owner's address in the document or the page");
  const docF = readDocument(path.join(fetched, "index.xml"));
  assert.equal(docF.showhint, false, "the uploaded document shows no image grids");
  const form = fs.readFileSync(path.join(fetched, "zqcontent", "zqcontact", "index.htm"), "utf8");
  assert.match(form, /<form id="zqContactForm"[^>]*action="submit\.php"/, "the uploaded form posts to submit.php");
  assert.ok(fetchedTree.files.includes("zqcontent/zqcontact/submit.php"), "submit.php uploaded");

  // The working folder as the editor needs it.
  const workForm = fs.readFileSync(path.join(work, "zqcontent", "zqcontact", "index.htm"), "utf8");
  assert.match(workForm, /<form id="zqContactForm"[^>]*action=""/, "the working form is in working mode again");
  const workXml = fs.readFileSync(path.join(work, "index.xml"), "utf8");
  assert.ok(workXml.includes(OWNER), "the working document keeps the owner's address");
  assert.equal(readDocument(path.join(work, "index.xml")).showhint, true, "the working document keeps the grids");

  // The fetched tree plays, with every file of the player from it.
  const playerFiles = [];
  const onRequest = (r) => {
    if (/ruffle|\.wasm(\?|$)/.test(r.url())) playerFiles.push(r.url());
  };
  context.on("request", onRequest);
  log("opening the site fetched from the server");
  const pp = await openSite(context, `${base}/fetched/index.html`);
  const report = await settledReport(pp);
  log(`fetched site ready: "${report.title}", menu ${report.menu.map((m) => m.caption).join(" | ")}`);
  checkShown(report, docF);
  checkPage(report, docF, visible(docF.mainItems).find((m) => m.type === "content").id, 0);
  context.off("request", onRequest);
  assert.ok(playerFiles.some((u) => u.endsWith("/fetched/ruffle/ruffle.js")), "the player script was loaded");
  for (const u of playerFiles) assert.ok(u.startsWith(`${base}/fetched/ruffle/`), `player file from the server: ${u}`);
  await player(pp).screenshot({ path: path.join(out, "ftp-fetched.png") });
  await pp.close();
});
