// The page: the player's choices (the game, the value, the folder or
// file), the run, and its result, said in words of the game's file.
import { PROGRAMS, FailureCode, InterruptedStatus } from './facts.mjs';
import { PickedFolder, CopyInMemory, reading, sameName, standsFor, stillReadable } from './files.mjs';
import { Refused, ZipSource, looksLikeZip, readArchive, memberBytes } from './zip.mjs';
import { BREAK_KEY, BROWSERS_KEY, Keys, keyFor } from './keys.mjs';
import { PageScreen } from './console.mjs';
import { Run } from './run.mjs';

const $ = (id) => document.getElementById(id);

// The exit status in words.
const ENDINGS = {
  [FailureCode.NoFailure]: 'The run ended normally.',
  [FailureCode.FileNotFound]: 'The file was gone when it was opened.',
  [FailureCode.NoFreeHandle]: 'Too many files were open.',
  [FailureCode.AccessDenied]:
    'Access denied: the browser may not write the file (its permission was refused, or it is a folder).',
  [FailureCode.LockViolation]: 'Another program holds the file.',
  [FailureCode.ReadPastEnd]: 'A read went past the end of the file.',
  [FailureCode.DiskFull]: 'The disk or the browser\'s storage is full.',
  [FailureCode.FileNotOpen]: 'A file was used that is not open.',
  [FailureCode.GeneralFailure]: 'The file could not be read.',
  [FailureCode.OutOfMemory]: 'Not enough memory.',
  [FailureCode.HostError]: 'The browser failed in another way.',
  [InterruptedStatus]: 'Ctrl-C ended the run.',
};

// The failures of a copy's read that a file changed on the disk since it
// was picked gives, in the engines that read it only as it was picked.
const STALE_PICK = new Set([FailureCode.GeneralFailure, FailureCode.FileNotFound]);

const screen = new PageScreen($('screen'), $('copy'));

// What the page works on, the run that is on, and the last run's end.
const state = {
  source: null,     // a PickedFolder, a CopyInMemory or a ZipSource (a CopyInMemory of a member)
  names: null,      // the names of the source's entries, once listed
  sourceWords: '',  // what the page says it works on
  run: null,
  started: 0,       // the runs started, and those that ended (or were
  ended: 0,         // not started after all)
  status: null,
  finished: null,
  scanMs: null,
  offered: null,    // the download offered: {name, blob}
  given: 0,         // the folders and files given, taken or refused
};

const chosenProgram = () =>
  PROGRAMS.find((p) => p.name === document.querySelector('input[name=game]:checked').value);

// The page as the tests and the benchmark drive it: what they read of
// the page and do to it goes through this object (what they do to the
// browser itself, a drag, its profile, its download folder, is theirs).
//   screen()    the screen: its 25 rows of text, the cursor (row and
//               column from 0) and whether the page's keys show
//   press(name) a key for the run that is on, by the keyboard's name of
//               it ("y", "Enter"), or "break" for Ctrl-C
//   running     whether a run is on
//   started, ended  how many runs have started, and ended (or were not
//               started after all: a picked file the browser no longer
//               reads)
//   status      the last run's exit status; null while one is on, or
//               when none was started
//   finished    a promise of the last run's status
//   scanMs      how long the last run's scan took, by the page's clock
//   offered()   the download the page offers: null, or its name and bytes
//   bytesRead   how many bytes the page has read from files
//   bells       how often the bell rang, since the page was opened
//   source      what the page works on (its name: source.name), or null
//   given       how many folders and files the page was given and has
//               taken or refused
//   useFolder(directory), useFile(file)  what a pick or a drop does (the
//               promise of the file taken: a zip's end is read first)
//   start()     what Run does; the promise of the run's status
const page = {
  screen: () => ({ rows: [...screen.texts], row: screen.cursor.row, column: screen.cursor.column,
    keys: !$('keys').hidden }),
  press(name) {
    if (state.run) state.run.keys.press(name === 'break' ? BREAK_KEY : name);
  },
  get running() { return state.run !== null; },
  get started() { return state.started; },
  get ended() { return state.ended; },
  get status() { return state.status; },
  get finished() { return state.finished; },
  get scanMs() { return state.scanMs; },
  async offered() {
    if (!state.offered) return null;
    return { name: state.offered.name, bytes: new Uint8Array(await state.offered.blob.arrayBuffer()) };
  },
  get bytesRead() { return reading.bytes; },
  get bells() { return screen.bells; },
  get source() { return state.source; },
  get given() { return state.given; },
  useFolder(directory) { choose(new PickedFolder(directory)); },
  useFile(file) { return takeFile(file); },
  start() {
    state.finished = runToEnd();
    return state.finished;
  },
};
window.page = page;

