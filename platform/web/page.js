// The page: the player's choices (the game, the value, the folder or
// file), the run, and its result, said in words of the game's file.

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

// What the page works on: a folder in place or a file as a copy, made
// for each run from what the player picked or dropped.
const sources = {
  folder: (directory) => ({ name: directory.name, make: () => new PickedFolder(directory) }),
  file: (file) => ({ name: file.name, make: () => new CopyInMemory(file) }),
};

const chosenProgram = () =>
  PROGRAMS.find((p) => p.name === document.querySelector('input[name=game]:checked').value);

// The page as the tests and the benchmark drive it: this object is their
// interface, and what it holds is all they rely on.
//   bells     how often the bell rang, since the page was opened
//   run       the run that is on (its keys: run.keys.press(name), null
//             for Ctrl-C), or null
//   status    the last run's exit status, null until a run has ended
//   finished  a promise of the last run's status
//   source    what the page works on (its name: source.name), or null
//   useFolder(directory), useFile(file)  what a pick or a drop does
//   start()   what Run does; the promise of the run's status
const page = {
  bells: 0,
  run: null,
  status: null,
  finished: null,
  source: null,
  useFolder(directory) { choose(sources.folder(directory)); },
  useFile(file) { choose(sources.file(file)); },
  start() {
    page.finished = runToEnd();
    return page.finished;
  },
};
window.page = page;

// What the page works on, and what that replaced.
function choose(source) {
  const before = page.source;
  page.source = source;
  let words = 'The page works on ' + source.make().describe() + '.';
  if (before) words += ' It replaces ' + before.make().describe() + '.';
  $('source').textContent = words;
  sayWhatIsMissing();
}

// Next to Run: what the player has still to give.
function sayWhatIsMissing() {
  const missing = [];
  if ($('value').value.trim() === '') missing.push('the dead zone value');
  if (!page.source) missing.push(window.showDirectoryPicker ? 'the game\'s folder' : 'the game\'s file');
  $('missing').textContent = missing.length ? 'Still needed: ' + missing.join(' and ') + '.' : '';
}

async function runToEnd() {
  const program = chosenProgram();
  const folder = page.source ? page.source.make() : new CopyInMemory(new File([], ''));
  page.status = null;
  withdrawDownload();
  for (const id of ['outcome', 'report', 'status']) $(id).textContent = '';
  $('outcome').textContent = 'Running ' + program.title + ' on ' + folder.describe() + '.';
  $('run').disabled = true;
  screen.hidden = false;
  const run = page.run = new Run(program, folder, $('value').value);
  screen.focus();
  let status;
  try {
    status = await run.start();
  } catch (error) {
    status = FailureCode.HostError;
    run.report = 'The program stopped: ' + error;
  }
  showOnScreenKeys(false);
  page.run = null;
  page.status = status;
  $('run').disabled = false;
  tellResult(program, folder, run, status);
  return status;
}

// What the run did to the game's file, the report line and the exit status,
// in view.
function tellResult(program, folder, run, status) {
  const [written] = run.written.entries();
  let outcome;
  if (!page.source) {
    outcome = 'Nothing was written: no folder or file was chosen.';
  } else if (!written && run.heldAlready.size > 0) {
    outcome = 'Nothing was written: ' + folder.where([...run.heldAlready][0]) +
      ' held these bytes already, and is as it was.';
  } else if (!written) {
    outcome = 'Nothing was written: ' + folder.unchanged() + '.';
  } else if (folder instanceof CopyInMemory) {
    outcome = 'Your ' + folder.where() + ' is not changed yet: the copy this run wrote waits to be saved in ' +
      'its place, below.';
    offerDownload(folder.where(), written[1]);
  } else {
    outcome = folder.where(written[0]) + ' was written: what the screen says is on the disk.';
  }
  // A browser may not read a picked file again once it has changed on the
  // disk (the patched copy saved in its place).
  if (folder instanceof CopyInMemory && status !== FailureCode.NoFailure && status !== InterruptedStatus) {
    outcome += ' If ' + folder.where() + ' has changed on your disk since it was picked, pick it again.';
  }
  $('outcome').textContent = outcome;
  $('report').textContent = run.report;
  $('status').textContent = 'Exit status ' + status + ': ' + (ENDINGS[status] || 'a failure, code ' + status + '.');
  $('result').scrollIntoView({ block: 'nearest' });
}

// The copy a run wrote, under the picked file's own name.
let downloadUrl = null;
function offerDownload(name, bytes) {
  downloadUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.id = 'save';
  link.href = downloadUrl;
  link.download = name;
  link.textContent = 'Save the copy as ' + name;
  $('download').replaceChildren(link, ', then put it in the game\'s folder in the place of the ' + name +
    ' there. A browser whose download folder holds a ' + name + ' already may save it as ' +
    name.replace(/(\.[^.]*)?$/, ' (1)$1') + ': rename it ' + name + ' then.');
  $('download').hidden = false;
}

function withdrawDownload() {
  if (downloadUrl) URL.revokeObjectURL(downloadUrl);
  downloadUrl = null;
  $('download').replaceChildren();
  $('download').hidden = true;
}

// The choices.
$('setup').addEventListener('submit', (event) => {
  event.preventDefault();
  if (!page.run) page.start();
});
$('value').addEventListener('input', sayWhatIsMissing);
$('file').addEventListener('change', () => {
  if ($('file').files.length > 0) page.useFile($('file').files[0]);
});
if (window.showDirectoryPicker) {
  $('folder-choice').hidden = false;
  $('file-choice').hidden = true;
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
    $('source').textContent = 'This browser cannot work on a dropped folder: drop the game\'s file instead' +
      (page.source ? '. The page still works on ' + page.source.make().describe() + '.' : '.');
  } else if (file) {
    page.useFile(file);
  }
}

sayWhatIsMissing();
