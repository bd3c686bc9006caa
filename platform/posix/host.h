// What the POSIX service files share among themselves and with the tests.
#ifndef PLATFORM_POSIX_HOST_H
#define PLATFORM_POSIX_HOST_H

#include <signal.h>
#include <stdint.h>

#include "platform/services.h"

// Failure codes for host errors that have no MS-DOS counterpart.
const uint8_t NoTerminalCode = 240;
const uint8_t OtherHostErrorCode = 241;

// Set by the interrupt key's handler; tested by the console operations.
extern volatile sig_atomic_t BreakRequested;

// Sends console output to fd and reads keys from it; no mode is changed.
void AttachConsole(int fd);

// Opens the controlling terminal and puts it in the program's mode; false
// when there is none.
bool StartConsole();

// Gives the terminal back its mode; safe inside a signal handler.
void RestoreConsole();

// Installs the signal handlers that stand in for the PC's Ctrl-Break and
// the system's Ctrl-C interrupt; RestoreSignals gives the old ones back.
void InstallSignals();
void RestoreSignals();

void SetCommandLine(int argc, char** argv);

// Records a failure for the next FailureCheck.
void SetFailure(uint8_t code);

// The failure code for an errno value.
uint8_t FailureCodeFor(int error);

// The fixed check-site pair for a code address inside this program.
FailureSite SiteOf(const void* codeAddress);

#endif