// What a run shows scrolled into view, smoothly unless the player asks
// the system for less motion.
const lessMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
const bringIntoView = (element) =>
  element.scrollIntoView({ block: 'nearest', behavior: lessMotion.matches ? 'instant' : 'smooth' });

// What the page works on, and what that replaced; a word the page adds
// about it.
function sayWhatItWorksOn(notice = '') {
  $('source').textContent = state.sourceWords + (notice ? ' ' + notice : '');
}

function choose(source) {
  if (state.run) {
    refuseWhileRunning();
    return;
  }
  state.given++;
  const before = state.source;
  state.source = source;
  state.names = null;
  state.sourceWords = 'The page works on ' + source.describe() +
    (before ? ', instead of ' + (before.name === source.name ? 'the one given before' : before.describe()) : '') + '.';
  sayWhatItWorksOn();
  showMemberChoice();
  sayWhatIsMissing();
  source.names().then((names) => {
    if (state.source !== source) return;
    state.names = names;
    sayWhatIsMissing();
  }, () => {});
  bringIntoView($('run'));
}

function refuseWhileRunning() {
  state.given++;
  sayWhatItWorksOn('A run is on: give the page another folder or file once it has ended.');
}

// A file picked or dropped: the game's zip, by its content whatever its
// name, or the game's file itself.
async function takeFile(file) {
  if (state.run) {
    refuseWhileRunning();
    return;
  }
  if (!(await looksLikeZip(file).catch(() => false))) {
    choose(new CopyInMemory(file));
    return;
  }
  try {
    choose(new ZipSource(file, await readArchive(file)));
  } catch (error) {
    if (!(error instanceof Refused)) throw error;
    state.given++;
    state.source = null;
    state.sourceWords = 'The page cannot use the zip ' + file.name + ': ' + error.message + '.';
    sayWhatItWorksOn();
    showMemberChoice();
    sayWhatIsMissing();
  }
}

// A zip's members that could be the game's file: one is the one; of
// several, the player chooses, from radios under the source's words.
function showMemberChoice() {
  const source = state.source;
  const list = $('member-list');
  const program = chosenProgram();
  const candidates = source instanceof ZipSource ? source.candidates(program.target) : [];
  if (source instanceof ZipSource && !candidates.includes(source.chosen)) {
    source.chosen = candidates.length === 1 ? candidates[0] : null;
    checkMember(source);
  }
  $('members').hidden = candidates.length < 2;
  $('members-legend').textContent = 'Which of the zip\'s files named ' + program.target + ' to patch';
  list.replaceChildren(...(candidates.length < 2 ? [] : candidates.map((member, i) => {
    const label = document.createElement('label');
    const radio = document.createElement('input');
    radio.type = 'radio';
    radio.name = 'member';
    radio.value = String(i);
    radio.checked = member === source.chosen;
    radio.addEventListener('change', () => {
      source.chosen = member;
      checkMember(source);
      sayWhatItWorksOn();
      sayWhatIsMissing();
    });
    label.append(radio, ' ' + member.name + ' (' + member.size.toLocaleString('en') + ' bytes)');
    return label;
  })));
}

// The chosen member read through once, so that one the page cannot read
// is told before the warning.
function checkMember(source) {
  const member = source.chosen;
  if (!member || member.checked) return;
  member.checked = memberBytes(source.archive, member).then(() => { member.refusal = null; }, (error) => {
    member.refusal = error instanceof Refused ? error.message : String(error);
  }).then(() => {
    if (state.source === source) sayWhatIsMissing();
  });
}

// Why a run can't start on what the page was given, or null.
function cannotStart(program) {
  const source = state.source;
  if (!(source instanceof ZipSource) || source.candidates(program.target).length === 0) return null;
  if (!source.chosen) return 'choose which of the zip\'s files named ' + program.target + ' to patch';
  if (source.chosen.refusal) return 'the page cannot use the zip ' + source.name + ': ' + source.chosen.refusal;
  return null;
}

