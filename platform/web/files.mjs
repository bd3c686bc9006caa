// Files: what the run works on, the game's folder in place or one file as
// a copy in memory. Both give the run the same calls, with the same
// arguments; a failure is thrown as a failure code or as the browser's
// error, which codeOf turns into one.
//
//   find(name)           the entry of that name, in any case as DOS finds
//                        a file, or null
//   open(entry)          the entry as it is now: a Version
//   stamp(entry)         what tells the entry's version from any other
//   write(entry, bytes, from, to)  puts bytes[from, to) of the file's
//                        new bytes on the disk, the file replaced whole
//   same(a, b)           whether two entries are the same file
//   names()              the names of the entries there, for the page's
//                        words before a run
//   describe(), where(entry), unchanged()  the folder or file, an entry,
//                        and the words for a run that wrote nothing, for
//                        the page's lines
import { FailureCode } from './facts.mjs';

// A file as one open found it: its size, its bytes (null for a file of
// 2 GiB or more, which the program never reads) and its stamp.
export class Version {
  constructor(size, bytes, stamp) {
    this.size = size;
    this.bytes = bytes;
    this.stamp = stamp;
  }
}

// Sizes from here on do not fit the program's 32-bit count: such a file is
// no game of these, and the page does not read it.
export const LARGEST_READ = 2 ** 31 - 1;

// How many bytes the page has read from files, since it was opened.
export const reading = { bytes: 0 };

export const sameName = (a, b) => a.toUpperCase() === b.toUpperCase();

// Whether a picked file's name stands for the file name: the same in any
// case, or that name with the mark a browser gives a second download of
// it ("RB (1).EXE" in Chromium, "RB(1).EXE" in Firefox).
export function standsFor(picked, name) {
  if (sameName(picked, name)) return true;
  const dot = name.lastIndexOf('.');
  const [stem, extension] = dot < 0 ? [name, ''] : [name.slice(0, dot), name.slice(dot)];
  const marked = /^(.*?) ?\(\d+\)(\.[^.]*)?$/.exec(picked);
  return marked !== null && sameName(marked[1], stem) && sameName(marked[2] || '', extension);
}

// When a file was last written, and its size.
const stampOf = (file) => file.lastModified + ':' + file.size;

async function versionOf(file, stamp) {
  let bytes = null;
  if (file.size <= LARGEST_READ) {
    bytes = new Uint8Array(await file.arrayBuffer());
    reading.bytes += bytes.length;
  }
  return new Version(file.size, bytes, stamp);
}

// The failure code a browser's error stands for, by the error's name.
const BROWSER_FAILURES = {
  NotAllowedError: FailureCode.AccessDenied,
  SecurityError: FailureCode.AccessDenied,
  TypeMismatchError: FailureCode.AccessDenied,
  NotFoundError: FailureCode.FileNotFound,
  NoModificationAllowedError: FailureCode.LockViolation,
  QuotaExceededError: FailureCode.DiskFull,
  NotReadableError: FailureCode.GeneralFailure,
};
export const codeOf = (error) =>
  (typeof error === 'number' ? error : BROWSER_FAILURES[error && error.name] || FailureCode.HostError);

