// The failure codes: the program's one error vocabulary, the same on every
// platform. MS-DOS's own numbers where DOS has one, the runtime's for the
// rest; a failure's code is the run's exit status and is printed in the
// report.
#ifndef PLATFORM_FAILURE_CODES_H
#define PLATFORM_FAILURE_CODES_H

#include <stdint.h>

enum FailureCode : uint8_t {
  NoFailure = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  NoFreeHandle = 4,
  AccessDenied = 5,
  SharingViolation = 32,  // another program has the file open, shared with nobody
  LockViolation = 33,     // another holder has the file's lock
  ReadPastEnd = 100,
  DiskFull = 101,         // fewer bytes written than asked
  FileNotOpen = 103,
  DeviceError = 150,      // 150 plus the device error number, up to 181
  WriteProtected = 150,
  DriveNotReady = 152,
  GeneralFailure = 162,
  DivideError = 200,
  OutOfMemory = 203,
  NoConsole = 240,        // no controlling terminal or console
  HostError = 241,        // any other error of the host system
};

// The exit status after the interrupt key, Ctrl-Break, or a signal or the
// system's Ctrl-C interrupt that ends the run.
const uint8_t InterruptedStatus = 255;

#endif
