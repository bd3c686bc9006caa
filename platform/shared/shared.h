// The steps of the services that are the same on every platform, written
// once, and the primitives each platform gives them: what a platform's
// services may use beyond the interface of services.h. The primitives'
// names begin with Port (PortPutGlyph, PortSettleRun): each platform's
// port defines them, and only the shared steps call them; a name without
// it here is a shared step, written once in shared.cpp, and services.h's
// names (WriteText) are what the program logic calls.
#ifndef PLATFORM_SHARED_SHARED_H
#define PLATFORM_SHARED_SHARED_H

#include <stdint.h>

#include "platform/services.h"

// Fails the operation on a file that is not open (103); true when it is
// open.
bool CheckOpen(const ByteFile& file);

// The way the file services move bytes: one request of count bytes at
// the file's position, on the platform's raw call. A read answers the
// count read (fewer at the end of the file is no failure); a write the
// count written, and fewer than asked fail with 101 (a full disk). Both
// answer 0 after a failure, which keeps the system's own code. The one
// exception is the scan's reads on POSIX: ReadBlock there calls the system
// itself, since a step between costs the scan some 6% more instructions a
// byte, so POSIX gives no raw read.
inline uint16_t ReadRequest(ByteFile& file, void* buffer, uint16_t count);
uint16_t WriteRequest(ByteFile& file, const void* buffer, uint16_t count);

// What each platform gives for them: moves the bytes in one request and
// sets moved, or sets the failure and answers false.
bool PortRawRead(ByteFile& file, void* buffer, uint16_t count, uint16_t& moved);
bool PortRawWrite(ByteFile& file, const void* buffer, uint16_t count, uint16_t& moved);

// Here, so that only a platform that reads through it needs a raw read.
inline uint16_t ReadRequest(ByteFile& file, void* buffer, uint16_t count) {
  uint16_t moved = 0;
  return CheckOpen(file) && PortRawRead(file, buffer, count, moved) ? moved : 0;
}

// Copies a name, cut to the length the file services use.
void CopyName(char* to, const char* from);

// The first run of characters above code 32 in text, which ends at its NUL
// or at any other code of 32 or below; false when the run is longer than
// the TextLimit characters word holds (word then holds its first
// TextLimit).
bool FirstWordOf(const char* text, char word[TextLimit + 1]);

// Whether two texts are the same, byte for byte (a key's name or escape
// sequence against a table's).
bool SameText(const char* a, const char* b);

// The console's output rules, the same on every platform. A write puts its
// characters one by one, sends what was put to the screen in one piece,
// and then ends the run if the break key was pressed. BEL rings the bell;
// BS moves the cursor one column back within its row; LF moves it one row
// down, CR to the start of its row; every other code shows its code page
// 437 glyph, and a glyph in the last column moves the cursor to the start
// of the next row at once, as on the PC. WriteText, WriteLine and
// WriteChar are these rules' writes.
void WriteCharacters(const char* text, bool lineEnd);

// The cursor's column (from 0) and the console's width, as the rules keep
// them; a platform sets the width when it measures its console and the
// column when it moves the cursor by other means (a cleared screen).
extern uint16_t ConsoleColumn;
extern uint16_t ConsoleColumns;

// The cursor moves that the rules ask of a platform.
enum ConsoleMove { RingBell, StepBack, LineFeed, CarriageReturn, NextRowStart };

// What each platform does for the rules: shows a glyph at the cursor (the
// rules then count the column on), makes a move, sends what was put to
// the screen.
void PortPutGlyph(uint8_t code);
void PortPutMove(ConsoleMove move);
void PortSendConsoleOutput();

// Ends the run with ^C and InterruptedStatus once the break key was
// pressed, with the keys typed ahead thrown away; the same steps on every
// platform, on the keyboard's steps below.
void HandleBreak();

// A scan code that ReadKeyNoEcho gives on its next call (0 for none);
// a platform clears it when it starts its console.
extern uint8_t PendingScanCode;

// What each platform does for the keyboard: waits for one key and gives it
// as the PC keyboard BIOS does (scan code high, character code low; 0 for
// Ctrl-Break), throws away the keys typed and not yet read, and answers
// whether the break key was pressed since it last answered yes.
uint16_t PortNextKeyWord();
void PortDropTypedKeys();
bool PortTakeBreakRequest();

// Answers whether flag, which a platform's watcher of the break key sets,
// is set, and clears it: PortTakeBreakRequest on the platform's own flag.
template <typename Flag>
inline bool TakeFlag(volatile Flag& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

// The fixed check-site pair for a code address inside this program; each
// platform has its own.
FailureSite PortSiteOf(const void* codeAddress);

// The end of a run, the same on every platform: interrupts are held from
// there on, so that nothing cuts the ending short; what the run took is
// settled or given back, the report of a failure is written, and the
// program leaves with its status. What each platform does for it: settles
// the run (the console's mode, the system's vectors, files left open),
// writes the report line, and leaves.
void PortSettleRun();
void PortWriteReport(uint8_t code, FailureSite site);
[[noreturn]] void PortLeaveWith(uint8_t status);

// Ends the run with NoConsole, after the platform has said why on its
// standard error, when its console did not start: without one the program
// can't show its warning or take its answer.
void RequireConsole(bool consoleStarted);
void PortExplainNoConsole();

#endif
