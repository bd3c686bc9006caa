// Boots DOSBox headless on a scratch drive C: and runs a batch of cases,
// each in its own folder, collecting exit status, report and screen: the
// dosbox program (0.74), DOSBox-X as the npm package "emulators" runs it
// under Node, or DOSBox Pure as EmulatorJS runs its libretro core in
// headless Chromium, the drive its game's zip.
#ifndef TESTS_DOS_DOSBOX_RUN_H
#define TESTS_DOS_DOSBOX_RUN_H

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support.h"

struct DosScreen {
  // What SCRSAVE writes: 2000 cells of character and attribute, then the
  // cursor's row and column.
  static const size_t Bytes = 80 * 25 * 2 + 2;

  std::vector<std::string> Rows;        // 25 rows, trailing blanks cut
  std::vector<uint8_t> Attributes;      // 2000 cells
  std::string Characters;               // the 2000 cells' characters, as stored
  int CursorRow = 0;                    // 1-based
  int CursorColumn = 0;                 // 1-based
};

// Screen n (from 0) of bytes that SCRSAVE wrote, one screen after another.
DosScreen ParseDosScreen(const std::vector<uint8_t>& bytes, size_t n);

// Batch lines that write the exit status of the command before them,
// through plain IF ERRORLEVEL lines that run under any DOS shell and on
// any processor (the last level reached is the status), with the
// redirection given ("> C:\RC.TXT", or ">>" to add a line).
void AddExitStatusLines(std::vector<std::string>& batch, const std::string& redirection);

// Waits for a child until it ends, or kills it once the time is up, or
// once progress (a count that grows while the child gets on) has stayed
// the same for stallSeconds; true when it ended by itself, with its exit
// status in status.
bool Await(pid_t child, int timeoutSeconds, int& status,
           const std::function<uintmax_t()>& progress = nullptr, int stallSeconds = 0);

struct DosCase {
  std::string Folder;  // C:\Cnn
  int ExitCode = -1;
  std::string Report;
  DosScreen Screen;
};

enum class DosMachine { DosBox, DosBoxX, DosBoxPure };

// Whether DOSBox Pure can be run here: Node, Chromium, puppeteer-core and
// EmulatorJS with the DOSBox Pure core, in the build folder's node/.
bool HaveDosBoxPure();

// Runs the game's zip at zip in DOSBox Pure until its DOSBOX.BAT writes
// C:\DONE.TXT, and unpacks what the core saved of C: into folder; false
// when the batch did not end in time.
bool RunZipInDosBoxPure(const std::string& zip, const std::string& folder, int timeoutSeconds);

class DosBoxRun {
 public:
  // cpuType is DOSBox-X's [cpu] cputype.
  explicit DosBoxRun(DosMachine machine = DosMachine::DosBox, const std::string& cpuType = "auto");

  // The host path of a file in a case's folder.
  std::string File(int index, const std::string& name) const;

  // Adds a case: helper lines to run first in the case's folder, then the
  // command, its standard output redirected; returns the case's index. With
  // a drive, the helpers and the command run in that drive's current
  // folder instead, and the case's folder on C: still collects the output.
  int AddCase(const std::vector<std::string>& before, const std::string& command, char drive = 0);
  // Mounts a disk image as drive letter before the batch runs, with
  // IMGMOUNT's options (-t floppy, or -t hdd -fs fat -size ...).
  void MountImage(char letter, const std::string& hostPath, const std::string& options);
  // Adds a plain batch line outside any case.
  void AddLine(const std::string& line);
  // DOSBox Pure: keys pressed on the emulator's page, as puppeteer names
  // them, once the batch has written C:\<marker> and pauseMs more have
  // passed (the core saves what it writes to C: a second or so late).
  void PressKeys(const std::string& marker, int pauseMs, const std::vector<std::string>& keys);

  // How long a case may take before it is taken to have stopped: long
  // enough for one that is only slow, on a cold machine of two cores.
  static const int CaseSeconds = 60;

  // Boots DOSBox, runs everything and reads the results; false when DOSBox
  // did not finish in time, or a case took CaseSeconds without ending.
  bool Boot(int timeoutSeconds = 120, const std::string& cycles = "fixed 1000000");

  const DosCase& Case(int index) const { return cases_.at(static_cast<size_t>(index)); }
  // Screen n of every SCRSAVE in the boot, the cases' and any added with
  // AddLine.
  DosScreen SavedScreen(size_t n) const;
  std::string Drive() const { return drive_; }
  // DOSBox Pure: the core's options and their values, a line each, as
  // EmulatorJS listed them ("dosbox_pure_cycles auto").
  std::string CoreOptions() const;

 private:
  std::vector<uint8_t> SavedScreenBytes() const;

  bool RunDosBox(int timeoutSeconds, const std::string& cycles);
  bool RunDosBoxX(int timeoutSeconds);
  bool RunDosBoxPure(int timeoutSeconds);

  DosMachine machine_;
  std::string cpuType_;
  ScratchDir dir_;
  std::string drive_;
  std::vector<std::string> imageCopies_;  // DOSBox-X: host images and their copies on C:
  std::vector<std::string> batch_;
  std::vector<std::string> mounts_;
  std::vector<DosCase> cases_;
  std::vector<std::string> keySteps_;     // DOSBox Pure: the keys' steps, as JSON
};

#endif
