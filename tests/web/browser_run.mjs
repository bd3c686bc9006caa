// Drives the web page in a real browser for the tests: Debian's Chromium
// and Firefox through puppeteer-core (engines/puppeteer.mjs), or
// WebKitGTK's MiniBrowser through WebKitWebDriver (engines/webkit.mjs),
// headless or on a display of its own. What it reads of the page comes
// from the page's interface and its elements (page_view.mjs).
//
//   node browser_run.mjs PUPPETEER_DIR chromium|firefox BROWSER_PROGRAM PAGE_FILE [AXE_FILE]
//   node browser_run.mjs PUPPETEER_DIR webkit MINIBROWSER PAGE_FILE WEBKITWEBDRIVER XVFB
//
// It reads one command a line (JSON) on standard input and answers each
// with one line (JSON) on standard output, {"error": "..."} when it fails:
//
//   {"open": "file"|"served", "wrap": SCRIPT, "touch": [WIDTH, HEIGHT],
//    "dark": BOOL, "reducedMotion": BOOL}  the page, from disk or from a
//        server of its own on 127.0.0.1, at 1280 by 800; Chromium only:
//        SCRIPT runs in the page before the page's own, to stand in for
//        the browser's refusals, "touch" is a touch screen of that size (a
//        phone's, a tablet's), and the system's dark setting and its
//        setting for less motion
//   {"folder": [[NAME, BASE64], ...]}  Chromium: a folder of the origin's
//        private file system with those files, given to the page as the
//        folder a player picks
//   {"drop": PATH}  Chromium: the folder (or file) at PATH dragged onto
//        the page; "taken": false: the page need only answer it, taken or
//        refused
//   {"file": [NAME, BASE64]}  the file a player picks, through the page's
//        file input; {"file": [NAME, null, PATH]}: the file at PATH;
//        "pick": true with it: picked as a player does, the input clicked
//        and the browser's chooser answered ("byKey": KEY, the key pressed
//        on the focused input instead); "taken": false: the page need
//        only answer it, taken or refused
//   {"type": VALUE}  the value typed into its field
//   {"run": [GAME, VALUE]}  the game chosen, the value typed, Run pressed
//   {"wait": [ROW, TEXT]}  until the screen's row (from 1) starts with TEXT
//        or the run has ended; answers the screen
//   {"press": KEY}  a key, as puppeteer names it ("y", "Enter", "Control+c");
//        [KEY, ...]: keys in turn, as close together as the browser takes them
//   {"tabTo": [ID, KEY, MOST]}  KEY ("Tab" or "Shift+Tab") pressed until
//        the element of that id (a radio: game-VALUE) has the focus, at
//        most MOST times; answers how many times
//   {"click": SELECTOR}  the element clicked, as with the mouse
//   {"tap": KEY}  Chromium: the page's key for the program ("y", "n",
//        "break") tapped on the touch screen
//   {"finish": true}  until the run has ended; answers the screen, the
//        status, the lines of the result, which of them are in view, and
//        the bells
//   {"layout": true}  the page's width and the screen's rows' extent
//   {"boxes": [SELECTOR, ...]}  the boxes of the elements each finds
//   {"inView": [ID, ...]}  whether each lies wholly in the viewport, once
//        the page has scrolled it there (or two seconds have passed);
//        "now": true: as the page stands, at once
//   {"copy": true}  the copy of the screen's words, its size and whether
//        it shows
//   {"focused": true}  the element that has the focus
//   {"colors": true}  the computed colours of the page's text
//   {"axe": true}  Chromium and Firefox: axe-core's violations of impact
//        moderate or above, as [ID, IMPACT, WHERE]
//   {"read": NAME}  the download the page offers, as the player saves it
//        by its link (its name, the link's words and whether it is in
//        view; "byKey": KEY, saved by that key on the focused link;
//        "keep": PATH, Chromium and Firefox: the file saved kept at PATH,
//        its bytes not in the answer), or else the file of the origin's private file system
//        (null for none), or the file at NAME when it is a path, in base64
//   {"timed": [GAME, VALUE]}  a run to its prompt, then y: the time from
//        the key to the run's end, and its scan's, in milliseconds, by the
//        page's clock
//   {"value": EXPRESSION}  what the expression gives in the page, as a number
//   {"text": ID}  the words of the page's element of that id, null when
//        it is hidden
//   {"close": true}  closes the page, as a player closes the tab
//   {"requests": true}  Chromium and Firefox: every request the page made,
//        but its own load
//
// A screen is {"rows": [...], "row": R, "column": C, "keys": BOOL}, rows
// without their trailing blanks, the cursor from 1.
import fs from 'fs';
import os from 'os';
import path from 'path';
import readline from 'readline';

