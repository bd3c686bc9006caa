// The build's facts, as the page holds them in its block of JSON (a test
// in Node gives the same text as globalThis.PAGE_FACTS): each program
// with its game, the file it patches and its WebAssembly module (base64),
// the failure codes by their names, the exit status of a run the break
// key ended, and the page's calls that wait, as internal.h declares them.
const facts = JSON.parse(globalThis.PAGE_FACTS ?? document.getElementById('facts').textContent);

const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

export const PROGRAMS = Object.freeze(facts.programs.map((p) => Object.freeze({ ...p, module: bytesOf(p.module) })));
export const FailureCode = Object.freeze(facts.failureCodes);
export const InterruptedStatus = facts.interruptedStatus;
export const WAITING_CALLS = Object.freeze(facts.waitingCalls);
