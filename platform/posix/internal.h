// What the POSIX service files share among themselves and with the tests.
#ifndef PLATFORM_POSIX_INTERNAL_H
#define PLATFORM_POSIX_INTERNAL_H

#include <signal.h>
#include <stdint.h>

#include "platform/shared/shared.h"

// Set by the interrupt key's handler; tested by the console operations.
extern volatile sig_atomic_t BreakRequested;

// Sends console output to fd and reads keys from it; no mode is changed.
void AttachConsole(int fd);

// Opens the controlling terminal and puts it in the program's mode; false
// when there is none.
bool StartConsole();

// Gives the terminal back its mode for good; safe inside a signal handler.
void RestoreConsole();

// Gives the terminal its mode back while the program is stopped, and takes
// it again once the program continues in the foreground; both safe inside
// a signal handler.
void SuspendConsole();
void ResumeConsole();

// True when fd is the file that the latest OpenExisting was asked for (the
// same device and inode), whether or not that open succeeded.
bool IsNamedFile(int fd);

// Moves the cursor to the start of a fresh line unless it is there
// already; safe inside a signal handler.
void EndConsoleLine();

// Installs the signal handlers: the interrupt key stands for the PC's
// Ctrl-Break, every other signal that would end the program for the
// system's Ctrl-C interrupt; stop signals give the terminal back first.
void InstallSignals();

// Keeps the program's arguments for FirstArgument.
void SetCommandLine(int argc, char** argv);

#endif