import { PuppeteerBrowser } from './engines/puppeteer.mjs';
import { WebKitBrowser } from './engines/webkit.mjs';
import { PageServer } from './served.mjs';
import * as view from './page_view.mjs';

const [puppeteerDir, browserName, browserProgram, pageFile, ...tools] = process.argv.slice(2);
const patience = 60000;
// How long a drop may go unanswered before it counts as lost.
const lostDropMs = 10000;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));
const downloads = path.join(scratch, 'Downloads');

const browser = browserName === 'webkit'
  ? await WebKitBrowser.start({ program: browserProgram, driver: tools[0], xvfb: tools[1], scratch, patience })
  : await PuppeteerBrowser.start({ puppeteerDir, name: browserName, program: browserProgram, scratch, downloads });
const axeFile = browserName === 'webkit' ? null : tools[0];
const server = new PageServer(pageFile);

async function until(ready, limit = patience) {
  const deadline = Date.now() + limit;
  while (Date.now() < deadline) {
    if (await ready()) return true;
    await new Promise((pause) => setTimeout(pause, 20));
  }
  return false;
}

// The runs the page had ended when the last Run was pressed: the run is
// over once it has ended more.
let endedBefore = 0;
const ended = () => browser.evaluate((before) => window.page.ended > before && !window.page.running, endedBefore);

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

// Until the page has stopped scrolling (its own scrolls into view may be
// smooth), as a player waits before clicking: a click while it moves
// lands elsewhere.
async function settle() {
  let last = null;
  await until(async () => {
    const at = await browser.evaluate(() => scrollX + ',' + scrollY);
    const still = at === last;
    last = at;
    if (!still) await new Promise((pause) => setTimeout(pause, 30));
    return still;
  }, 3000);
}

const bytesOf = (file) => fs.readFileSync(file).toString('base64');
const givenMore = (before) => browser.evaluate((before) => window.page.given > before, before);
const sourceIs = (name) => browser.evaluate((name) => !!window.page.source && window.page.source.name === name, name);

