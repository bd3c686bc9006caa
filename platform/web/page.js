'use strict';
// The browser's side of the programs: their screen and keys, the game's
// folder or file, and the start and end of a run. The programs themselves
// are WebAssembly modules, one for each, built from the same program
// logic as the native programs; the build fills in PROGRAMS.
const PROGRAMS = @PROGRAMS@;
for (const program of PROGRAMS) program.module = Uint8Array.from(atob(program.module), (c) => c.charCodeAt(0));

// The failure codes the page's own calls can end with: what a browser
// refuses or fails, by the name of its error.
const CODES = {
  NotAllowedError: 5, SecurityError: 5, TypeMismatchError: 5, NotFoundError: 2,
  NoModificationAllowedError: 33, QuotaExceededError: 101, NotReadableError: 162,
};
const codeOf = (error) => (typeof error === 'number' ? error : CODES[error && error.name] || 241);

// The exit status in words.
const ENDINGS = {
  0: 'The run ended normally.', 2: 'The file was gone when it was opened.',
  4: 'Too many files were open.',
  5: 'Access denied: the browser may not write the file (its permission was refused, or it is a folder).',
  33: 'Another program holds the file.', 100: 'A read went past the end of the file.',
  101: 'The disk or the browser\'s storage is full.', 103: 'A file was used that is not open.',
  162: 'The file could not be read.', 203: 'Not enough memory.', 241: 'The browser failed in another way.',
  255: 'Ctrl-C ended the run.',
};

const $ = (id) => document.getElementById(id);
const sameName = (a, b) => a.toUpperCase() === b.toUpperCase();
// What tells one version of a file from another: when it was last written,
// and its size.
const stampOf = (file) => file.lastModified + ':' + file.size;

// The folder the player picked, where the browser lets a page work on a
// folder: its file is read whole when it is opened, and replaced whole,
// through a writable stream, only when that stream is closed.
class PickedFolder {
  constructor(directory) { this.directory = directory; }
  // The entry of that name in any case, as DOS finds a file.
  async find(name) {
    for await (const [entryName, entry] of this.directory.entries()) {
      if (sameName(entryName, name)) return entry;
    }
    return null;
  }
  async read(entry) {
    if (entry.kind !== 'file') throw 5;
    const mode = { mode: 'readwrite' };
    if ((await entry.queryPermission(mode)) !== 'granted' &&
        (await entry.requestPermission(mode)) !== 'granted') throw 5;
    const file = await entry.getFile();
    const bytes = new Uint8Array(await file.arrayBuffer());
    bytes.stamp = stampOf(file);
    return bytes;
  }
  async stamp(entry) { return stampOf(await entry.getFile()); }
  async write(entry, bytes, from, to) {
    const stream = await entry.createWritable({ keepExistingData: true });
    try {
      await stream.write({ type: 'write', position: from, data: bytes.subarray(from, to) });
      await stream.close();
    } catch (error) {
      await stream.abort().catch(() => {});
      throw error;
    }
  }
  same(a, b) { return a.isSameEntry(b); }
}

// The one file the player picked or dropped, where the browser cannot
// work on a folder: the run works on a copy in memory, which the page
// offers for download once it is patched.
class CopyInMemory {
  constructor(file) { this.file = file; this.bytes = null; this.version = 0; }
  async find(name) { return sameName(this.file.name, name) ? this : null; }
  // Its bytes, shared by every open: a write makes a copy of its own.
  async read() {
    if (this.bytes === null) {
      this.bytes = new Uint8Array(await this.file.arrayBuffer());
      this.bytes.stamp = this.version;
    }
    return this.bytes;
  }
  async write(entry, bytes) {
    this.bytes = bytes;
    this.bytes.stamp = ++this.version;
    this.written = true;
  }
  async same(a, b) { return a === b; }
  async stamp() { return this.version; }
}

