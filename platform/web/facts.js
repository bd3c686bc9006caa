'use strict';
// The browser's side of the programs, in the sections the build joins in
// this order: the build's facts (this one), the files, the console, the
// process, the start of a run, and the page. The programs themselves are
// WebAssembly modules, one for each, built from the same program logic as
// the native programs.

// The build's facts: each program with its game and module (base64), the
// failure codes by their names, and the page's calls that wait, as
// internal.h declares them.
const PROGRAMS = @PROGRAMS@;
for (const program of PROGRAMS) program.module = Uint8Array.from(atob(program.module), (c) => c.charCodeAt(0));
const FailureCode = Object.freeze(@FAILURE_CODES@);
const InterruptedStatus = @INTERRUPTED_STATUS@;
const WAITING_CALLS = Object.freeze(@WAITING_CALLS@);

const $ = (id) => document.getElementById(id);