// Next to Run: what the player has still to give, and what the page
// makes of what was given. The game's file is looked for as the program
// looks for it, so that a wrong file is told before the warning.
function sayWhatIsMissing() {
  const program = chosenProgram();
  const missing = [];
  let note = '';
  if ($('value').value.trim() === '') missing.push('the dead zone value');
  const source = state.source;
  const names = state.names || [];
  const wanted = program.target + ', the file ' + program.title + ' patches';
  const otherGame = (matches) => PROGRAMS.find((p) => p !== program && matches(p.target));
  const holdsOther = (where) => {
    const other = otherGame((target) => names.some((n) => sameName(n, target)));
    return where + ' holds none' +
      (other ? ', but it holds ' + other.target + ', the file of ' + other.game + '; choose that game above' : '');
  };
  const blocked = cannotStart(program);
  if (!source) {
    missing.push(window.showDirectoryPicker ? 'the game\'s folder' : 'the game\'s file');
  } else if (source instanceof ZipSource) {
    if (blocked) {
      missing.push(blocked);
    } else if (source.chosen) {
      note = 'In the zip: ' + source.chosen.name + ' (' + source.chosen.size.toLocaleString('en') + ' bytes), the ' +
        'file ' + program.title + ' patches.';
    } else if (state.names) {
      missing.push(wanted + ': ' + holdsOther('the zip ' + source.name));
    }
  } else if (source instanceof CopyInMemory && !standsFor(source.name, program.target)) {
    const other = otherGame((target) => standsFor(source.name, target));
    missing.push(wanted + (other
      ? ': ' + source.name + ' is the file of ' + other.game + ', which ' + other.title + ' patches; choose that game above'
      : ' (the page was given ' + source.name + ')'));
  } else if (source instanceof CopyInMemory && !sameName(source.name, program.target)) {
    note = 'The page takes ' + source.name + ' as ' + program.target + ', the file ' + program.title +
      ' patches, and offers its patched copy as ' + program.target + '.';
  } else if (source instanceof PickedFolder && state.names && !names.some((n) => sameName(n, program.target))) {
    missing.push(wanted + ': ' + holdsOther('the folder ' + source.name));
  }
  $('missing').textContent = [missing.length ? 'Still needed: ' + missing.join(' and ') + '.' : '', note]
    .filter(Boolean).join(' ');
}

// The choices stay as the run found them while it is on.
function holdTheChoices(held) {
  for (const control of $('setup').elements) control.disabled = held;
}

// What a run works on: a folder as it is, a copy made afresh (of a file or
// of a zip's member).
const copies = (source) => source instanceof CopyInMemory;

async function runToEnd() {
  const program = chosenProgram();
  const source = state.source;
  const folder = source ? (copies(source) ? source.afresh() : source) : new CopyInMemory(new File([], ''));
  // The run is on from here: the keys typed from now on are its own.
  const keys = new Keys(showOnScreenKeys);
  const run = state.run = new Run({ program, folder, tail: $('value').value, keys, screen });
  state.status = null;
  state.started++;
  holdTheChoices(true);
  withdrawDownload();
  for (const id of ['outcome', 'report', 'status']) $(id).textContent = '';
  // What the page was given that no run can work on is told, and nothing
  // runs: a zip's file not chosen, or not readable; a picked file the
  // browser no longer reads, to be picked again.
  let notStarted = cannotStart(program);
  if (notStarted) notStarted = 'Nothing was run: ' + notStarted + '.';
  if (!notStarted && copies(source) && !(await stillReadable(source.file))) {
    notStarted = 'Nothing was run: the browser no longer reads the file ' + source.name +
      ' as it was picked, since it has changed on your disk (a saved copy put in its place, say). ' +
      'Pick it again, then press Run.';
    state.source = null;
    state.sourceWords = 'The browser no longer reads the file ' + source.name + ' as it was picked: pick it again.';
    showMemberChoice();
  }
  if (notStarted) {
    state.run = null;
    state.started--;
    state.ended++;
    holdTheChoices(false);
    sayWhatItWorksOn();
    sayWhatIsMissing();
    $('outcome').textContent = notStarted;
    bringIntoView($('result'));
    return null;
  }
  $('outcome').textContent = 'Running ' + program.title + ' on ' + folder.describe() + '.';
  $('program').hidden = false;
  $('program').focus({ preventScroll: true });
  let status;
  try {
    status = await run.start();
  } catch (error) {
    status = FailureCode.HostError;
    run.report = 'The program stopped: ' + error;
  }
  showOnScreenKeys(false);
  await tellResult(folder, run, status, source !== null);
  state.run = null;
  state.status = status;
  state.scanMs = run.scanMs;
  state.ended++;
  holdTheChoices(false);
  sayWhatItWorksOn();
  return status;
}