// The screen: 25 rows of text and the cursor, as the program leaves them.
const screen = $('screen');
const rows = [];
for (let i = 0; i < 25; i++) rows.push(screen.appendChild(document.createElement('div')));
function show(cells, rowCount, columns, cursorRow, cursorColumn) {
  for (let r = 0; r < rowCount; r++) {
    const text = String.fromCharCode(...cells.subarray(r * columns, (r + 1) * columns));
    if (r !== cursorRow) {
      rows[r].textContent = text;
      continue;
    }
    const cursor = document.createElement('span');
    cursor.className = 'cursor';
    cursor.textContent = text[cursorColumn] || ' ';
    rows[r].replaceChildren(text.slice(0, cursorColumn), cursor, text.slice(cursorColumn + 1));
  }
}

let audio = null;
function bell() {
  page.bells++;
  try {
    audio = audio || new AudioContext();
    const tone = audio.createOscillator();
    tone.connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.1);
  } catch (error) {
    // No sound here; the count still tells.
  }
}

// The end of a run, which the program's last call throws.
class Exit { constructor(status) { this.status = status; } }

// One run of one program: its module instantiated afresh, its keys, its
// open files.
class Run {
  constructor(program, folder, tail) {
    this.program = program;
    this.folder = folder;
    this.tail = tail;
    this.keys = [];
    this.keyWaiter = null;
    this.breakPressed = false;
    this.files = [];
    this.identities = [];
    this.exports = null;
    this.answer = 0;
    this.waiting = null;
    this.unwound = 0;
  }

  // The module's memory, which never grows.
  memory() { return this.view || (this.view = new Uint8Array(this.exports.memory.buffer)); }
  text(at) {
    const bytes = this.memory();
    let end = at;
    while (bytes[end] !== 0) end++;
    return String.fromCharCode(...bytes.subarray(at, end));
  }
  put(at, size, text) {
    const bytes = new TextEncoder().encode(text).subarray(0, size);
    this.memory().set(bytes, at);
    return bytes.length;
  }
  file(handle) {
    const file = this.files[handle];
    if (!file || file.closed) throw 103;
    return file;
  }

  // A key pressed while the run is on: the break key at once, any other
  // in turn.
  press(name) {
    if (name === null) this.breakPressed = true;
    if (this.keyWaiter) {
      const take = this.keyWaiter;
      this.keyWaiter = null;
      if (name === null) this.breakPressed = false;
      take(name);
    } else if (name !== null) {
      this.keys.push(name);
    }
  }
  nextKey() {
    if (this.breakPressed) {
      this.breakPressed = false;
      return Promise.resolve(null);
    }
    if (this.keys.length > 0) return Promise.resolve(this.keys.shift());
    return new Promise((take) => { this.keyWaiter = take; });
  }

  // Which file an entry is: the same number for every open of it.
  async identity(entry) {
    for (let i = 0; i < this.identities.length; i++) {
      if (await this.folder.same(this.identities[i], entry)) return i + 1;
    }
    this.identities.push(entry);
    return this.identities.length;
  }

