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

// True when every site lies inside the scanned file. A file too short for
// the table is not the expected version: writing it would lengthen the
// executable and could stop half-patched.
static bool SitesFitFile(const TargetProfile& profile) {
  for (int row = 0; row < PatchTableRows; row++) {
    if (Anchor() + profile.PatchTable[row].Distance >= ScannedSize) return false;
  }
  return true;
}

static void WriteSites(const TargetProfile& profile, ByteFile& file) {
  HoldInterrupts();
  for (int row = 0; row < PatchTableRows; row++) {
    const PatchSite& site = profile.PatchTable[row];
    const int32_t position = Anchor() + site.Distance;
    SeekTo(file, position);
    FailureCheck();
    uint8_t held = 0;
    if (site.Rule == WriteGuardedPatchValue) {
      held = ReadFileByte(file);
      FailureCheck();
      SeekTo(file, position);
      FailureCheck();
    }
    WriteFileByte(file, SiteByte(site, held));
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

void PatchTargetWith(const TargetProfile& profile, const char* fileName) {
  WriteText("Patching ");
  FailureCheck();
  WriteLine(fileName);
  FailureCheck();
  if (!LocateRoutines(fileName) || !SitesFitFile(profile)) {
    ReportUnrecognised(fileName);
    return;
  }
  ByteFile patchFile;
  patchFile.IsOpen = false;
  OpenExisting(patchFile, fileName);
  FailureCheck();
  WriteSites(profile, patchFile);
  WriteLine(RestoreMode ? "  Dead Zone And Response Have Been Returned To Normal"
                        : "  Dead Zone And Response Have Been Patched");
  FailureCheck();
  CloseFile(patchFile);
  FailureCheck();
}

void PatchTarget(const char* fileName) { PatchTargetWith(BuildProfile, fileName); }
