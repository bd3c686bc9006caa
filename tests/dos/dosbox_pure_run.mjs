// Runs DOSBox Pure, the DOS emulator of RetroArch, as its libretro core
// runs in a browser under EmulatorJS: headless Chromium through
// puppeteer-core, on a page served from 127.0.0.1 with the headers a
// threaded core needs. GAME, a folder or a zip, is the game's zip, which
// the core mounts as C: and starts from its DOSBOX.BAT; what the core
// writes to C: comes back in its save overlay
// (/data/saves/DOSBox-pure/GAME.pure.zip), read until the batch has
// written C:\DONE.TXT, then unpacked into the folder OUT, over the files
// there.
//
//   node dosbox_pure_run.mjs PUPPETEER_DIR CHROMIUM EMULATORJS_DATA CORE_DIR GAME OUT TIMEOUT_SECONDS
//                            CASE_SECONDS [KEYS_JSON]
//
// KEYS_JSON, a file: [{"after": "NAME", "pause": MS, "keys": ["y", "Control+c", ...]}, ...], each
// step's keys pressed on the emulator's page, as puppeteer names them,
// once the overlay holds C:\NAME and MS more have passed, in turn. Each
// case of the batch adds a line to C:\RC.TXT when it ends; once
// CASE_SECONDS pass with no line added, the batch has stopped and the run
// ends there. Exit status 0 once the batch has ended, 3 when it did not
// end in time (what the overlay holds is unpacked all the same), 2 for a
// wrong command line. With OPTIONS_FILE set, the core's options and their
// values as EmulatorJS lists them go there, a line each.
import { execFileSync } from 'child_process';
import { createRequire } from 'module';
import fs from 'fs';
import http from 'http';
import os from 'os';
import path from 'path';

const [puppeteerDir, chromium, ejsData, coreDir, game, folder, timeoutText, caseText, keysFile] =
  process.argv.slice(2);
if (!puppeteerDir || !chromium || !ejsData || !coreDir || !game || !folder || !timeoutText || !caseText) {
  console.error('usage: node dosbox_pure_run.mjs PUPPETEER_DIR CHROMIUM EMULATORJS_DATA CORE_DIR GAME OUT ' +
    'TIMEOUT_SECONDS CASE_SECONDS [KEYS_JSON]');
  process.exit(2);
}
const steps = keysFile ? JSON.parse(fs.readFileSync(keysFile, 'utf8')) : [];
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'dosbox-pure-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The game's zip, as a player of RetroArch keeps it; EmulatorJS unpacks
// the zip it is given, so the game's zip goes inside another.
if (fs.statSync(game).isDirectory()) {
  execFileSync('zip', ['-q', '-r', '-X', path.join(scratch, 'GAME.ZIP'), '.'], { cwd: game });
} else {
  fs.copyFileSync(game, path.join(scratch, 'GAME.ZIP'));
}
execFileSync('zip', ['-q', '-0', '-X', '-j', path.join(scratch, 'game.zip'), path.join(scratch, 'GAME.ZIP')]);

// EmulatorJS's page for the core: it starts the game once loaded, with
// threads, its scripts as they are (not minified), and no language or
// database of its own.
const page = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>DOSBox Pure</title></head>
<body style="margin:0"><div style="width:640px;height:480px"><div id="game"></div></div>
<script>
Object.assign(window, { EJS_player: '#game', EJS_core: 'dosbox_pure', EJS_gameUrl: 'roms/game.zip',
  EJS_pathtodata: 'data/', EJS_startOnLoaded: true, EJS_threads: true, EJS_DEBUG_XX: true,
  EJS_disableDatabases: true, EJS_language: 'en-US', EJS_disableAutoLang: true });
