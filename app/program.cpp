// The main procedure and its screens.
#include "app/dead_zone.h"
#include "patcher/patch_writer.h"
#include "patcher/profile.h"
#include "platform/services.h"

int16_t DeadZone;
uint8_t PatchValue;
bool RestoreMode;
bool PatchFailed;

static const char Quote[] = "\"";

static void Line(const char* text) {
  WriteLine(text);
  FailureCheck();
}

static void Text(const char* text) {
  WriteText(text);
  FailureCheck();
}

static void ShowBanner() {
  ClearScreen();
  Line(BuildProfile.TitleLine);
  Line("           Modifies Joystick Response Curve and Increases Dead Zone");
  Line("                        A Quorvane joystick patch for DOS flight sims");
  Line("");
}

static bool ParseDeadZone() {
  char argument[256];
  FirstArgument(argument);
  return ConvertDeadZone(argument, DeadZone);
}

static void ShowSyntax() {
  Line("  ERROR: An invalid Dead Zone value has been entered");
  Text("    Syntax Is: ");
  Text(Quote);
  Text(BuildProfile.ProgramName);
  Text(" deadzone");
  Text(Quote);
  Text(" where ");
  Text(Quote);
  Text("deadzone");
  Text(Quote);
  Line(" is between 1 and 32");
  Text("    Syntax Is: ");
  Text(Quote);
  Text(BuildProfile.ProgramName);
  Text(" 0");
  Text(Quote);
  Text(" to restore default ");
  Text(BuildProfile.TargetFile);
  Line(" scaling");
}

static bool ConfirmPatch() {
  Line("                                *** WARNING ***");
  Line("");
  Text("     This  program  PERMANENTLY alters the file ");
  Text(BuildProfile.TargetFile);
  Line(". Be sure to  make  a ");
  Line("     BACK-UP  COPY of this file before patching so if any  problems  occur, ");
  Line("     you  can  restore  the original version. The patch  program  DOES  NOT ");
  Line("     include any provision for removing the patch. You use this program  at ");
  Line("     YOUR OWN RISK. The author assumes no responsibility for the loss of or ");
  Line("     damage to any files, program, data,  or otherwise, through the use  of ");
  Line("     this program.  This program is NOT in any way endorsed or supported by ");
  Line("     Dynamix or Sierra On-Line. Please see the documentation files for fur- ");
  Line("     ther information.\a");
  Line("");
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
  PatchValue = static_cast<uint8_t>(127 + DeadZone);
  RestoreMode = DeadZone == 0;
  Line("");
  PatchTarget(BuildProfile.TargetFile);
  Line("");
  if (!PatchFailed) Line("Patch Complete");
  Line("");
  EndRun(0);
}