// The game's folder, picked or dropped, where the browser lets a page work
// on a folder: its file is read whole when it is opened, and replaced
// whole, through a writable stream, only when that stream is closed.
export class PickedFolder {
  constructor(directory) { this.directory = directory; }
  get name() { return this.directory.name; }
  describe() { return 'the folder ' + this.directory.name + ', in place'; }
  where(entry) { return entry.name + ' in the folder ' + this.directory.name; }
  unchanged() { return 'every file in the folder ' + this.directory.name + ' is as it was'; }
  // The rule of services.h: the entry of exactly that name, else the
  // first in the order of their names of those that differ only in case.
  async find(name) {
    let best = null;
    for await (const [entryName, entry] of this.directory.entries()) {
      if (entryName === name) return entry;
      if (sameName(entryName, name) && (best === null || entryName < best.name)) best = entry;
    }
    return best;
  }
  async names() {
    const names = [];
    for await (const entryName of this.directory.keys()) names.push(entryName);
    return names;
  }
  async open(entry) {
    if (entry.kind !== 'file') throw FailureCode.AccessDenied;
    const mode = { mode: 'readwrite' };
    if ((await entry.queryPermission(mode)) !== 'granted' &&
        (await entry.requestPermission(mode)) !== 'granted') throw FailureCode.AccessDenied;
    const file = await entry.getFile();
    return versionOf(file, stampOf(file));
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
  async same(a, b) { return a.isSameEntry(b); }
}

// The one file the player picked or dropped, where the page cannot work on
// its folder: a run works on a copy of it in memory, made afresh for each
// run, and what the run writes stays in the copy, which the page then
// offers for download. The file on the disk is never written. A file
// picked under a browser's name for a second download of the game's file
// is taken as that file, and its copy is offered under the game's name.
export class CopyInMemory {
  constructor(file) {
    this.file = file;
    this.version = null;
    this.writes = 0;
    this.takenAs = null;
  }
  get name() { return this.file.name; }
  describe() {
    return 'the file ' + this.file.name + ' (' + this.file.size.toLocaleString('en') + ' bytes), as a copy in memory';
  }
  where() { return this.file.name; }
  unchanged() { return this.file.name + ' on your disk is as it was, and there is no copy to save'; }
  // The name the copy is saved under.
  saveAs() { return this.takenAs || this.file.name; }
  async find(name) {
    if (!standsFor(this.file.name, name)) return null;
    if (!sameName(this.file.name, name)) this.takenAs = name;
    return this;
  }
  async names() { return [this.file.name]; }
  // Its bytes, shared by every open: a write makes a copy of its own.
  async open() {
    if (this.version === null) this.version = await versionOf(this.file, 0);
    return this.version;
  }
  async stamp() { return this.writes; }
  async write(entry, bytes) {
    this.writes++;
    this.version = new Version(bytes.length, bytes, this.writes);
  }
  async same(a, b) { return a === b; }
  // A fresh copy for the next run, read from the file again.
  afresh() {
    this.version = null;
    this.writes = 0;
    this.takenAs = null;
    return this;
  }
  // The download of what a run wrote.
  async download(bytes) { return new Blob([bytes]); }
  // Where the player puts the file saved.
  placeOf(name) { return 'in the game\'s folder in the place of the ' + name + ' there'; }
}

// Whether the browser still reads a picked file as it was picked. Some
// engines read a picked file only as it was when it was picked, and refuse
// it once it has changed on the disk (a saved copy put in its place): the
// player then picks it again.
export async function stillReadable(file) {
  try {
    await file.slice(0, 1).arrayBuffer();
    return true;
  } catch (error) {
    return false;
  }
}

// One open of a file by the run.
class OpenFile {
  constructor(entry, identity, version) {
    this.entry = entry;
    this.identity = identity;  // the same number for every open of the file
    this.disk = version;       // the file as the disk holds it, as far as the run knows
    this.bytes = version.bytes;  // the file as this open sees it, with what it wrote
    this.position = 0;
    this.dirty = null;         // [from, to): the bytes written and not yet flushed
    this.closed = false;
    this.opened = performance.now();  // when the open answered
    this.bytesRead = 0;
  }
  get size() { return this.bytes === null ? this.disk.size : this.bytes.length; }
}

// The page's file calls, as the module imports them, for one run on one
// folder or copy. The run's writes are recorded in written: each file the
// page wrote, with the bytes it left there; and in heldAlready, each file
// the run wrote bytes to that it held already, which the page then left
// as it was. The scan's time is recorded in scanMs: from the open of the
// handle that read the most to its close.
const MOST_OPEN_FILES = 16;

export function fileCalls(run) {
  const folder = run.folder;
  const files = [];
  const identities = [];
  let mostRead = -1;
  const fileOf = (handle) => {
    const file = files[handle];
    if (!file || file.closed) throw FailureCode.FileNotOpen;
    return file;
  };
  const identityOf = async (entry) => {
    for (let i = 0; i < identities.length; i++) {
      if (await folder.same(identities[i], entry)) return i + 1;
    }
    identities.push(entry);
    return identities.length;
  };
  return {
    exists: async (at) => {
      try { return (await folder.find(run.text(at))) ? 1 : 0; } catch (error) { return 0; }
    },
    // The file is read once: a second open of it, unchanged, takes the
    // bytes the first one read.
    open: async (at) => {
      const entry = await folder.find(run.text(at));
      if (!entry) throw FailureCode.FileNotFound;
      if (files.length >= MOST_OPEN_FILES) throw FailureCode.NoFreeHandle;
      const identity = await identityOf(entry);
      const twin = files.find((f) => f.identity === identity);
      const version = twin && (await folder.stamp(entry)) === twin.disk.stamp ? twin.disk : await folder.open(entry);
      files.push(new OpenFile(entry, identity, version));
      return files.length - 1;
    },
    identity: (handle, at) => {
      new Uint32Array(run.memory().buffer, at, 4).set([fileOf(handle).identity, 0, 0, 0]);
    },
    seek: (handle, position) => { fileOf(handle).position = position; return 0; },
    read: (handle, at, count) => {
      const file = fileOf(handle);
      if (file.bytes === null) return 0;
      const bytes = file.bytes.subarray(file.position, file.position + count);
      run.memory().set(bytes, at);
      file.position += bytes.length;
      file.bytesRead += bytes.length;
      return bytes.length;
    },
    write: (handle, at, count) => {
      const file = fileOf(handle);
      if (file.bytes === null) throw FailureCode.AccessDenied;
      const end = file.position + count;
      if (end > file.bytes.length) {
        const longer = new Uint8Array(end);
        longer.set(file.bytes);
        file.bytes = longer;
      }
      if (file.bytes === file.disk.bytes) file.bytes = file.disk.bytes.slice();
      file.bytes.set(run.memory().subarray(at, at + count), file.position);
      const [from, to] = file.dirty || [file.position, end];
      file.dirty = [Math.min(from, file.position), Math.max(to, end)];
      file.position = end;
      return count;
    },
    // Puts the written bytes on the disk, unless they are the ones it
    // holds already (a write undone): the file is replaced whole then.
    flush: async (handle) => {
      const file = fileOf(handle);
      if (!file.dirty) return 0;
      const [from, to] = file.dirty;
      const old = file.disk.bytes;
      const changed = file.bytes.length !== old.length || file.bytes.subarray(from, to).some((b, i) => b !== old[from + i]);
      if (changed) {
        await folder.write(file.entry, file.bytes, from, to);
        run.written.set(file.entry, file.bytes);
      } else if (!run.written.has(file.entry)) {
        run.heldAlready.add(file.entry);
      }
      file.disk = new Version(file.bytes.length, file.bytes, await folder.stamp(file.entry));
      file.dirty = null;
      return 0;
    },
    // Whether the name leads to the handle's file now, and that file is
    // still the version read when it was opened.
    leads_to: async (at, handle) => {
      try {
        const file = fileOf(handle);
        const entry = await folder.find(run.text(at));
        if (!entry || !(await folder.same(entry, file.entry))) return 0;
        return (await folder.stamp(entry)) === file.disk.stamp ? 1 : 0;
      } catch (error) {
        return 0;
      }
    },
    length: (handle) => {
      const size = fileOf(handle).size;
      return size > LARGEST_READ ? -1 : size;
    },
    close: (handle) => {
      const file = fileOf(handle);
      file.closed = true;
      if (file.bytesRead > mostRead) {
        mostRead = file.bytesRead;
        run.scanMs = performance.now() - file.opened;
      }
      return 0;
    },
  };
}
