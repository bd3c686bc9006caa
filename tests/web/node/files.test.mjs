// The file sources on stand-ins: a folder as the browser's file system
// gives one, a picked file as Node's File, and the run's file calls on
// them, without a browser.
import test from 'node:test';
import assert from 'node:assert/strict';
import { load } from './setup.mjs';

const { PickedFolder, CopyInMemory, fileCalls, codeOf, standsFor, LARGEST_READ } = await load('files');
const { FailureCode } = await load('facts');

// A folder of the browser's file system, in memory: its entries by name,
// each a file handle whose writable stream replaces it whole on close.
class StandInFolder {
  constructor(name, files) {
    this.name = name;
    this.kind = 'directory';
    this.files = new Map(Object.entries(files).map(([n, bytes]) => [n, new StandInEntry(n, bytes)]));
  }
  async *entries() { for (const entry of this.files.values()) yield [entry.name, entry]; }
  async *keys() { for (const name of this.files.keys()) yield name; }
}
class StandInEntry {
  constructor(name, bytes) {
    this.name = name;
    this.kind = 'file';
    this.bytes = Uint8Array.from(bytes);
    this.modified = 1;
    this.writes = 0;
  }
  async queryPermission() { return 'granted'; }
  async getFile() { return new File([this.bytes], this.name, { lastModified: this.modified }); }
  async createWritable() {
    const next = this.bytes.slice();
    return {
      write: async ({ position, data }) => next.set(data, position),
      close: async () => { this.bytes = next; this.modified++; this.writes++; },
      abort: async () => {},
    };
  }
  async isSameEntry(other) { return other === this; }
}

// A run's side of the file calls: its memory, the name at an address, its
// records of what it wrote.
function standInRun(folder) {
  const memory = new Uint8Array(4096);
  return {
    folder, written: new Map(), heldAlready: new Set(), scanMs: null,
    memory: () => memory,
    text: (at) => String.fromCharCode(...memory.subarray(at, memory.indexOf(0, at))),
    name(text) { memory.set(new TextEncoder().encode(text + '\0'), 0); return 0; },
  };
}

test('a picked file stands for the game\'s file in any case, or as a browser names a second download', () => {
  const cases = [
    ['RB.EXE', true], ['rb.exe', true], ['Rb.Exe', true], ['RB (1).EXE', true], ['RB(1).EXE', true],
    ['rb (12).exe', true], ['RB (1)', false], ['RB.EXE (1)', false], ['RB (x).EXE', false], ['RBX.EXE', false],
    ['AP.EXE', false], ['RB (1).EXE.part', false], ['', false],
  ];
  for (const [picked, stands] of cases) assert.equal(standsFor(picked, 'RB.EXE'), stands, picked);
});

test('in a folder, the entry of exactly that name, else the first in name order that differs only in case', async () => {
  const folder = new PickedFolder(new StandInFolder('GAME', { 'rb.exe': [1], 'Rb.exe': [2], 'rB.EXE': [3] }));
  assert.equal((await folder.find('rb.exe')).name, 'rb.exe');
  assert.equal((await folder.find('RB.EXE')).name, 'Rb.exe');
  assert.equal(await folder.find('AP.EXE'), null);
  assert.deepEqual(await folder.names(), ['rb.exe', 'Rb.exe', 'rB.EXE']);
});

