// The asyncify driver on stand-in exports, and the programs' own modules
// run in Node on a copy in memory, without a browser: what a run shows,
// its exit status and what it writes.
import test from 'node:test';
import assert from 'node:assert/strict';
import { load } from './setup.mjs';
import { Anchor, KeldraDistances, KeldraValue5, keldraGame, sitesOf } from './games.mjs';

const { Run, Asyncify } = await load('run');
const { Keys, BREAK_KEY } = await load('keys');
const { CopyInMemory } = await load('files');
const { PROGRAMS, FailureCode, InterruptedStatus } = await load('facts');

// A screen that keeps the rows the run shows.
class StandInScreen {
  constructor() { this.rows = []; this.bells = 0; }
  show(cells, rowCount, columns) {
    this.rows = [];
    for (let r = 0; r < rowCount; r++) {
      this.rows.push(String.fromCharCode(...cells.subarray(r * columns, (r + 1) * columns)).replace(/ +$/, ''));
    }
  }
  bell() { this.bells++; }
}

// An instance whose run makes the calls of steps in turn, as a module
// built with the asyncify step does: a call that waits unwinds the run,
// which is wound up into the same call for its answer. The answers are
// kept in answers; the last step's answer is the exit status.
function standInInstance(steps, answers) {
  let state = Asyncify.Normal;
  let step = 0;
  const exports = {
    memory: new WebAssembly.Memory({ initial: 1 }),
    asyncify_get_state: () => state,
    asyncify_start_unwind: () => { state = Asyncify.Unwinding; },
    asyncify_stop_unwind: () => { state = Asyncify.Normal; },
    asyncify_start_rewind: () => { state = Asyncify.Rewinding; },
    asyncify_stop_rewind: () => { state = Asyncify.Normal; },
    unwind_state: () => 1024,
  };
  return (calls) => {
    exports.run = () => {
      while (step < steps.length) {
        const answer = steps[step](calls.page);
        if (state === Asyncify.Unwinding) return;
        answers.push(answer);
        step++;
      }
    };
    return { instance: { exports } };
  };
}

const keldra = PROGRAMS.find((p) => p.name === 'keldra');

test('a call that waits is answered in the same call, a failure as its negative code, and exit ends the run', async () => {
  const keys = new Keys();
  const run = new Run({ program: keldra, folder: new CopyInMemory(new File([], 'RB.EXE')), tail: '7', keys,
    screen: new StandInScreen() });
  const answers = [];
  const instantiate = standInInstance([
    (page) => page.command_tail(0, 16),
    (page) => page.key(16, 8),
    (page) => page.open(32),
    (page) => page.exists(48),
    (page) => page.exit(answers[0] * 10 + answers[1]),
  ], answers);
  setTimeout(() => keys.press('y'), 10);
  const ended = run.start((module, calls) => {
    const made = instantiate(calls);
    new Uint8Array(made.instance.exports.memory.buffer).set(new TextEncoder().encode('AP.EXE\0'), 32);
    new Uint8Array(made.instance.exports.memory.buffer).set(new TextEncoder().encode('RB.EXE\0'), 48);
    return made;
  });
  assert.equal(await ended, 11);
  assert.deepEqual(answers, [1, 1, -FailureCode.FileNotFound, 1]);
  assert.equal(run.text(0), '7');
  assert.equal(run.text(16), 'y');
});

// A run of KELDRA with the value, its prompt answered with key.
async function runKeldra(value, key, bytes = keldraGame()) {
  const keys = new Keys((awaited) => { if (awaited) setTimeout(() => keys.press(key)); });
  const screen = new StandInScreen();
  const run = new Run({ program: keldra, folder: new CopyInMemory(new File([bytes], 'RB.EXE')), tail: value, keys,
    screen });
  const status = await run.start();
  return { status, rows: screen.rows, written: [...run.written.values()][0] || null, run };
}

test('KELDRA\'s module patches a copy in memory, and writes nothing when cancelled or broken', async () => {
  const patched = await runKeldra('5', 'y');
  assert.equal(patched.status, FailureCode.NoFailure);
  assert.deepEqual(sitesOf(patched.written), KeldraValue5);
  assert.equal(patched.rows[11], 'Patch Complete');
  assert.equal(patched.rows[9], '  Dead Zone And Response Have Been Patched');
  const unchanged = keldraGame();
  KeldraDistances.forEach((d) => { unchanged[Anchor + d] = patched.written[Anchor + d]; });
  assert.deepEqual(patched.written, unchanged);
  assert.ok(patched.run.scanMs >= 0);

  const cancelled = await runKeldra('5', 'n');
  assert.equal(cancelled.status, FailureCode.NoFailure);
  assert.equal(cancelled.written, null);
  assert.equal(cancelled.rows[18], 'Patch Cancelled');

  const broken = await runKeldra('5', BREAK_KEY);
  assert.equal(broken.status, InterruptedStatus);
  assert.equal(broken.written, null);
  assert.match(broken.rows[16], /\(Y\/N\)\? \^C$/);

  const syntax = await runKeldra('33', 'y');
  assert.equal(syntax.rows[8], 'Patch Not Installed');
  assert.equal(syntax.written, null);
});