</script>
<script src="data/loader.js"></script>
</body></html>`;
const types = { '.js': 'application/javascript', '.css': 'text/css', '.json': 'application/json' };
// A threaded core needs SharedArrayBuffer, which only a page isolated
// from other origins has.
const isolated = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin' };
const server = http.createServer((request, response) => {
  const url = decodeURIComponent(request.url.split('?')[0]);
  // A file under root, never above it.
  const under = (root, rest) => {
    const file = path.resolve(root, '.' + path.posix.normalize('/' + rest));
    return file.startsWith(path.resolve(root) + path.sep) ? file : null;
  };
  let file = null;
  if (url.startsWith('/data/cores/')) file = under(coreDir, url.slice(12));
  else if (url.startsWith('/data/')) file = under(ejsData, url.slice(6));
  else if (url === '/roms/game.zip') file = path.join(scratch, 'game.zip');
  if (url === '/') {
    response.writeHead(200, { ...isolated, 'content-type': 'text/html; charset=utf-8' });
    response.end(page);
    return;
  }
  if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404, isolated);
    response.end();
    return;
  }
  response.writeHead(200, { ...isolated, 'content-type': types[path.extname(file)] || 'application/octet-stream',
    'content-length': fs.statSync(file).size });
  response.end(request.method === 'HEAD' ? undefined : fs.readFileSync(file));
});
await new Promise((ready) => server.listen(0, '127.0.0.1', ready));

const require = createRequire(path.join(puppeteerDir, 'package.json'));
const puppeteer = require('puppeteer-core');
const asRoot = process.getuid && process.getuid() === 0;
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required',
    ...(asRoot ? ['--no-sandbox'] : [])],
});
const tab = await browser.newPage();
const errors = [];
tab.on('pageerror', (error) => errors.push(String(error)));
// The core's options with their values, as EmulatorJS lists them when the
// core starts, kept in OPTIONS_FILE when that is set.
const options = [];
tab.on('console', (message) => {
  if (/^dosbox_pure_[a-z0-9_]+ /.test(message.text())) options.push(message.text());
});
await tab.goto(`http://127.0.0.1:${server.address().port}/`);

// The overlay's bytes, and the names it holds.
const overlay = path.join(scratch, 'overlay.zip');
async function overlayNames() {
  const bytes = await tab.evaluate(() => {
    const emulator = window.EJS_emulator;
    if (!emulator || !emulator.gameManager) return null;
    const FS = emulator.gameManager.FS;
    const where = '/data/saves/DOSBox-pure';
    if (!FS.analyzePath(where).exists) return null;
    const name = FS.readdir(where).find((n) => n.endsWith('.pure.zip'));
    if (!name) return null;
    const bytes = FS.readFile(where + '/' + name);
    let text = '';
    for (let at = 0; at < bytes.length; at += 8192) text += String.fromCharCode(...bytes.subarray(at, at + 8192));
    return btoa(text);
  }).catch(() => null);
  if (!bytes) return [];
  fs.writeFileSync(overlay, Buffer.from(bytes, 'base64'));
  try {
    return execFileSync('unzip', ['-Z1', overlay], { encoding: 'utf8' }).split('\n').filter(Boolean);
  } catch (error) {
    return [];
  }
}

const deadline = Date.now() + Number(timeoutText) * 1000;
const caseMs = Number(caseText) * 1000;
let ended = false;
let cases = -1;
let lastChange = Date.now();
let step = 0;
let stepSeen = 0;
while (!ended && Date.now() < deadline && Date.now() - lastChange < caseMs) {
  await sleep(300);
  const names = await overlayNames();
  ended = names.includes('DONE.TXT');
  const log = names.includes('RC.TXT') ? execFileSync('unzip', ['-p', overlay, 'RC.TXT']).length : 0;
  if (log !== cases) {
    cases = log;
    lastChange = Date.now();
  }
  if (step < steps.length && names.includes(steps[step].after)) {
    if (!stepSeen) stepSeen = Date.now();
    if (Date.now() - stepSeen >= (steps[step].pause || 0)) {
      for (const key of steps[step].keys) {
        const parts = key.split('+');
        for (const k of parts.slice(0, -1)) await tab.keyboard.down(k);
        await tab.keyboard.press(parts[parts.length - 1]);
        for (const k of parts.slice(0, -1).reverse()) await tab.keyboard.up(k);
        await sleep(100);
      }
      step++;
      stepSeen = 0;
      lastChange = Date.now();
    }
  }
}
if (fs.existsSync(overlay)) execFileSync('unzip', ['-o', '-q', overlay, '-d', folder]);
if (process.env.OPTIONS_FILE) fs.writeFileSync(process.env.OPTIONS_FILE, options.join('\n') + '\n');
if (!ended && errors.length > 0) console.error('the page\'s errors:\n' + errors.join('\n'));
await browser.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
process.exit(ended ? 0 : 3);