test('a write reaches the folder only when it changes a byte; every open of one file has one identity', async () => {
  const entry = new StandInFolder('GAME', { 'RB.EXE': [10, 20, 30, 40] });
  const run = standInRun(new PickedFolder(entry));
  const calls = fileCalls(run);
  const first = await calls.open(run.name('rb.exe'));
  const second = await calls.open(run.name('RB.EXE'));
  const identity = (handle) => {
    calls.identity(handle, 64);
    return new Uint32Array(run.memory().buffer, 64, 4)[0];
  };
  assert.equal(identity(first), identity(second));
  assert.equal(calls.length(first), 4);
  // The same bytes written back: nothing goes to the disk.
  run.memory().set([20, 30], 128);
  calls.seek(first, 1);
  assert.equal(calls.write(first, 128, 2), 2);
  assert.equal(await calls.flush(first), 0);
  assert.equal(entry.files.get('RB.EXE').writes, 0);
  assert.equal(run.heldAlready.size, 1);
  // Another byte: the file replaced, and recorded with its new bytes.
  run.memory()[128] = 99;
  calls.seek(first, 2);
  calls.write(first, 128, 1);
  await calls.flush(first);
  assert.deepEqual([...entry.files.get('RB.EXE').bytes], [10, 20, 99, 40]);
  assert.deepEqual([...run.written.values()][0], Uint8Array.from([10, 20, 99, 40]));
  // The name still leads to the file, as the run knows it now.
  assert.equal(await calls.leads_to(run.name('RB.EXE'), first), 1);
  entry.files.get('RB.EXE').modified++;
  assert.equal(await calls.leads_to(run.name('RB.EXE'), first), 0);
  calls.close(first);
  assert.throws(() => calls.read(first, 0, 1), (code) => code === FailureCode.FileNotOpen);
});

test('a missing file, too many open files and the browser\'s errors give the programs\' codes', async () => {
  const run = standInRun(new PickedFolder(new StandInFolder('GAME', { 'RB.EXE': [1] })));
  const calls = fileCalls(run);
  await assert.rejects(calls.open(run.name('AP.EXE')), (code) => code === FailureCode.FileNotFound);
  assert.equal(await calls.exists(run.name('AP.EXE')), 0);
  assert.equal(await calls.exists(run.name('rb.EXE')), 1);
  for (let i = 0; i < 16; i++) await calls.open(run.name('RB.EXE'));
  await assert.rejects(calls.open(run.name('RB.EXE')), (code) => code === FailureCode.NoFreeHandle);
  const named = (name) => Object.assign(new Error(name), { name });
  assert.equal(codeOf(named('NotAllowedError')), FailureCode.AccessDenied);
  assert.equal(codeOf(named('NotReadableError')), FailureCode.GeneralFailure);
  assert.equal(codeOf(named('QuotaExceededError')), FailureCode.DiskFull);
  assert.equal(codeOf(named('SomethingNew')), FailureCode.HostError);
  assert.equal(codeOf(FailureCode.LockViolation), FailureCode.LockViolation);
});

test('a copy in memory is never its file: a write stays in the copy, saved under the game\'s name', async () => {
  const file = new File([Uint8Array.from([1, 2, 3])], 'RB (1).EXE');
  const copy = new CopyInMemory(file);
  const run = standInRun(copy);
  const calls = fileCalls(run);
  assert.equal(await calls.exists(run.name('AP.EXE')), 0);
  const handle = await calls.open(run.name('RB.EXE'));
  run.memory()[200] = 7;
  calls.write(handle, 200, 1);
  await calls.flush(handle);
  assert.deepEqual([...run.written.values()][0], Uint8Array.from([7, 2, 3]));
  assert.deepEqual([...new Uint8Array(await file.arrayBuffer())], [1, 2, 3]);
  assert.equal(copy.saveAs(), 'RB.EXE');
  assert.equal(new CopyInMemory(new File([], 'rb.exe')).saveAs(), 'rb.exe');
});

test('a file of 2 GiB or more is not read: its length is -1 and it gives no byte', async () => {
  let read = false;
  const huge = { name: 'RB.EXE', size: LARGEST_READ + 1, lastModified: 0, arrayBuffer: async () => { read = true; } };
  const run = standInRun(new CopyInMemory(huge));
  const calls = fileCalls(run);
  const handle = await calls.open(run.name('RB.EXE'));
  assert.equal(calls.length(handle), -1);
  assert.equal(calls.read(handle, 0, 100), 0);
  assert.throws(() => calls.write(handle, 0, 1), (code) => code === FailureCode.AccessDenied);
  assert.equal(read, false);
});
