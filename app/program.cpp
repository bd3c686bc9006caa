// The main procedure and its screens: the banner, the syntax screen, the
// warning and the closing lines. The locator and the patch writer show
// their own lines of the run (the progress dots, the verdict).
#include "app/dead_zone.h"
#include "patcher/patch_writer.h"
#include "patcher/profile.h"
#include "platform/services.h"

static void Line(const char* text) {
  WriteLine(text);
  FailureCheck();
}

static void Text(const char* text) {
  WriteText(text);
  FailureCheck();
}

template <int Count>
static void Lines(const char* const (&lines)[Count]) {
  for (const char* line : lines) Line(line);
}

static const char* const BannerTail[] = {
    "           Modifies Joystick Response Curve and Increases Dead Zone",
    "                        A Quorvane joystick patch for DOS flight sims",
    "",
};

static void ShowBanner() {
  ClearScreen();
  Line(BuildProfile.TitleLine);
  Lines(BannerTail);
}

static bool ParseDeadZone() {
  char argument[TextLimit + 1];
  // An argument too long for a text is no dead-zone value, whatever its
  // first TextLimit characters say.
  if (!FirstArgument(argument)) return false;
  return ConvertDeadZone(argument, DeadZone);
}

static void ShowSyntax() {
  Line("  ERROR: An invalid Dead Zone value has been entered");
  Text("    Syntax Is: \"");
  Text(BuildProfile.ProgramName);
  Line(" deadzone\" where \"deadzone\" is between 1 and 32");
  Text("    Syntax Is: \"");
  Text(BuildProfile.ProgramName);
  Text(" 0\" to restore default ");
  Text(BuildProfile.TargetFile);
  Line(" scaling");
}

// Warning lines 2 to 9; the last one rings the bell.
static const char* const WarningBody[] = {
    "     BACK-UP  COPY of this file before patching so if any  problems  occur, ",
    "     you  can  restore  the original version. The patch  program  DOES  NOT ",
    "     include any provision for removing the patch. You use this program  at ",
    "     YOUR OWN RISK. The author assumes no responsibility for the loss of or ",
    "     damage to any files, program, data,  or otherwise, through the use  of ",
    "     this program.  This program is NOT in any way endorsed or supported by ",
    "     Dynamix or Sierra On-Line. Please see the documentation files for fur- ",
    "     ther information.\a",
    "",
};

static bool ConfirmPatch() {
  Line("                                *** WARNING ***");
  Line("");
  Text("     This  program  PERMANENTLY alters the file ");
  Text(BuildProfile.TargetFile);
  Line(". Be sure to  make  a ");
  Lines(WarningBody);
  Text("                   Do You Want To Proceed With The Patch (Y/N)? ");
  const uint8_t key = ReadKeyNoEcho();
  Line("");
  return key == 'Y' || key == 'y';
}

static bool TargetExists(const char* fileName) {
  const bool found = FileExists(fileName);
  Text(found ? "  Found File " : "  Can't Find ");
  Line(fileName);
  return found;
}

// Closes a run that changed nothing: the closing line between empty lines.
static void EndUnchanged(const char* closing) {
  Line("");
  Line(closing);
  Line("");
  EndRun(0);
}

void RunProgram() {
  PatchFailed = false;
  ShowBanner();
  if (!ParseDeadZone()) {
    ShowSyntax();
    EndUnchanged("Patch Not Installed");
  }
  if (!ConfirmPatch()) EndUnchanged("Patch Cancelled");
  ShowBanner();
  Line("Checking Files");
  if (!TargetExists(BuildProfile.TargetFile)) EndUnchanged("Patch Not Installed");
  SetPatchMode(DeadZone);
  Line("");
  PatchTarget(BuildProfile.TargetFile);
  Line("");
  if (!PatchFailed) Line("Patch Complete");
  Line("");
  EndRun(0);
}
