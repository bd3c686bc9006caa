// What the DOS service files share among themselves.
#ifndef PLATFORM_DOS_INTERNAL_H
#define PLATFORM_DOS_INTERNAL_H

#include <stdint.h>

#include "platform/shared/shared.h"

// Set by the Ctrl-Break handler, which reaches it through CS.
extern "C" volatile uint8_t BreakRequested;
// Set by the critical-error handler when a device error failed a call,
// with the device error number; used up by the file services.
extern "C" volatile uint8_t CriticalErrorSeen;
extern "C" volatile uint16_t CriticalErrorNumber;

// Reads the screen's mode, size and cursor and starts the console; a PC
// always has one, so it is always true.
bool StartConsole();

// Points the divide error, the system's Ctrl-C and the critical error at
// the program's handlers; then the Ctrl-Break watcher. The run's end gives
// them back, the last taken first.
void TakeSystemVectors();
void TakeBreakVector();

#endif
