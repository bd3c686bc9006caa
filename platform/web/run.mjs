// One run of a program: its module instantiated afresh, its memory, and
// the driver that lets the module's calls wait for the browser. A call
// named in WAITING_CALLS answers through a promise: the module's flow is
// unwound out of it (binaryen's asyncify step), the run waits for the
// promise here, and the flow is wound up again into the same call, which
// then returns the answer.
import { WAITING_CALLS, FailureCode } from './facts.mjs';
import { fileCalls, codeOf } from './files.mjs';
import { consoleCalls } from './console.mjs';
import { Exit, processCalls } from './process.mjs';

// The asyncify step's states, as asyncify_get_state gives them.
export const Asyncify = Object.freeze({ Normal: 0, Unwinding: 1, Rewinding: 2 });

// program: one of PROGRAMS; folder: what the run works on (files.mjs);
// tail: the value typed; keys: the run's Keys; screen: where it shows
// its screen and rings its bell.
export class Run {
  constructor({ program, folder, tail, keys, screen }) {
    this.program = program;
    this.folder = folder;
    this.tail = tail;
    this.keys = keys;
    this.screen = screen;
    this.report = '';
    this.written = new Map();  // each file the run wrote, with its bytes
    this.heldAlready = new Set();  // each file that held what the run wrote
    this.scanMs = null;        // how long the scan took
    this.exports = null;
    this.view = null;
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
  // text put at at as UTF-8: its length, or -1 when it does not fit in
  // size bytes (nothing is put then).
  put(at, size, text) {
    const bytes = new TextEncoder().encode(text);
    if (bytes.length > size) return -1;
    this.memory().set(bytes, at);
    return bytes.length;
  }

  // A call that waits: the first time through, it starts the wait and
  // unwinds; wound up again, it returns the answer.
  waits(call) {
    return (...args) => {
      const x = this.exports;
      if (x.asyncify_get_state() === Asyncify.Rewinding) {
        x.asyncify_stop_rewind();
        return this.answer;
      }
      this.waiting = call(...args);
      this.unwound = x.unwind_state();
      x.asyncify_start_unwind(this.unwound);
      return 0;
    };
  }

  // The page's calls, as the module imports them. A failure a call throws
  // (a failure code, or a browser's error) is given as a negative code.
  calls() {
    const process = processCalls(this);
    const plain = { ...consoleCalls(this), ...fileCalls(this), ...process.page };
    const failing = (error) => {
      if (error instanceof Exit) throw error;
      return -codeOf(error);
    };
    const page = {};
    for (const name of WAITING_CALLS) {
      if (!plain[name]) throw new Error('internal.h says the page call ' + name + ' waits, and the page has none');
    }
    for (const [name, call] of Object.entries(plain)) {
      if (WAITING_CALLS.includes(name)) {
        page[name] = this.waits(async (...args) => {
          try { return await call(...args); } catch (error) { return failing(error); }
        });
        continue;
      }
      page[name] = (...args) => {
        let result;
        try { result = call(...args); } catch (error) { return failing(error); }
        if (result instanceof Promise) throw new Error('the page call ' + name + ' waits: internal.h must say so');
        return result;
      };
    }
    return { env: process.env, page };
  }

  // Runs the program to its end; its exit status. instantiate makes the
  // module's instance from its bytes and calls (a test's stand-in may).
  async start(instantiate = WebAssembly.instantiate) {
    const { instance } = await instantiate(this.program.module, this.calls());
    const x = this.exports = instance.exports;
    try {
      x.run();
      while (x.asyncify_get_state() === Asyncify.Unwinding) {
        x.asyncify_stop_unwind();
        this.answer = await this.waiting;
        x.asyncify_start_rewind(this.unwound);
        x.run();
      }
    } catch (error) {
      if (error instanceof Exit) return error.status;
      throw error;
    }
    return FailureCode.NoFailure;
  }
}
