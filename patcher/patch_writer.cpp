#include "patcher/patch_writer.h"

#include "patcher/locator.h"
#include "platform/services.h"

int16_t DeadZone;
uint8_t PatchValue;
bool RestoreMode;
bool PatchFailed;

// The bytes from the Anchor to the last site, read once before the write;
// the stretch from the first site to the last is written back once with
// the sites set. The nine sites of either profile lie within them, and the
// rows are in rising order of distance.
const int SpanLimit = 512;
static uint8_t Span[SpanLimit];
static uint8_t Originals[PatchTableRows];

static uint16_t FirstDistance(const TargetProfile& profile) { return profile.PatchTable[0].Distance; }
static uint16_t LastDistance(const TargetProfile& profile) {
  return profile.PatchTable[PatchTableRows - 1].Distance;
}

// True when every site lies inside the file as the scan measured it. A
// file too short for the table is not the expected version: writing it
// would lengthen the executable. Compared as distances from the Anchor,
// which cannot overflow.
static bool SpanFitsFile(const TargetProfile& profile) {
  const uint16_t last = LastDistance(profile);
  return last < SpanLimit && last < ScannedSize - Anchor();
}

// True when the sites in Span hold what the game shipped with or what
// this program writes there, so that the file is a copy of the game it
// knows, patched or not: every plain site 127 to 159; the compare, dead
// zone and jump all as shipped or all as patched, never a mix; the
// guarded site anything, since its guard decides what it becomes.
static bool SitesHoldKnownBytes(const TargetProfile& profile) {
  // Bit 0: all as shipped so far; bit 1: all as patched so far.
  uint8_t forms = 3;
  for (const PatchSite& site : profile.PatchTable) {
    const uint8_t held = Span[site.Distance];
    switch (site.Rule) {
      case WritePatchValue:
        if (static_cast<uint8_t>(held - BasePatchValue) > MaxDeadZone) return false;
        break;
      case WriteModeByte:
        if (held != site.RestoreByte) forms &= 2;
        if (held != site.PatchByte) forms &= 1;
        break;
      case WriteDeadZone:
        if (held != site.RestoreByte) forms &= 2;
        if (static_cast<uint8_t>(held - 1) >= MaxDeadZone) forms &= 1;
        break;
      case WriteGuardedPatchValue:
        break;
    }
  }
  return forms != 0;
}

// Reads the bytes from the Anchor to the last site into Span, once; true
// when every one of them came.
static bool LoadSpan(const TargetProfile& profile, ByteFile& patchFile) {
  SeekTo(patchFile, Anchor());
  FailureCheck();
  const uint16_t count = static_cast<uint16_t>(LastDistance(profile) + 1);
  const uint16_t got = ReadBlock(patchFile, Span, count);
  FailureCheck();
  return got == count;
}

// True when the file open as patchFile, its span loaded, is still the file
// the scan read, under the same name, with the first signature at the
// Anchor, sites that hold known bytes and the same size. The size is
// asked last, just before the write.
static bool StillTheScannedFile(const TargetProfile& profile, ByteFile& patchFile,
                                const char* fileName) {
  if (!SameIdentity(patchFile.Identity, ScannedIdentity)) return false;
  if (Span[0] != PortSignature[0] || Span[1] != PortSignature[1] || Span[2] != PortSignature[2] ||
      !SitesHoldKnownBytes(profile)) {
    return false;
  }
  // The name may have been given to another file since the scan began.
  if (!NameLeadsTo(fileName, patchFile)) return false;
  const int32_t size = FileLength(patchFile);
  FailureCheck();
  return size == ScannedSize;
}

// The byte a site receives, given the byte it holds now (read only for
// a guarded site).
static uint8_t SiteByte(const PatchSite& site, uint8_t heldByte) {
  switch (site.Rule) {
    case WriteModeByte:
      return RestoreMode ? site.RestoreByte : site.PatchByte;
    case WriteDeadZone:
      return RestoreMode ? site.RestoreByte : static_cast<uint8_t>(DeadZone);
    case WriteGuardedPatchValue:
      return heldByte > GuardLimit ? GuardByte : PatchValue;
    case WritePatchValue:
      break;
  }
  return PatchValue;
}

