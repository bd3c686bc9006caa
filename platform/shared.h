// What the platforms' services share among themselves, beyond the
// interface of services.h: the check that a file is open, the copy of a
// name, the console's wrap rule, and the place of a failure check, which
// each platform reckons in its own way.
#ifndef PLATFORM_SHARED_H
#define PLATFORM_SHARED_H

#include <stdint.h>

#include "platform/services.h"

// Fails the operation on a file that is not open (103); true when it is
// open.
bool CheckOpen(const ByteFile& file);

// Copies a name, cut to the length the file services use.
void CopyName(char* to, const char* from);

// The column after a character shown in column (0-based) of a console
// columns wide, and whether the cursor went to the next row: as on the PC,
// a character in the last column moves it there at once.
bool WrapsAfter(int& column, int columns);

// Writes the characters of text, and a line end when lineEnd is set, by
// the console's character rules, then does the break handling; each
// platform has its own. WriteText and WriteLine are these two calls.
void WriteCharacters(const char* text, bool lineEnd);

// The fixed check-site pair for a code address inside this program; each
// platform has its own.
FailureSite SiteOf(const void* codeAddress);

#endif
