#!/usr/bin/env node
// Browser check of the contact form as a visitor fills it in, the pages
// served by PHP's built-in server whose mail() hands messages to a sendmail of
// the check's own. The form of the working folder sends nothing and says so,
// instead of pretending a message went out. The published form sends a
// visitor's message with an international address: the page sends the domain
// in its ASCII form, submit.php takes it and mails the owner.
//
//   node check_contact.cjs --app <application folder> --contact-tool <trelvo_contact_site> --out <artifacts folder>
"use strict";

const { assert, fs, path, childProcess, log, runTool, runModuleCheck } = require("./browser_common.cjs");
const net = require("node:net");

const NOTE = "This is a preview: nothing is sent from this page.";

async function fillForm(page, email) {
  await page.fill("#zqName", "Ann Visitor");
  await page.fill("#zqEmail", email);
  await page.fill("#zqSubject", "Hello");
  await page.fill("#zqMessage", "A line of the message");
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function startPhp(root, mails) {
  fs.mkdirSync(mails, { recursive: true });
  const sendmail = path.join(mails, "..", "sendmail");
  fs.writeFileSync(sendmail, `#!/bin/sh\nexec cat > "$(mktemp '${mails}/mail.XXXXXX')"\n`, { mode: 0o700 });
  const port = await freePort();
  const php = childProcess.spawn("/usr/bin/php", ["-n", "-d", `sendmail_path=${sendmail}`, "-d", "output_buffering=0",
                                                  "-S", `127.0.0.1:${port}`, "-t", root], { stdio: "ignore" });
  for (let i = 0; i < 500; ++i) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1", () => { socket.end(); resolve(true); });
      socket.on("error", () => resolve(false));
    });
    if (up) return { php, base: `http://127.0.0.1:${port}` };
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  php.kill();
  throw new Error("PHP's web server did not start");
}

runModuleCheck("contact", async ({ opt, root, context, out }) => {
  const working = path.join(root, "working", "zqcontent", "zqcontact");
  const published = path.join(root, "published", "zqcontent", "zqcontact");
  runTool(opt["contact-tool"], [path.resolve(opt.app), working, published]);
  const mails = path.join(out, "mails");
  const { php, base } = await startPhp(root, mails);
  try {
    log("the form of the working folder");
    const wp = await context.newPage();
    const formUrl = `${base}/working/zqcontent/zqcontact/index.htm`;
    await wp.goto(formUrl);
    assert.ok((await wp.textContent("#zqPreview")).startsWith(NOTE), "the page says that it is a preview");
    assert.ok(await wp.isVisible("#zqPreview"));
    await fillForm(wp, "ann@example.net");
    await wp.click("#zqSend");
    await wp.waitForFunction(() => document.getElementById("zqWarning").textContent !== "");
    assert.equal(wp.url(), formUrl, "nothing was posted");
    assert.ok((await wp.textContent("#zqWarning")).startsWith(NOTE), "sending says that nothing is sent");
    assert.ok(await wp.isVisible("#zqContactForm"), "the form stays with what was typed");
    assert.equal(await wp.inputValue("#zqMessage"), "A line of the message");
    assert.ok(!(await wp.textContent("body")).includes("Message Sent"), "the page never says a message was sent");
    assert.deepEqual(fs.readdirSync(mails), []);
    await wp.screenshot({ path: path.join(out, "working-form.png") });

    log("the published form");
    const pp = await context.newPage();
    await pp.goto(`${base}/published/zqcontent/zqcontact/index.htm`);
    assert.equal(await pp.isVisible("#zqPreview"), false, "the published page has no preview note");
    await fillForm(pp, "ann@b\u00fccher.de");
    const [answer] = await Promise.all([pp.waitForNavigation(), pp.click("#zqSend")]);
    assert.equal(answer.status(), 200);
    assert.equal(await pp.textContent("h1"), "Message Sent");
    await pp.screenshot({ path: path.join(out, "published-answer.png") });
    const sent = fs.readdirSync(mails).map((name) => fs.readFileSync(path.join(mails, name), "latin1"));
    assert.equal(sent.length, 1, "one mail");
    assert.match(sent[0], /^To: info@xn--bcher-kva\.de\r?$/m);
    assert.match(sent[0], /^Reply-To: ann@xn--bcher-kva\.de\r?$/m);
  } finally {
    php.kill();
  }
});
