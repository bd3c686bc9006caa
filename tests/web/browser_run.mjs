// Drives the web page in a real browser for the tests, through
// puppeteer-core: Debian's Chromium over the DevTools protocol, or its
// Firefox over WebDriver BiDi, headless either way.
//
//   node browser_run.mjs PUPPETEER_DIR chromium|firefox BROWSER_PROGRAM PAGE_FILE
//
// It reads one command a line (JSON) on standard input and answers each
// with one line (JSON) on standard output, {"error": "..."} when it fails:
//
//   {"open": "file"|"served", "wrap": SCRIPT}  the page, from disk or from
//        a server of its own on 127.0.0.1; SCRIPT runs in the page before
//        the page's own, to stand in for the browser's refusals
//   {"folder": [[NAME, BASE64], ...]}  Chromium: a folder of the origin's
//        private file system with those files, given to the page as the
//        folder a player picks
//   {"file": [NAME, BASE64]}  the file a player picks, through the page's
//        file input
//   {"run": [GAME, VALUE]}  the game chosen, the value typed, Run pressed
//   {"wait": [ROW, TEXT]}  until the screen's row (from 1) starts with TEXT
//        or the run has ended; answers the screen
//   {"press": KEY}  a key, as puppeteer names it ("y", "Enter", "Control+c")
//   {"finish": true}  until the run has ended; answers the screen, the
//        status, the report line, the words under the screen and the bells
//   {"read": NAME}  the download the page offers, or else the file of the
//        origin's private file system (null for none), in base64
//   {"timed": [GAME, VALUE]}  a run to its prompt, then y: the time from
//        the key to the run's end, in milliseconds, by the page's clock
//   {"value": EXPRESSION}  what the expression gives in the page, as a number
//   {"close": true}  closes the page, as a player closes the tab
//   {"requests": true}  every request the page made, but its own load
//
// A screen is {"rows": [...], "row": R, "column": C}, rows without their
// trailing blanks, the cursor from 1.
import { createRequire } from 'module';
import fs from 'fs';
import http from 'http';
import os from 'os';
import path from 'path';
import readline from 'readline';

const [puppeteerDir, browserName, browserProgram, pageFile] = process.argv.slice(2);
const require = createRequire(path.join(puppeteerDir, 'package.json'));
const puppeteer = require('puppeteer-core');
const patience = 60000;

const chromium = browserName === 'chromium';
const asRoot = process.getuid && process.getuid() === 0;
const browser = await puppeteer.launch({
  browser: chromium ? 'chrome' : 'firefox',
  executablePath: browserProgram,
  headless: true,
  args: chromium
    ? ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
       '--disable-sync', ...(asRoot ? ['--no-sandbox'] : [])]
    : [],
});

let page = null;
let pageUrl = '';
let requests = [];
let server = null;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));

async function serve() {
  if (server) return;
  server = http.createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(pageFile));
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
}

async function open(how, wrap) {
  if (page) await page.close().catch(() => {});
  page = await browser.newPage();
  requests = [];
  page.on('request', (request) => {
    if (request.url() !== pageUrl) requests.push(request.url());
  });
  if (wrap) await page.evaluateOnNewDocument(wrap);
  if (how === 'served') {
    await serve();
    pageUrl = `http://127.0.0.1:${server.address().port}/`;
  } else {
    pageUrl = 'file://' + path.resolve(pageFile);
  }
  await page.goto(pageUrl);
  return {};
}

const screenOf = () => page.evaluate(() => {
  const rows = [...document.querySelectorAll('#screen div')];
  const row = rows.findIndex((div) => div.querySelector('.cursor'));
  const column = row < 0 ? -1 : rows[row].firstChild && rows[row].firstChild.nodeType === 3
    ? rows[row].firstChild.textContent.length : 0;
  return { rows: rows.map((div) => div.textContent.replace(/ +$/, '')), row: row + 1, column: column + 1 };
});

const ended = () => page.evaluate(() => window.page.status !== null && window.page.run === null);

async function until(ready) {
  const deadline = Date.now() + patience;
  while (Date.now() < deadline) {
    if (await ready()) return true;
    await new Promise((pause) => setTimeout(pause, 20));
  }
  return false;
}

const commands = {
  open: (how, command) => open(how, command.wrap),
  folder: async (files) => {
    await page.evaluate(async (files) => {
      const folder = await navigator.storage.getDirectory();
      for await (const name of folder.keys()) await folder.removeEntry(name, { recursive: true });
      for (const [name, data] of files) {
        const file = await folder.getFileHandle(name, { create: true });
        const stream = await file.createWritable();
        await stream.write(Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
        await stream.close();
      }
      window.page.useFolder(folder);
    }, files);
    return {};
  },
  file: async ([name, data]) => {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
    const input = await page.$('#file');
    await input.uploadFile(file);
    await page.waitForFunction(() => window.page.folder !== null, { timeout: patience });
    return {};
  },
  run: async ([game, value]) => {
    await page.click(`input[name=game][value=${game}]`);
    await page.evaluate(() => { document.getElementById('value').value = ''; });
    if (value !== '') await page.type('#value', value);
    await page.evaluate(() => { window.page.status = null; });
    await page.click('#run');
    return {};
  },
  wait: async ([row, text]) => {
    await until(async () => (await screenOf()).rows[row - 1].startsWith(text) || (await ended()));
    return screenOf();
  },
  press: async (key) => {
    const keys = key.split('+');
    for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
    await page.keyboard.press(keys[keys.length - 1]);
    for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
    return {};
  },
  finish: async () => {
    if (!(await until(ended))) return { error: 'the run did not end' };
    const screen = await screenOf();
    const words = await page.evaluate(() => ({
      status: window.page.status,
      report: document.getElementById('report').textContent,
      words: document.getElementById('status').textContent,
      bells: window.page.bells,
    }));
    return { ...screen, ...words };
  },
  read: async (name) => page.evaluate(async (name) => {
    const bytes = (buffer) => {
      let text = '';
      for (const b of new Uint8Array(buffer)) text += String.fromCharCode(b);
      return btoa(text);
    };
    if (window.page.download) return { data: bytes(await window.page.download.arrayBuffer()) };
    if (!navigator.storage || !navigator.storage.getDirectory || location.protocol !== 'http:') return { data: null };
    try {
      const folder = await navigator.storage.getDirectory();
      const file = await (await folder.getFileHandle(name)).getFile();
      return { data: bytes(await file.arrayBuffer()) };
    } catch (error) {
      return { data: null };
    }
  }, name),
  timed: async ([game, value]) => {
    await commands.run([game, value]);
    await until(async () => (await screenOf()).rows[16].includes('(Y/N)?'));
    const ms = await page.evaluate(async () => {
      const start = performance.now();
      window.page.run.press('y');
      await window.page.finished;
      return performance.now() - start;
    });
    return { ms };
  },
  value: async (expression) => ({ value: await page.evaluate(expression) }),
  close: async () => {
    await page.close();
    page = null;
    return {};
  },
  requests: async () => ({ requests }),
};

const lines = readline.createInterface({ input: process.stdin });
for await (const line of lines) {
  let answer;
  try {
    const command = JSON.parse(line);
    const name = Object.keys(command)[0];
    answer = await commands[name](command[name], command);
  } catch (error) {
    answer = { error: String(error && error.stack || error) };
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
}
await browser.close();
if (server) server.close();
fs.rmSync(scratch, { recursive: true, force: true });