  // The page's calls, as the module imports them. A call that waits
  // answers through a promise; the run is unwound meanwhile.
  calls() {
    const waits = (call) => (...args) => {
      const x = this.exports;
      if (x.asyncify_get_state() === 2) {
        x.asyncify_stop_rewind();
        return this.answer;
      }
      this.waiting = call(...args);
      this.unwound = x.unwind_state();
      x.asyncify_start_unwind(this.unwound);
      return 0;
    };
    const failing = (call) => (...args) => {
      try { return call(...args); } catch (error) { return -codeOf(error); }
    };
    const waitsFailing = (call) => waits(async (...args) => {
      try { return await call(...args); } catch (error) { return -codeOf(error); }
    });
    return {
      env: {
        // A check's place: where the code that called the function asking
        // for it goes on, as the browser's stack names the module's bytes.
        emscripten_return_address: () => {
          const frames = (new Error().stack || '').split('\n').filter((line) => /wasm-function/.test(line));
          const at = frames.length > 1 && /:0x([0-9a-f]+)/i.exec(frames[1]);
          return at ? parseInt(at[1], 16) : 0;
        },
      },
      page: {
        key: waits(async (at, size) => {
          const name = await this.nextKey();
          return name === null ? -1 : this.put(at, size, name);
        }),
        drop_keys: () => { this.keys = []; },
        break_pressed: () => {
          const pressed = this.breakPressed;
          this.breakPressed = false;
          return pressed ? 1 : 0;
        },
        show: (at, rowCount, columns, row, column) =>
          show(new Uint16Array(this.exports.memory.buffer, at, rowCount * columns), rowCount, columns, row, column),
        bell,
        command_tail: (at, size) => this.put(at, size, this.tail),
        exists: waits(async (at) => {
          try { return (await this.folder.find(this.text(at))) ? 1 : 0; } catch (error) { return 0; }
        }),
        // The file is read once: a second open of it, unchanged, takes the
        // bytes the first one read.
        open: waitsFailing(async (at) => {
          const entry = await this.folder.find(this.text(at));
          if (!entry) throw 2;
          if (this.files.length >= 16) throw 4;
          const identity = await this.identity(entry);
          const twin = this.files.find((f) => f.identity === identity);
          const bytes = twin && (await this.folder.stamp(entry)) === twin.read.stamp ? twin.read
            : await this.folder.read(entry);
          this.files.push({ entry, bytes, read: bytes, position: 0, dirty: null, identity });
          return this.files.length - 1;
        }),
        identity: (handle, at) => {
          new Uint32Array(this.exports.memory.buffer, at, 4).set([this.files[handle].identity, 0, 0, 0]);
        },
        seek: failing((handle, position) => { this.file(handle).position = position; return 0; }),
        read: failing((handle, at, count) => {
          const file = this.file(handle);
          const bytes = file.bytes.subarray(file.position, file.position + count);
          this.memory().set(bytes, at);
          file.position += bytes.length;
          return bytes.length;
        }),
        write: failing((handle, at, count) => {
          const file = this.file(handle);
          const end = file.position + count;
          if (end > file.bytes.length) {
            const longer = new Uint8Array(end);
            longer.set(file.bytes);
            file.bytes = longer;
          }
          if (file.bytes === file.read) file.bytes = file.read.slice();
          file.bytes.set(this.memory().subarray(at, at + count), file.position);
          const [from, to] = file.dirty || [file.position, end];
          file.dirty = [Math.min(from, file.position), Math.max(to, end)];
          file.position = end;
          return count;
        }),
        // Puts the written bytes on the disk, unless they are the ones it
        // holds already (a write undone): the file is replaced whole then.
        flush: waitsFailing(async (handle) => {
          const file = this.file(handle);
          if (!file.dirty) return 0;
          const [from, to] = file.dirty;
          const changed = file.bytes.length !== file.read.length ||
            file.bytes.subarray(from, to).some((b, i) => b !== file.read[from + i]);
          if (changed) await this.folder.write(file.entry, file.bytes, from, to);
          file.read = file.bytes;
          file.read.stamp = await this.folder.stamp(file.entry);
          file.dirty = null;
          return 0;
        }),
        // Whether the name leads to the handle's file now, and that file
        // is still the version read when it was opened.
        leads_to: waits(async (at, handle) => {
          try {
            const file = this.file(handle);
            const entry = await this.folder.find(this.text(at));
            if (!entry || !(await this.folder.same(entry, file.entry))) return 0;
            return (await this.folder.stamp(entry)) === file.read.stamp ? 1 : 0;
          } catch (error) {
            return 0;
          }
        }),
        length: failing((handle) => {
          const size = this.file(handle).bytes.length;
          return size >= 2 ** 31 ? -1 : size;
        }),
        close: failing((handle) => { this.file(handle).closed = true; return 0; }),
        report: (at) => { $('report').textContent = this.text(at).trim(); },
        exit: (status) => { throw new Exit(status); },
      },
    };
  }