// What the run did to the game's file, the report line and the exit status,
// in view.
async function tellResult(folder, run, status, given) {
  const [written] = run.written.entries();
  let outcome;
  if (!given) {
    outcome = 'Nothing was written: no folder or file was chosen.';
  } else if (!written && run.heldAlready.size > 0) {
    outcome = 'Nothing was written: ' + folder.where([...run.heldAlready][0]) +
      ' held these bytes already, and is as it was.';
  } else if (!written) {
    outcome = 'Nothing was written: ' + folder.unchanged() + '.';
  } else if (copies(folder)) {
    outcome = 'Your ' + folder.saveAs() + ' is not changed yet: the copy this run wrote waits to be saved in ' +
      'its place, below.';
    try {
      offerDownload(folder.saveAs(), await folder.download(written[1]), folder.placeOf(folder.saveAs()));
    } catch (error) {
      outcome = 'Nothing was written: the copy could not be made (' + error.message + '), and ' +
        folder.unchanged() + '.';
    }
  } else {
    outcome = folder.where(written[0]) + ' was written: what the screen says is on the disk.';
  }
  if (copies(folder) && given && STALE_PICK.has(status)) {
    outcome += ' The browser could not read ' + folder.where() + ' as it was picked: if it has changed on your ' +
      'disk since, pick it again.';
  }
  $('outcome').textContent = outcome;
  $('report').textContent = run.report;
  $('status').textContent = 'Exit status ' + status + ': ' + (ENDINGS[status] || 'a failure, code ' + status + '.');
  bringIntoView($('result'));
}

// The copy a run wrote, under the name it is saved as, and where it goes.
let downloadUrl = null;
function offerDownload(name, blob, place) {
  state.offered = { name, blob };
  downloadUrl = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.id = 'save';
  link.href = downloadUrl;
  link.download = name;
  link.textContent = 'Save the copy as ' + name;
  $('download').replaceChildren(link, ', then put it ' + place + '. A browser whose download folder holds a ' +
    'file of that name already saves this one under another name: rename it ' + name + ' then.');
  $('download').hidden = false;
}

function withdrawDownload() {
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = null;
  state.offered = null;
  $('download').replaceChildren();
  $('download').hidden = true;
}

// The page's keys for the program show while it waits for a key and none
// is typed ahead, in view; a focus on one of them, once they go, goes
// back to the program.
function showOnScreenKeys(shown) {
  const keys = $('keys');
  if (!shown && keys.contains(document.activeElement)) $('program').focus({ preventScroll: true });
  keys.hidden = !shown;
  if (shown) bringIntoView(keys);
}

// The choices.
$('setup').addEventListener('submit', (event) => {
  event.preventDefault();
  if (!state.run) page.start();
});
$('value').addEventListener('input', sayWhatIsMissing);
for (const game of document.querySelectorAll('input[name=game]')) {
  game.addEventListener('change', () => {
    showMemberChoice();
    sayWhatIsMissing();
  });
}
// The input is emptied once the page has taken its file, so that the same
// file picked again (changed on the disk since) is taken again.
$('file').addEventListener('change', () => {
  const [file] = $('file').files;
  $('file').value = '';
  if (file) page.useFile(file);
});
if (window.showDirectoryPicker) {
  // The folder is worked on in place; a zip, or the file itself, can be
  // picked all the same.
  $('folder-choice').hidden = false;
  $('file-choice').querySelector('.drop-hint').hidden = true;
  $('pick-folder').addEventListener('click', async () => {
    try {
      page.useFolder(await window.showDirectoryPicker({ mode: 'readwrite' }));
    } catch (error) {
      // Nothing picked: what the page works on stays as it was.
    }
  });
}

// A drop: a folder, where the browser gives it as a handle, is worked on
// in place, as a picked one; a file as a copy. The item's handle and file
// are taken during the event, while the browser still gives them.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dropping');
  if (state.run) {
    refuseWhileRunning();
    return;
  }
  const item = [...event.dataTransfer.items].find((i) => i.kind === 'file');
  const handle = item && item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null;
  const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
  const file = event.dataTransfer.files[0] || null;
  takeDropped(handle, entry, file);
});

async function takeDropped(handle, entry, file) {
  const taken = handle && (await handle.catch(() => null));
  if (taken && taken.kind === 'directory') {
    page.useFolder(taken);
  } else if (entry && entry.isDirectory) {
    state.given++;
    sayWhatItWorksOn('This browser cannot work on a dropped folder: drop the game\'s file instead.');
  } else if (file) {
    page.useFile(file);
  }
}

// Keys go to a run that is on, those that are the program's (keys.mjs);
// the others are the browser's, and a key of the page's own takes its
// Enter and Space.
window.addEventListener('keydown', (event) => {
  if (!state.run) return;
  const onScreenKey = event.target instanceof Element && event.target.closest('#keys button') !== null;
  const name = keyFor({
    key: event.key, code: event.code, ctrlKey: event.ctrlKey, altKey: event.altKey, metaKey: event.metaKey,
    isComposing: event.isComposing, altGraph: event.getModifierState('AltGraph'),
  }, onScreenKey);
  if (name === BROWSERS_KEY) return;
  event.preventDefault();
  state.run.keys.press(name);
});

// The page's keys, for a touch screen and for a keyboard's Tab: each gives
// the run the key the keyboard would.
for (const button of document.querySelectorAll('#keys button')) {
  button.addEventListener('click', () => page.press(button.dataset.key));
}

sayWhatIsMissing();
