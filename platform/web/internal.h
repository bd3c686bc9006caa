// What the web page's service files share among themselves: the calls into
// the page's script, which gives the browser's side of every service.
#ifndef PLATFORM_WEB_INTERNAL_H
#define PLATFORM_WEB_INTERNAL_H

#include <stdint.h>

#include "platform/shared/shared.h"

// The page's calls. A failure comes back as a negative failure code. The
// ones declared with PAGE_WAITS wait for the browser (a key, the file
// system): while they wait, the program's flow is unwound into the page,
// and wound up again where it was once they answer, so that the program
// logic runs as the one thread it is. This file is the one list of them:
// the build reads the PAGE_WAITS lines for the asyncify step that does the
// unwinding, and gives the page's script the same names, which it wraps.
#define PAGE_CALL(name) extern "C" __attribute__((import_module("page"), import_name(#name)))
#define PAGE_WAITS(name) PAGE_CALL(name)

// The next key, by its name as the page's keyboard events give it (the
// character itself, or a name such as "ArrowUp"), into name; its length,
// or -1 for the break key (Ctrl-C).
PAGE_WAITS(key) int32_t PageKey(char* name, int32_t size);
// Throws away the keys typed and not yet read.
PAGE_CALL(drop_keys) void PageDropKeys();
// Whether the break key was pressed since the last time it answered yes.
PAGE_CALL(break_pressed) int32_t PageBreakPressed();
// Shows the screen: rows by columns cells of Unicode glyphs, the cursor at
// row and column (from 0).
PAGE_CALL(show) void PageShow(const uint16_t* cells, int32_t rows, int32_t columns, int32_t row, int32_t column);
PAGE_CALL(bell) void PageBell();
// The command line after the program's name: the value the player typed,
// its length; -1 when it does not fit in size bytes.
PAGE_CALL(command_tail) int32_t PageCommandTail(char* text, int32_t size);

// Whether the game's folder holds an entry of that name.
PAGE_WAITS(exists) int32_t PageExists(const char* name);
// Opens the named file for reading and writing, its bytes read into the
// page's memory (none of a file of 2 GiB or more); the handle.
PAGE_WAITS(open) int32_t PageOpen(const char* name);
// The four words that tell the handle's file apart from every other.
PAGE_CALL(identity) void PageIdentity(int32_t handle, uint32_t* words);
PAGE_CALL(seek) int32_t PageSeek(int32_t handle, int32_t position);
// Moves count bytes at the position, from the page's copy of the file or
// into it; the count moved.
PAGE_CALL(read) int32_t PageRead(int32_t handle, void* buffer, int32_t count);
PAGE_CALL(write) int32_t PageWrite(int32_t handle, const void* buffer, int32_t count);
// Puts what was written on the disk, the whole file replaced at once; 0.
PAGE_WAITS(flush) int32_t PageFlush(int32_t handle);
// Whether the name leads to the handle's file now.
PAGE_WAITS(leads_to) int32_t PageLeadsTo(const char* name, int32_t handle);
// The file's size, -1 for one of 2 GiB or more.
PAGE_CALL(length) int32_t PageLength(int32_t handle);
PAGE_CALL(close) int32_t PageClose(int32_t handle);

// The end of the run: the report line, then the exit status, after which
// the page stops the program.
PAGE_CALL(report) void PageReport(const char* line);
PAGE_CALL(exit) void PageExit(int32_t status);

// A failure the page gave, recorded for the next FailureCheck; true when
// result is none.
inline bool Answered(int32_t result) {
  if (result >= 0) return true;
  SetFailure(static_cast<uint8_t>(-result));
  return false;
}

// Clears the screen and starts the console; the page always has one.
bool StartConsole();

#endif
