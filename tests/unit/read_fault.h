// A fault for the file services' reads, injected by the test program's
// own read(), which they call in place of the C library's.
#ifndef TESTS_READ_FAULT_H
#define TESTS_READ_FAULT_H

#include <sys/types.h>

#include <string>

// Before the read of the named file that follows readsFirst reads of it,
// the file is cut to cutTo bytes; then the fault is spent.
void CutBeforeRead(const std::string& path, int readsFirst, off_t cutTo);

// Whether the armed fault has been spent.
bool CutDone();

#endif
