#include "patcher/patch_writer.h"

#include "patcher/locator.h"
#include "platform/services.h"

uint8_t SiteByte(const PatchSite& site, uint8_t heldByte) {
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

// The bytes from the Anchor to the last site, read once and written back
// once: the nine sites of either profile lie within them.
const int SpanLimit = 512;

struct Span {
  uint16_t First;  // distance of the first site
  uint16_t Last;   // distance of the last site
  uint8_t Original[SpanLimit];
  uint8_t Patched[SpanLimit];
};

static void MeasureSpan(const TargetProfile& profile, Span& span) {
  span.First = profile.PatchTable[0].Distance;
  span.Last = span.First;
  for (int row = 1; row < PatchTableRows; row++) {
    const uint16_t distance = profile.PatchTable[row].Distance;
    if (distance < span.First) span.First = distance;
    if (distance > span.Last) span.Last = distance;
  }
}

// True when every site lies inside the file as the scan measured it. A
// file too short for the table is not the expected version: writing it
// would lengthen the executable. Compared as distances from the Anchor,
// which cannot overflow.
static bool SpanFitsFile(const Span& span) {
  return span.Last < SpanLimit && ScannedSize > 0 && span.Last < ScannedSize - Anchor();
}

// True when the file open as patchFile is still the file the scan read,
// under the same name, with the first signature at the Anchor and the
// same size; span.Original then holds its bytes from the Anchor on. The
// size is asked last, just before the write.
static bool StillTheScannedFile(ByteFile& patchFile, const char* fileName, Span& span) {
  if (!SameIdentity(patchFile.Identity, ScannedIdentity)) return false;
  SeekTo(patchFile, Anchor());
  FailureCheck();
  const uint16_t count = static_cast<uint16_t>(span.Last + 1);
  const uint16_t got = ReadBlock(patchFile, span.Original, count);
  FailureCheck();
  if (got != count) return false;
  for (int i = 0; i < 3; i++) {
    if (span.Original[i] != PortSignature[i]) return false;
  }
  // The name may have been given to another file since the scan began.
  ByteFile named;
  named.IsOpen = false;
  OpenExisting(named, fileName);
  FailureCheck();
  const bool sameName = SameIdentity(named.Identity, patchFile.Identity);
  CloseFile(named);
  FailureCheck();
  if (!sameName) return false;
  const int32_t size = FileLength(patchFile);
  FailureCheck();
  return size == ScannedSize;
}

static void ComposePatch(const TargetProfile& profile, Span& span) {
  for (int i = 0; i <= span.Last; i++) span.Patched[i] = span.Original[i];
  for (int row = 0; row < PatchTableRows; row++) {
    const PatchSite& site = profile.PatchTable[row];
    span.Patched[site.Distance] = SiteByte(site, span.Original[site.Distance]);
  }
}

// Writes count bytes at position and puts them on the disk; the failure
// found, or 0. written tells how many bytes reached the file.
static uint8_t WriteDurably(ByteFile& file, int32_t position, const uint8_t* bytes,
                            uint16_t count, uint16_t& written) {
  written = 0;
  SeekTo(file, position);
  uint8_t failure = TakeFailure();
  if (failure != 0) return failure;
  written = WriteBlock(file, bytes, count);
  failure = TakeFailure();
  if (failure != 0) return failure;
  FlushFile(file);
  return TakeFailure();
}

// Writes the patched sites in one request and puts them on the disk. When
// that fails part way, the original bytes go back over whatever was
// written before the failure is reported, so that the file ends up fully
// patched or as it was; the console then says so.
static void WriteSpan(ByteFile& file, const char* fileName, const Span& span) {
  const int32_t position = Anchor() + span.First;
  const uint16_t count = static_cast<uint16_t>(span.Last - span.First + 1);
  HoldInterrupts();
  uint16_t written = 0;
  const uint8_t failure = WriteDurably(file, position, span.Patched + span.First, count, written);
  if (failure != 0) {
    // After a failed flush what reached the disk is unknown: every byte
    // written goes back, and is flushed again.
    uint16_t restored = 0;
    const bool unchanged =
        written == 0 ||
        (WriteDurably(file, position, span.Original + span.First, written, restored) == 0 &&
         restored == written);
    if (unchanged) {
      WriteText("  ");
      FailureCheck();
      WriteText(fileName);
      FailureCheck();
      WriteLine(" Is Unchanged");
      FailureCheck();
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
  WriteText("  ");
  FailureCheck();
  WriteText(fileName);
  FailureCheck();
  WriteLine(" Could Not Be Patched");
  FailureCheck();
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
  Span span;
  MeasureSpan(profile, span);
  if (!LocateRoutines(fileName) || !SpanFitsFile(span) ||
      !StillTheScannedFile(patchFile, fileName, span)) {
    CloseFile(patchFile);
    FailureCheck();
    ReportUnrecognised(fileName);
    return;
  }
  ComposePatch(profile, span);
  WriteSpan(patchFile, fileName, span);
  WriteLine(RestoreMode ? "  Dead Zone And Response Have Been Returned To Normal"
                        : "  Dead Zone And Response Have Been Patched");
  FailureCheck();
  CloseFile(patchFile);
  FailureCheck();
}

void PatchTarget(const char* fileName) { PatchTargetWith(BuildProfile, fileName); }
