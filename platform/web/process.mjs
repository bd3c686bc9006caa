// The process: the place of a check, the report line, and the end of a
// run, which the module's last call throws.
export class Exit { constructor(status) { this.status = status; } }

export function processCalls(run) {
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
      report: (at) => { run.report = run.text(at).trim(); },
      exit: (status) => { throw new Exit(status); },
    },
  };
}
