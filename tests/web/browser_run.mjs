// Drives the web page in a real browser for the tests: Debian's Chromium
// over the DevTools protocol or its Firefox over WebDriver BiDi, through
// puppeteer-core, or WebKitGTK's MiniBrowser through WebKitWebDriver (the
// WebDriver client beside this file), headless or on a display of its own.
//
//   node browser_run.mjs PUPPETEER_DIR chromium|firefox BROWSER_PROGRAM PAGE_FILE
//   node browser_run.mjs PUPPETEER_DIR webkit MINIBROWSER PAGE_FILE WEBKITWEBDRIVER XVFB
//
// It reads one command a line (JSON) on standard input and answers each
// with one line (JSON) on standard output, {"error": "..."} when it fails:
//
//   {"open": "file"|"served", "wrap": SCRIPT, "touch": [WIDTH, HEIGHT]}  the
//        page, from disk or from a server of its own on 127.0.0.1, at 1280
//        by 800; Chromium only: SCRIPT runs in the page before the page's
//        own, to stand in for the browser's refusals, and "touch" is a
//        touch screen of that size (a phone's, a tablet's)
//   {"folder": [[NAME, BASE64], ...]}  Chromium: a folder of the origin's
//        private file system with those files, given to the page as the
//        folder a player picks
//   {"drop": PATH}  Chromium: the folder at PATH dragged onto the page
//   {"file": [NAME, BASE64]}  the file a player picks, through the page's
//        file input; {"file": [NAME, null, PATH]}: the file at PATH
//   {"run": [GAME, VALUE]}  the game chosen, the value typed, Run pressed
//   {"wait": [ROW, TEXT]}  until the screen's row (from 1) starts with TEXT
//        or the run has ended; answers the screen and whether the page's
//        keys for the program show
//   {"press": KEY}  a key, as puppeteer names it ("y", "Enter", "Control+c")
//   {"tap": KEY}  Chromium: the page's key for the program ("y", "n",
//        "break") tapped on the touch screen
//   {"finish": true}  until the run has ended; answers the screen, the
//        status, the lines of the result, which of them are in view, and
//        the bells
//   {"layout": true}  the page's width and the screen's rows' extent
//   {"read": NAME}  the download the page offers, as the player saves it
//        by its link (its name, the link's words and whether it is in
//        view), or else the file of the origin's private file system
//        (null for none), in base64
//   {"timed": [GAME, VALUE]}  a run to its prompt, then y: the time from
//        the key to the run's end, in milliseconds, by the page's clock
//   {"value": EXPRESSION}  what the expression gives in the page, as a number
//   {"text": ID}  the words of the page's element of that id, null when
//        it is hidden
//   {"close": true}  closes the page, as a player closes the tab
//   {"requests": true}  Chromium and Firefox: every request the page made,
//        but its own load
//
// A screen is {"rows": [...], "row": R, "column": C}, rows without their
// trailing blanks, the cursor from 1.
import { createRequire } from 'module';
import fs from 'fs';
import http from 'http';
import os from 'os';
import path from 'path';
import readline from 'readline';

import { WebDriverSession } from './webdriver.mjs';

const [puppeteerDir, browserName, browserProgram, pageFile, ...tools] = process.argv.slice(2);
const patience = 60000;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));
const downloads = path.join(scratch, 'Downloads');

// The page's write to a real folder would ask the player to allow it;
// this profile answers Allow, as a player clicks it, for pages from disk.
function chromiumProfile() {
  const profile = path.join(scratch, 'profile');
  fs.mkdirSync(path.join(profile, 'Default'), { recursive: true });
  const preferences = { profile: { content_settings: { exceptions: {
    file_system_write_guard: { 'file:///*,*': { setting: 1 } } } } } };
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify(preferences));
  return profile;
}

// The browser, behind the few calls the commands make of it.
class Puppeteer {
  static async start() {
    const require = createRequire(path.join(puppeteerDir, 'package.json'));
    const puppeteer = require('puppeteer-core');
    const chromium = browserName === 'chromium';
    const asRoot = process.getuid && process.getuid() === 0;
    const browser = await puppeteer.launch({
      browser: chromium ? 'chrome' : 'firefox',
      executablePath: browserProgram,
      headless: true,
      defaultViewport: { width: 1280, height: 800 },
      userDataDir: chromium ? chromiumProfile() : undefined,
      args: chromium
        ? ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', ...(asRoot ? ['--no-sandbox'] : [])]
        : [],
      extraPrefsFirefox: {
        'browser.download.dir': downloads, 'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true, 'browser.download.always_ask_before_handling_new_types': false,
      },
    });
    return new Puppeteer(browser, chromium);
  }

  constructor(browser, chromium) {
    this.browser = browser;
    this.chromium = chromium;
    this.page = null;
    this.requests = [];
    this.downloads = true;
  }

