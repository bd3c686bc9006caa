// What the platforms' services share among themselves, beyond the
// interface of services.h: the check that a file is open, the copy of a
// name, the first word of a command line, the console's writes, and the
// place of a failure check, which each platform reckons in its own way.
#ifndef PLATFORM_SHARED_H
#define PLATFORM_SHARED_H

#include <stdint.h>

#include "platform/services.h"

// Fails the operation on a file that is not open (103); true when it is
// open.
bool CheckOpen(const ByteFile& file);

// Copies a name, cut to the length the file services use.
void CopyName(char* to, const char* from);

// The first run of characters above code 32 in text, which ends at its NUL
// or at any other code of 32 or below; false when the run is longer than
// the 255 characters word holds (word then holds its first 255).
bool FirstWordOf(const char* text, char word[256]);

// Writes the characters of text, and a line end when lineEnd is set, by
// the console's rules (platform/console.h), then does the break
// handling. WriteText and WriteLine are these two calls.
void WriteCharacters(const char* text, bool lineEnd);

// The fixed check-site pair for a code address inside this program; each
// platform has its own.
FailureSite SiteOf(const void* codeAddress);

#endif
