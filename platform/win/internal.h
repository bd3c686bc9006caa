// What the Windows service files share among themselves.
#ifndef PLATFORM_WIN_INTERNAL_H
#define PLATFORM_WIN_INTERNAL_H

#include <windows.h>

#include "platform/shared/shared.h"

// Set by the console control handler; tested by the console operations.
extern volatile LONG BreakRequested;
// Signalled with BreakRequested, so that a waiting key read wakes.
extern HANDLE BreakEvent;

// Opens the process's console and puts it in the program's mode; false
// when there is none.
bool StartConsole();
// Gives the console back its modes; safe from the control handler.
void RestoreConsole();

// True when the console was made for this program alone and closes with
// it, as the one Explorer makes for a program double-clicked: its last
// screen then waits for a key (AwaitClosingKey), so that it can be read.
extern bool ConsoleClosesWithProgram;
// Writes a line asking for a key under the last screen and waits for any
// key (Ctrl-C and Ctrl-Break among them).
void AwaitClosingKey();

// The console control handler: Ctrl-C, Ctrl-Break and the run-ending
// events.
BOOL WINAPI OnConsoleEvent(DWORD event);

// True when handle is the file that the latest OpenExisting was asked
// for, whether or not that open succeeded.
bool IsNamedFile(HANDLE handle);

#endif
