// Debian's Chromium, over the DevTools protocol, and its Firefox, over
// WebDriver BiDi, through puppeteer-core: the few calls the driver's
// commands make of a browser.
import { createRequire } from 'module';
import fs from 'fs';
import path from 'path';

// The page's write to a real folder would ask the player to allow it;
// this profile answers Allow, as a player clicks it, for pages from disk.
function chromiumProfile(scratch) {
  const profile = path.join(scratch, 'profile');
  fs.mkdirSync(path.join(profile, 'Default'), { recursive: true });
  const preferences = { profile: { content_settings: { exceptions: {
    file_system_write_guard: { 'file:///*,*': { setting: 1 } } } } } };
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify(preferences));
  return profile;
}

export class PuppeteerBrowser {
  // name: "chromium" or "firefox"; downloads: the folder the browser
  // saves downloads in.
  static async start({ puppeteerDir, name, program, scratch, downloads }) {
    const require = createRequire(path.join(puppeteerDir, 'package.json'));
    const puppeteer = require('puppeteer-core');
    const chromium = name === 'chromium';
    const asRoot = process.getuid && process.getuid() === 0;
    const browser = await puppeteer.launch({
      browser: chromium ? 'chrome' : 'firefox',
      executablePath: program,
      headless: true,
      defaultViewport: { width: 1280, height: 800 },
      userDataDir: chromium ? chromiumProfile(scratch) : undefined,
      args: chromium
        ? ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', ...(asRoot ? ['--no-sandbox'] : [])]
        : [],
      extraPrefsFirefox: {
        'browser.download.dir': downloads, 'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true, 'browser.download.always_ask_before_handling_new_types': false,
      },
    });
    return new PuppeteerBrowser(browser, chromium, downloads);
  }

  constructor(browser, chromium, downloads) {
    this.browser = browser;
    this.chromium = chromium;
    this.downloadFolder = downloads;
    this.page = null;
    this.requests = [];
    this.downloads = true;
  }

  // The page at url. Chromium only: wrap, a script that runs in the page
  // before the page's own; touch, a touch screen of [width, height]; and
  // the system's settings the page may follow (dark, reducedMotion).
  async goto(url, { wrap, touch, dark, reducedMotion }) {
    if (this.page) await this.page.close().catch(() => {});
    const page = this.page = await this.browser.newPage();
    this.requests = [];
    page.on('request', (request) => {
      if (request.url() !== url) this.requests.push(request.url());
    });
    if ((wrap || touch || dark || reducedMotion) && !this.chromium) {
      throw new Error('only Chromium takes a script before the page, a touch screen or the system\'s settings');
    }
    if (touch) {
      const [width, height] = touch;
      await page.setViewport({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    }
    if (this.chromium) {
      await page.emulateMediaFeatures([
        { name: 'prefers-color-scheme', value: dark ? 'dark' : 'light' },
        { name: 'prefers-reduced-motion', value: reducedMotion ? 'reduce' : 'no-preference' },
      ]);
    }
    if (wrap) await page.evaluateOnNewDocument(wrap);
    if (this.chromium) {
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: this.downloadFolder });
      this.session = session;
    }
    await page.goto(url);
  }

  evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
  expression(text) { return this.page.evaluate(text); }
  click(selector) { return this.page.click(selector); }
  tap(selector) { return this.page.tap(selector); }
  // The file input given the file at path, its files set directly.
  async upload(selector, file) { await (await this.page.$(selector)).uploadFile(file); }
  // The file at path picked as a player picks it: the input's label
  // clicked (or, with byKey, the key pressed on the focused input) opens
  // the browser's file chooser, which takes the file. selector: #ID. In
  // Chromium the chooser is taken over before the click, so that it cannot
  // open before the driver listens.
  async pick(selector, file, byKey) {
    const open = () => (byKey ? this.press(byKey) : this.page.click(`label[for="${selector.slice(1)}"]`));
    if (!this.chromium) {
      const chooser = this.page.waitForFileChooser({ timeout: 20000 });
      await open();
      await (await chooser).accept([file]);
      return;
    }
    await this.session.send('Page.enable');
    await this.session.send('Page.setInterceptFileChooserDialog', { enabled: true });
    const opened = new Promise((taken, fail) => {
      const late = setTimeout(() => fail(new Error('no file chooser opened')), 20000);
      this.session.once('Page.fileChooserOpened', (event) => {
        clearTimeout(late);
        taken(event);
      });
    });
    await open();
    const { backendNodeId } = await opened;
    await this.session.send('DOM.setFileInputFiles', { files: [file], backendNodeId });
    await this.session.send('Page.setInterceptFileChooserDialog', { enabled: false });
  }
  // Keys as puppeteer names them ("y", "Enter", "Control+c"), in turn.
  async press(...keys) {
    for (const key of keys) {
      const parts = key.split('+');
      for (const k of parts.slice(0, -1)) await this.page.keyboard.down(k);
      await this.page.keyboard.press(parts[parts.length - 1]);
      for (const k of parts.slice(0, -1).reverse()) await this.page.keyboard.up(k);
    }
  }
  // A folder dragged from the desktop and dropped in the page's middle,
  // once the page has taken the drag over it (it marks the page as a place
  // to drop): a drop the browser sends before that is refused.
  async drop(folder) {
    const data = { items: [], files: [folder], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver']) {
      await this.session.send('Input.dispatchDragEvent', { type, x: 400, y: 300, data });
    }
    const deadline = Date.now() + 10000;
    while (Date.now() < deadline && !(await this.page.evaluate(() => document.body.classList.contains('dropping')))) {
      await new Promise((pause) => setTimeout(pause, 20));
      await this.session.send('Input.dispatchDragEvent', { type: 'dragOver', x: 400, y: 300, data });
    }
    await this.session.send('Input.dispatchDragEvent', { type: 'drop', x: 400, y: 300, data });
  }
  async close() {
    await this.page.close();
    this.page = null;
  }
  quit() { return this.browser.close(); }
}
