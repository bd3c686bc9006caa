// Recognises the expected game version by its joystick-port routines.
#ifndef PATCHER_LOCATOR_H
#define PATCHER_LOCATOR_H

#include <stdint.h>

#include "platform/services.h"

// BA 01 02 encodes MOV DX,0201h, the load of the PC game port's address.
const uint8_t PortSignature[3] = {0xBA, 0x01, 0x02};

const int MatchTableSlots = 101;
const uint16_t ExpectedMatches = 4;

extern int32_t MatchTable[MatchTableSlots];
extern uint16_t MatchCount;
// The target's size as the latest scan found it (negative for a file too
// large to count), and which file it read.
extern int32_t ScannedSize;
extern FileIdentity ScannedIdentity;

// The offset of the first match's BA byte, valid after a true verdict.
inline int32_t Anchor() { return MatchTable[0]; }

// Scans the file once with a line of progress dots; true when it holds
// exactly four signatures.
bool LocateRoutines(const char* fileName);

#endif