  async goto(url, { wrap, touch }) {
    if (this.page) await this.page.close().catch(() => {});
    const page = this.page = await this.browser.newPage();
    this.requests = [];
    page.on('request', (request) => {
      if (request.url() !== url) this.requests.push(request.url());
    });
    if (touch) {
      const [width, height] = touch;
      await page.setViewport({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    }
    if (wrap) await page.evaluateOnNewDocument(wrap);
    if (this.chromium) {
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      this.session = session;
    }
    await page.goto(url);
  }

  evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
  expression(text) { return this.page.evaluate(text); }
  click(selector) { return this.page.click(selector); }
  tap(selector) { return this.page.tap(selector); }
  async upload(selector, file) { await (await this.page.$(selector)).uploadFile(file); }
  async press(key) {
    const keys = key.split('+');
    for (const k of keys.slice(0, -1)) await this.page.keyboard.down(k);
    await this.page.keyboard.press(keys[keys.length - 1]);
    for (const k of keys.slice(0, -1).reverse()) await this.page.keyboard.up(k);
  }
  // A folder dragged from the desktop and dropped in the page's middle.
  async drop(folder) {
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await this.session.send('Input.dispatchDragEvent', { type, x: 400, y: 300, data });
    }
  }
  async close() {
    await this.page.close();
    this.page = null;
  }
  quit() { return this.browser.close(); }
}

class WebKit {
  static async start() {
    const [driver, xvfb] = tools;
    return new WebKit(await WebDriverSession.start({ driver, browser: browserProgram, xvfb, home: scratch, patience }));
  }
  constructor(session) {
    this.session = session;
    this.requests = null;
    this.downloads = false;
  }
  async goto(url, { wrap, touch }) {
    if (wrap || touch) throw new Error('WebKit takes no script before the page, nor a touch screen');
    await this.session.goto(url);
  }
  evaluate(fn, ...args) { return this.session.evaluate(fn, ...args); }
  expression(text) { return this.session.evaluate('() => (' + text + ')'); }
  click(selector) { return this.session.click(selector); }
  tap() { throw new Error('no touch screen in WebKit here'); }
  upload(selector, file) { return this.session.upload(selector, file); }
  press(key) { return this.session.press(key); }
  drop() { throw new Error('no drag of a folder in WebKit here'); }
  close() { return this.session.goto('about:blank'); }
  quit() { return this.session.quit(); }
}

const browser = browserName === 'webkit' ? await WebKit.start() : await Puppeteer.start();

let server = null;
async function serve() {
  if (server) return;
  server = http.createServer((request, response) => {
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(fs.readFileSync(pageFile));
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
}

const screenOf = () => browser.evaluate(() => {
  const rows = [...document.querySelectorAll('#screen div')];
  const row = rows.findIndex((div) => div.querySelector('.cursor'));
  const column = row < 0 ? -1 : rows[row].firstChild && rows[row].firstChild.nodeType === 3
    ? rows[row].firstChild.textContent.length : 0;
  return { rows: rows.map((div) => div.textContent.replace(/ +$/, '')), row: row + 1, column: column + 1,
    keys: !document.getElementById('keys').hidden };
});

const ended = () => browser.evaluate(() => window.page.status !== null && window.page.run === null);

async function until(ready, limit = patience) {
  const deadline = Date.now() + limit;
  while (Date.now() < deadline) {
    if (await ready()) return true;
    await new Promise((pause) => setTimeout(pause, 20));
  }
  return false;
}

// What the driver puts in the page when it opens it: whether an element
// lies wholly in the viewport as the page stands; every blob the page
// makes a link to, by its address, for a browser whose downloads the
// driver cannot read (WebKit here); and the bytes the page reads from
// files.
function addHelpers() {
  window.testBlobs = new Map();
  const link = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = link.call(URL, blob);
    window.testBlobs.set(url, blob);
    return url;
  };
  window.testBytesRead = 0;
  const read = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = async function () {
    window.testBytesRead += this.size;
    return read.call(this);
  };
  window.testInView = (element) => {
    if (!element || element.hidden || element.getClientRects().length === 0) return false;
    const box = element.getBoundingClientRect();
    return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;
  };
}

// The file the link saves, once the browser has put it in the downloads
// folder whole.
async function saved() {
  let name = null;
  await until(() => {
    const files = fs.existsSync(downloads) ? fs.readdirSync(downloads) : [];
    name = files.find((f) => !/\.(crdownload|part)$/.test(f)) || null;
    return name !== null && !files.some((f) => /\.(crdownload|part)$/.test(f));
  }, 20000);
  return name;
}

const bytesOf = (file) => fs.readFileSync(file).toString('base64');

const commands = {
  open: async (how, command) => {
    let url = 'file://' + path.resolve(pageFile);
    if (how === 'served') {
      await serve();
      url = `http://127.0.0.1:${server.address().port}/`;
    }
    await browser.goto(url, { wrap: command.wrap, touch: command.touch });
    await browser.evaluate(addHelpers);
    return {};
  },
  folder: async (files) => {
    await browser.evaluate(async (files) => {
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
  drop: async (folder) => {
    await browser.drop(folder);
    const name = path.basename(folder);
    const taken = await until(() => browser.evaluate((name) => !!window.page.source && window.page.source.name === name, name));
    return taken ? {} : { error: 'the page did not take the dropped folder' };
  },
  file: async ([name, data, from]) => {
    let file = from;
    if (!file) {
      file = path.join(scratch, 'picked', name);
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, Buffer.from(data, 'base64'));
    }
    await browser.upload('#file', file);
    const taken = await until(() => browser.evaluate((name) => !!window.page.source && window.page.source.name === name, name));
    return taken ? {} : { error: 'the page did not take the file' };
  },
  run: async ([game, value]) => {
    await browser.click(`input[name=game][value=${game}]`);
    // The value typed, as the field gives it.
    await browser.evaluate((value) => {
      const field = document.getElementById('value');
      field.value = value;
      field.dispatchEvent(new Event('input'));
    }, value);
    await browser.evaluate(() => { window.page.status = null; });
    await browser.click('#run');
    return {};
  },
  wait: async ([row, text]) => {
    await until(async () => (await screenOf()).rows[row - 1].startsWith(text) || (await ended()));
    return screenOf();
  },
  press: async (key) => {
    await browser.press(key);
    return {};
  },
  tap: async (key) => {
    await browser.tap('#key-' + key);
    return {};
  },
  finish: async () => {
    if (!(await until(ended))) return { error: 'the run did not end' };
    const screen = await screenOf();
    const words = await browser.evaluate(() => {
      const visible = window.testInView;
      const text = (id) => document.getElementById(id).textContent;
      return {
        status: window.page.status,
        report: text('report'),
        words: text('status'),
        outcome: text('outcome'),
        inView: visible(document.getElementById('outcome')) && visible(document.getElementById('status')),
        bells: window.page.bells,
      };
    });
    return { ...screen, ...words };
  },
  layout: () => browser.evaluate(() => {
    const range = document.createRange();
    let left = Infinity;
    let right = -Infinity;
    for (const row of document.querySelectorAll('#screen div')) {
      range.selectNodeContents(row);
      const box = range.getBoundingClientRect();
      left = Math.min(left, box.left);
      right = Math.max(right, box.right);
    }
    return { pageWidth: document.documentElement.scrollWidth, viewWidth: innerWidth, left, right,
      scrollX: scrollX };
  }),
  read: async (name) => {
    const link = await browser.evaluate(() => {
      const a = document.querySelector('#download a');
      return a && { name: a.download, words: document.getElementById('download').textContent,
        inView: window.testInView(a) };
    });
    if (link && browser.downloads) {
      fs.rmSync(downloads, { recursive: true, force: true });
      fs.mkdirSync(downloads);
      await browser.click('#download a');
      const file = await saved();
      return { ...link, saved: file, data: file && bytesOf(path.join(downloads, file)) };
    }
    if (link) {
      const data = await browser.evaluate(async () => {
        const blob = window.testBlobs.get(document.querySelector('#download a').href);
        let text = '';
        for (const b of new Uint8Array(await blob.arrayBuffer())) text += String.fromCharCode(b);
        return btoa(text);
      });
      return { ...link, saved: link.name, data };
    }
    if (typeof name === 'string' && name.startsWith('/')) return { data: fs.existsSync(name) ? bytesOf(name) : null };
    return browser.evaluate(async (name) => {
      if (!navigator.storage || !navigator.storage.getDirectory || location.protocol !== 'http:') return { data: null };
      try {
        const folder = await navigator.storage.getDirectory();
        const file = await (await folder.getFileHandle(name)).getFile();
        let text = '';
        for (const b of new Uint8Array(await file.arrayBuffer())) text += String.fromCharCode(b);
        return { data: btoa(text) };
      } catch (error) {
        return { data: null };
      }
    }, name);
  },
  timed: async ([game, value]) => {
    await commands.run([game, value]);
    await until(async () => (await screenOf()).rows[16].includes('(Y/N)?'));
    const ms = await browser.evaluate(async () => {
      const start = performance.now();
      window.page.run.keys.press('y');
      await window.page.finished;
      return performance.now() - start;
    });
    return { ms };
  },
  value: async (expression) => ({ value: await browser.expression(expression) }),
  text: async (id) => ({ text: await browser.evaluate((id) => {
    const element = document.getElementById(id);
    return element.hidden ? null : element.textContent;
  }, id) }),
  close: async () => {
    await browser.close();
    return {};
  },
  requests: async () => ({ requests: browser.requests }),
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
await browser.quit();
if (server) server.close();
fs.rmSync(scratch, { recursive: true, force: true });