const commands = {
  open: async (how, command) => {
    const url = how === 'served' ? await server.url() : 'file://' + path.resolve(pageFile);
    await browser.goto(url, command);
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
  drop: async (folder, command) => {
    const given = await browser.evaluate(() => window.page.given);
    // A loaded Chromium now and then loses a drop it was sent, once the
    // page had taken the drag over it: the page never hears of it (its
    // answer otherwise comes within milliseconds). Such a drop is made
    // once more, as a player drops again.
    await browser.drop(folder);
    if (!(await until(() => givenMore(given), lostDropMs))) await browser.drop(folder);
    if (command.taken === false) return (await until(() => givenMore(given))) ? {} : { error: 'the page did not answer the drop' };
    const taken = await until(async () => (await givenMore(given)) && (await sourceIs(path.basename(folder))));
    return taken ? {} : { error: 'the page did not take the dropped folder' };
  },
  file: async ([name, data, from], command) => {
    let file = from;
    if (!file) {
      file = path.join(scratch, 'picked', name);
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, Buffer.from(data, 'base64'));
    }
    const given = await browser.evaluate(() => window.page.given);
    if (command.pick) {
      await settle();
      await browser.pick('#file', file, command.byKey);
    } else {
      await browser.upload('#file', file);
    }
    if (command.taken === false) return (await until(() => givenMore(given))) ? {} : { error: 'the page did not answer the pick' };
    // Taken: this pick answered (the same name may be there already, from
    // the pick before), and the page works on it.
    const taken = await until(async () => (await givenMore(given)) && (await sourceIs(name)));
    return taken ? {} : { error: 'the page did not take the file' };
  },
  // The value typed, as the field gives it.
  type: async (value) => {
    await browser.evaluate((value) => {
      const field = document.getElementById('value');
      field.value = value;
      field.dispatchEvent(new Event('input'));
    }, value);
    return {};
  },
  run: async ([game, value]) => {
    await settle();
    await browser.click(`input[name=game][value=${game}]`);
    await commands.type(value);
    endedBefore = await browser.evaluate(() => window.page.ended);
    await browser.click('#run');
    return {};
  },
  wait: async ([row, text]) => {
    await until(async () => (await browser.evaluate(view.screenOf)).rows[row - 1].startsWith(text) || (await ended()));
    return browser.evaluate(view.screenOf);
  },
  press: async (key) => {
    await browser.press(...(Array.isArray(key) ? key : [key]));
    return {};
  },
  tabTo: async ([id, key, most]) => {
    for (let pressed = 0; pressed <= most; pressed++) {
      if ((await browser.evaluate(view.focused)).id === id) return { pressed };
      await browser.press(key);
    }
    return { error: 'the focus did not come to ' + id + ' in ' + most + ' presses of ' + key };
  },
  click: async (selector) => {
    await settle();
    await browser.click(selector);
    return {};
  },
  tap: async (key) => {
    await settle();
    await browser.tap('#key-' + key);
    return {};
  },
  finish: async () => {
    if (!(await until(ended))) return { error: 'the run did not end' };
    const screen = await browser.evaluate(view.screenOf);
    const inView = (await commands.inView(['outcome', 'status'])).inView.every(Boolean);
    const words = await browser.evaluate(() => {
      const text = (id) => document.getElementById(id).textContent;
      return { status: window.page.status, report: text('report'), words: text('status'), outcome: text('outcome'),
        bells: window.page.bells };
    });
    return { ...screen, ...words, inView };
  },
  layout: () => browser.evaluate(view.layout),
  boxes: (selectors) => browser.evaluate(view.boxes, selectors),
  // Scrolling into view may be smooth: the answer is taken once every
  // element is in view, or two seconds have passed.
  inView: async (ids, command = {}) => {
    if (command.now) return { inView: await browser.evaluate(view.inView, ids) };
    let answer = [];
    await until(async () => {
      answer = await browser.evaluate(view.inView, ids);
      return answer.every(Boolean);
    }, 2000);
    return { inView: answer };
  },
  copy: () => browser.evaluate(view.copyOf),
  focused: () => browser.evaluate(view.focused),
  colors: () => browser.evaluate(view.colors),
  axe: async () => {
    if (!axeFile) return { error: 'no axe-core for this browser' };
    await browser.expression(fs.readFileSync(axeFile, 'utf8') + ';0');
    const violations = await browser.evaluate(async () => {
      const results = await window.axe.run(document, { resultTypes: ['violations'] });
      return results.violations.filter((v) => v.impact === 'moderate' || v.impact === 'serious' || v.impact === 'critical')
        .map((v) => [v.id, v.impact, v.nodes.map((n) => n.target.join(' ')).join(', ')]);
    });
    return { violations };
  },
  read: async (name, command) => {
    const link = await browser.evaluate(() => {
      const a = document.querySelector('#download a');
      return a && { name: a.download, words: document.getElementById('download').textContent };
    });
    if (link) [link.inView] = (await commands.inView(['#download a'])).inView;
    if (link && browser.downloads) {
      fs.rmSync(downloads, { recursive: true, force: true });
      fs.mkdirSync(downloads);
      await settle();
      if (command.byKey) {
        await browser.press(command.byKey);
      } else {
        await browser.click('#download a');
      }
      const file = await saved();
      if (command.keep && file) {
        fs.copyFileSync(path.join(downloads, file), command.keep);
        fs.rmSync(path.join(downloads, file));
        return { ...link, saved: file, kept: command.keep };
      }
      return { ...link, saved: file, data: file && bytesOf(path.join(downloads, file)) };
    }
    if (link) {
      const data = await browser.evaluate(async () => {
        const offered = await window.page.offered();
        let text = '';
        for (const b of offered.bytes) text += String.fromCharCode(b);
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
    await until(async () => (await browser.evaluate(view.screenOf)).rows[16].includes('(Y/N)?'));
    return browser.evaluate(async () => {
      const start = performance.now();
      window.page.press('y');
      await window.page.finished;
      return { ms: performance.now() - start, scanMs: window.page.scanMs };
    });
  },
  value: async (expression) => ({ value: await browser.expression(expression) }),
  text: async (id) => ({ text: await browser.evaluate((id) => {
    const element = document.getElementById(id);
    return element.closest('[hidden]') ? null : element.textContent;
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
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
