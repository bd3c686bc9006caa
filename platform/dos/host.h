// What the DOS service files share among themselves.
#ifndef PLATFORM_DOS_HOST_H
#define PLATFORM_DOS_HOST_H

#include <stdint.h>

#include "platform/shared.h"

// Set by the Ctrl-Break handler, which reaches it through CS.
extern "C" volatile uint8_t BreakRequested;
// Set by the critical-error handler when a device error failed a call;
// used up by FailureCodeForDos.
extern "C" volatile uint8_t CriticalErrorSeen;

void StartConsole();
// The failure code for an error that INT 21h returned in AX.
uint8_t FailureCodeForDos(uint16_t error);

#endif
