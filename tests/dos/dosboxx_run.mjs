// Runs DOSBox-X (the WebAssembly build of the npm package "emulators")
// under Node on a folder that becomes drive C:, until the batch there
// writes C:\DONE.TXT; then writes every file of the drive back into the
// folder.
//
//   node dosboxx_run.mjs EMULATORS_JS FOLDER DOSBOX_CONF TIMEOUT_SECONDS [CASE_SECONDS]
//
// Each case of the batch adds a line to C:\RC.TXT when it ends; once
// CASE_SECONDS pass with no line added, the batch has stopped and the run
// ends there. Exit status 0 once the batch has ended, 3 when it did not
// end in time (the files are written back all the same), 2 for a wrong
// command line.
import fs from 'fs';
import path from 'path';
import { createRequire } from 'module';

const [emulatorsJs, folder, confPath, timeoutText, caseText] = process.argv.slice(2);
if (!emulatorsJs || !folder || !confPath || !timeoutText) {
  console.error('usage: node dosboxx_run.mjs EMULATORS_JS FOLDER DOSBOX_CONF TIMEOUT_SECONDS [CASE_SECONDS]');
  process.exit(2);
}

const require = createRequire(import.meta.url);
require(emulatorsJs);
const emulators = globalThis.emulators;
emulators.pathPrefix = path.dirname(emulatorsJs) + '/';

// Every file of the folder, by its path in the drive. The contents go in
// as a Uint8Array of their own, not as the Buffer that Node reads into.
const entries = [];
function addFolder(dir, prefix) {
  for (const name of fs.readdirSync(dir)) {
    const full = path.join(dir, name);
    const inDrive = prefix ? `${prefix}/${name}` : name;
    if (fs.statSync(full).isDirectory()) addFolder(full, inDrive);
    else entries.push({ path: inDrive, contents: new Uint8Array(fs.readFileSync(full)) });
  }
}
addFolder(folder, '');
entries.push({ dosboxConf: fs.readFileSync(confPath, 'utf8'), jsdosConf: { version: '8' } });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const ci = await emulators.dosboxXNode(entries);

// The drive's files as paths, from the emulator's tree of them.
function filesOf(node, prefix, out) {
  for (const child of node.nodes || []) {
    const inDrive = prefix ? `${prefix}/${child.name}` : child.name;
    if (child.nodes) filesOf(child, inDrive, out);
    else out.push(inDrive);
  }
  return out;
}

const deadline = Date.now() + Number(timeoutText) * 1000;
const caseMs = Number(caseText || timeoutText) * 1000;
let ended = false;
let logged = -1;
let lastChange = Date.now();
while (!ended && Date.now() < deadline && Date.now() - lastChange < caseMs) {
  await sleep(200);
  const files = filesOf(await ci.fsTree(), '', []);
  ended = files.includes('DONE.TXT');
  const log = files.includes('RC.TXT') ? (await ci.fsReadFile('RC.TXT')).length : 0;
  if (log !== logged) {
    logged = log;
    lastChange = Date.now();
  }
}

for (const file of filesOf(await ci.fsTree(), '', [])) {
  if (file.startsWith('.jsdos/')) continue;
  const contents = await ci.fsReadFile(file);
  fs.mkdirSync(path.dirname(path.join(folder, file)), { recursive: true });
  fs.writeFileSync(path.join(folder, file), contents);
}
await ci.exit();
process.exit(ended ? 0 : 3);
