// A small client of the standard WebDriver protocol over Node's fetch, for
// WebKitGTK's WebKitWebDriver: the driver started on a display of its own
// (Xvfb), one session in its MiniBrowser, and the few commands the web
// tests use.
import { spawn } from 'child_process';
import net from 'net';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
// How much of the driver's standard error a session keeps.
const LAST_WORDS = 4096;
// WebDriver's codes of the keys that have no character.
const KEY_CODES = { Control: '\uE009', Shift: '\uE008', Alt: '\uE00A', Enter: '\uE007', Escape: '\uE00C' };

const freePort = () => new Promise((ready, fail) => {
  const server = net.createServer();
  server.once('error', fail);
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => ready(port));
  });
});

// The display number Xvfb chose, which it writes to its fd 3.
function startDisplay(xvfb) {
  const child = spawn(xvfb, ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  return new Promise((ready, fail) => {
    let text = '';
    child.once('error', fail);
    child.once('exit', (code) => fail(new Error('Xvfb ended with ' + code)));
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) ready({ child, display: ':' + text.trim() });
    });
  });
}

export class WebDriverSession {
  static async start({ driver, browser, xvfb, home, patience }) {
    const { child: display, display: name } = await startDisplay(xvfb);
    const port = await freePort();
    const server = spawn(driver, ['--port=' + port], {
      stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, DISPLAY: name, HOME: home, XDG_DOWNLOAD_DIR: home + '/Downloads' },
    });
    const session = new WebDriverSession(`http://127.0.0.1:${port}`, [server, display]);
    // The last of what the driver and its browser write to their standard
    // error, kept for a session that ends under a test.
    server.stderr.on('data', (chunk) => { session.said = (session.said + chunk).slice(-LAST_WORDS); });
    const deadline = Date.now() + patience;
    for (;;) {
      try {
        if ((await session.call('GET', '/status')).ready) break;
      } catch (error) {
        if (Date.now() > deadline) throw error;
      }
      await new Promise((pause) => setTimeout(pause, 100));
    }
    const answer = await session.call('POST', '/session', {
      capabilities: { alwaysMatch: { browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: browser, args: ['--automation'] } } },
    });
    session.id = answer.sessionId;
    await session.call('POST', session.at('/timeouts'), { script: patience, pageLoad: patience, implicit: 0 });
    await session.call('POST', session.at('/window/rect'), { width: 1280, height: 800 });
    return session;
  }

  constructor(base, children) {
    this.base = base;
    this.children = children;
    this.id = null;
    this.said = '';
  }

  at(path) { return '/session/' + this.id + path; }

  async call(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      const gone = answer.value.error === 'invalid session id' && this.said !== ''
        ? `\nthe driver's and the browser's last words:\n${this.said}` : '';
      throw new Error(`${method} ${path}: ${answer.value.error}: ${answer.value.message}${gone}`);
    }
    return answer.value;
  }

  async goto(url) { await this.call('POST', this.at('/url'), { url }); }

  // fn(...args) in the page, awaited there; what it gives.
  async evaluate(fn, ...args) {
    const script = 'const args = Array.prototype.slice.call(arguments); const done = args.pop();' +
      `Promise.resolve().then(() => (${fn})(...args)).then((value) => done({ value }),` +
      ' (error) => done({ error: String(error && error.stack || error) }));';
    const answer = await this.call('POST', this.at('/execute/async'), { script, args });
    if (answer && answer.error) throw new Error(answer.error);
    return answer ? answer.value : undefined;
  }

  async element(selector) {
    const found = await this.call('POST', this.at('/element'), { using: 'css selector', value: selector });
    return found[ELEMENT];
  }

  async click(selector) { await this.call('POST', this.at('/element/' + (await this.element(selector)) + '/click'), {}); }

  // A file input given the file at path, as a player picks it.
  async upload(selector, path) {
    await this.call('POST', this.at('/element/' + (await this.element(selector)) + '/value'), { text: path });
  }

  // Keys as puppeteer names them ("y", "Enter", "Control+c"), each
  // pressed and let go, in turn in one sequence of actions, so that they
  // come as close together as a player's.
  async press(...keys) {
    const actions = [];
    for (const key of keys) {
      const parts = key.split('+').map((k) => KEY_CODES[k] || k);
      actions.push(...parts.map((value) => ({ type: 'keyDown', value })),
        ...parts.reverse().map((value) => ({ type: 'keyUp', value })));
    }
    await this.call('POST', this.at('/actions'), { actions: [{ type: 'key', id: 'keyboard', actions }] });
    await this.call('DELETE', this.at('/actions'));
  }

  async quit() {
    if (this.id) await this.call('DELETE', this.at('')).catch(() => {});
    for (const child of this.children) child.kill();
  }
}