  // Runs the program to its end; its exit status.
  async start() {
    const { instance } = await WebAssembly.instantiate(this.program.module, this.calls());
    const x = this.exports = instance.exports;
    try {
      x.run();
      while (x.asyncify_get_state() === 1) {
        x.asyncify_stop_unwind();
        this.answer = await this.waiting;
        x.asyncify_start_rewind(this.unwound);
        x.run();
      }
    } catch (error) {
      if (error instanceof Exit) return error.status;
      throw error;
    }
    return 0;
  }
}

// The page: the player's choices, the run, and what it ended with.
const page = {
  bells: 0,
  folder: null,
  run: null,
  status: null,
  download: null,
  // The game's folder, as the folder picker gives it (or any directory
  // handle of the same kind).
  useFolder(directory) {
    page.folder = new PickedFolder(directory);
    $('folder-name').textContent = 'Folder: ' + directory.name;
  },
  useFile(file) {
    page.folder = new CopyInMemory(file);
  },
  // The end of the run the page started last: a promise of its status.
  finished: null,
  // Runs the chosen program on the chosen folder or file, with the value.
  start() {
    page.finished = page.runToEnd();
    return page.finished;
  },
  async runToEnd() {
    const program = PROGRAMS.find((p) => p.name === document.querySelector('input[name=game]:checked').value);
    const folder = page.folder || new CopyInMemory(new File([], ''));
    page.status = null;
    page.download = null;
    $('report').textContent = '';
    $('status').textContent = 'Running ' + program.title + '.';
    $('download').hidden = true;
    $('run').disabled = true;
    page.run = new Run(program, folder, $('value').value);
    screen.focus();
    let status;
    try {
      status = await page.run.start();
    } catch (error) {
      status = 241;
      $('report').textContent = 'The program stopped: ' + error;
    }
    page.run = null;
    page.status = status;
    $('run').disabled = false;
    $('status').textContent = 'Exit status ' + status + ': ' + (ENDINGS[status] || 'a failure, code ' + status + '.');
    if (status === 0 && folder instanceof CopyInMemory && folder.written) offerDownload(program, folder);
    return status;
  },
};
window.page = page;

// The patched copy, under the game's file name, with what to do with it.
function offerDownload(program, copy) {
  page.download = new Blob([copy.bytes], { type: 'application/octet-stream' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(page.download);
  link.download = program.target;
  link.textContent = 'Save the patched ' + program.target;
  $('download').replaceChildren(link, ' and put it in the game\'s folder in the place of the ' + program.target +
    ' there: the file on your disk has not been changed yet.');
  $('download').hidden = false;
}

// Keys go to a run that is on; Ctrl-C is its break key.
const KEYS_OF_THEIR_OWN = /^(Shift|Control|Alt|Meta|AltGraph|CapsLock|NumLock|ScrollLock|Dead|Unidentified)$/;
window.addEventListener('keydown', (event) => {
  if (!page.run || KEYS_OF_THEIR_OWN.test(event.key)) return;
  event.preventDefault();
  if (event.ctrlKey && (event.key === 'c' || event.key === 'C')) {
    page.run.press(null);
  } else if (event.ctrlKey && /^[a-zA-Z]$/.test(event.key)) {
    page.run.press(String.fromCharCode(event.key.toUpperCase().charCodeAt(0) - 64));
  } else {
    page.run.press(event.key);
  }
});

$('setup').addEventListener('submit', (event) => {
  event.preventDefault();
  if (!page.run) page.start();
});
$('file').addEventListener('change', () => {
  if ($('file').files.length > 0) page.useFile($('file').files[0]);
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dropping');
  if (event.dataTransfer.files.length > 0) page.useFile(event.dataTransfer.files[0]);
});
if (window.showDirectoryPicker) {
  $('folder-choice').hidden = false;
  $('file-choice').hidden = true;
  $('pick-folder').addEventListener('click', async () => {
    try {
      page.useFolder(await window.showDirectoryPicker({ mode: 'readwrite' }));
    } catch (error) {
      $('folder-name').textContent = 'No folder picked.';
    }
  });
}