// Sets the sites in Span to the bytes of the patch, keeping what they
// held in Originals.
static void PatchSites(const TargetProfile& profile) {
  for (int row = 0; row < PatchTableRows; row++) {
    const PatchSite& site = profile.PatchTable[row];
    uint8_t& at = Span[site.Distance];
    Originals[row] = at;
    at = SiteByte(site, at);
  }
}

// Puts what the sites held before PatchSites back into Span.
static void PutOriginalsBack(const TargetProfile& profile) {
  for (int row = 0; row < PatchTableRows; row++) Span[profile.PatchTable[row].Distance] = Originals[row];
}

// Writes count bytes of Span from distance first on and puts them on the
// disk; the failure found, or 0. written tells how many bytes reached the
// file.
static uint8_t WriteDurably(ByteFile& file, uint16_t first, uint16_t count, uint16_t& written) {
  written = 0;
  SeekTo(file, Anchor() + first);
  uint8_t failure = TakeFailure();
  if (failure != 0) return failure;
  written = WriteBlock(file, Span + first, count);
  failure = TakeFailure();
  if (failure != 0) return failure;
  FlushFile(file);
  return TakeFailure();
}

// Two blanks, the file name and the rest of a line.
static void NameLine(const char* fileName, const char* rest) {
  WriteText("  ");
  FailureCheck();
  WriteText(fileName);
  FailureCheck();
  WriteLine(rest);
  FailureCheck();
}

// Writes the stretch from the first site to the last in one request, the
// sites patched, and puts it on the disk. When that fails part way, the
// original bytes go back over whatever was written before the failure is
// reported, so that the file ends up fully patched or as it was; the
// console then says so. After a failed flush what reached the disk is
// unknown: every byte written goes back, and is flushed again.
static void WriteSpan(const TargetProfile& profile, ByteFile& file, const char* fileName) {
  const uint16_t first = FirstDistance(profile);
  const uint16_t count = static_cast<uint16_t>(LastDistance(profile) - first + 1);
  PatchSites(profile);
  HoldInterrupts();
  uint16_t written = 0;
  const uint8_t failure = WriteDurably(file, first, count, written);
  if (failure != 0) {
    PutOriginalsBack(profile);
    uint16_t restored = 0;
    if (written == 0 || (WriteDurably(file, first, written, restored) == 0 && restored == written)) {
      NameLine(fileName, " Is Unchanged");
    }
    SetFailure(failure);
    FailureCheck();
  }
  ReleaseInterrupts();
}

static void ReportUnrecognised(const char* fileName) {
  WriteText("  Unrecognized Program Version");
  FailureCheck();
  PatchFailed = true;
  WriteLine("");
  FailureCheck();
  NameLine(fileName, " Could Not Be Patched");
}

// The target is opened and locked before the scan and stays so until the
// last write, so that no second run works on it meanwhile; the scan reads
// it through a stream of its own.
void PatchTargetWith(const TargetProfile& profile, const char* fileName) {
  WriteText("Patching ");
  FailureCheck();
  WriteLine(fileName);
  FailureCheck();
  ByteFile patchFile;
  patchFile.IsOpen = false;
  OpenExisting(patchFile, fileName);
  FailureCheck();
  LockFile(patchFile);
  FailureCheck();
  const bool known = LocateRoutines(fileName) && SpanFitsFile(profile) && LoadSpan(profile, patchFile) &&
                     StillTheScannedFile(profile, patchFile, fileName);
  if (!known) {
    CloseFile(patchFile);
    FailureCheck();
    ReportUnrecognised(fileName);
    return;
  }
  WriteSpan(profile, patchFile, fileName);
  WriteLine(RestoreMode ? "  Dead Zone And Response Have Been Returned To Normal"
                        : "  Dead Zone And Response Have Been Patched");
  FailureCheck();
  CloseFile(patchFile);
  FailureCheck();
}

void PatchTarget(const char* fileName) { PatchTargetWith(BuildProfile, fileName); }

void SetPatchMode(int16_t deadZone) {
  DeadZone = deadZone;
  PatchValue = static_cast<uint8_t>(BasePatchValue + deadZone);
  RestoreMode = deadZone == 0;
}
