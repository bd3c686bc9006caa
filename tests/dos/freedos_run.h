// Boots FreeDOS in qemu-system-i386 from a copy of a boot floppy, with a
// FAT16 hard disk C: made from a folder, and runs one case from the
// floppy's AUTOEXEC.BAT: keys go in through qemu's monitor once a text is
// on the screen, and the results come back from the disk after qemu ends.
#ifndef TESTS_DOS_FREEDOS_RUN_H
#define TESTS_DOS_FREEDOS_RUN_H

#include <string>
#include <vector>

#include "tests/dos/dosbox_run.h"
#include "tests/support.h"

// Keys pressed together (qemu's key names: "y", "ctrl" and "pause" for
// Ctrl-Break) once a screen row holds the text.
struct KeysWhen {
  std::string Text;
  std::vector<std::string> Keys;
};

class FreeDosRun {
 public:
  explicit FreeDosRun(const std::string& bootFloppy);

  // The host path of a file in the case's folder C:\C01, or on the
  // write-protected floppy B:.
  std::string File(const std::string& name) const;
  std::string FloppyFile(const std::string& name) const;
  // Gives a file of the case's folder the read-only attribute on C:.
  void MarkReadOnly(const std::string& name) { readOnly_.push_back(name); }

  // Boots and runs the helper lines and then the command, its standard
  // output redirected, in C:\C01, or on B: (then write-protected) with
  // onFloppy; false when the run did not come to its end in time (the
  // last screen then says where it stopped). Each wait for a text, and for
  // the end, takes at most timeoutSeconds, and ends as soon as the run
  // has ended. The exit status comes from an IF ERRORLEVEL chain, since
  // FreeDOS gives a program's code to the shell and to no one after it.
  bool Boot(const std::vector<std::string>& before, const std::string& command,
            const std::vector<KeysWhen>& keys, bool onFloppy = false, const std::string& cpu = "486",
            int timeoutSeconds = 90);

  const DosCase& Result() const { return result_; }
  // The text of keys that the run ended without showing, or "" when
  // every one showed.
  const std::string& MissedText() const { return missedText_; }
  // The screen when the run ended or was given up, rows trailing blanks cut.
  const std::vector<std::string>& LastScreen() const { return lastScreen_; }
  // The floppy's file as it is after the run (qemu may not write it).
  std::vector<uint8_t> FloppyBytes(const std::string& name) const;

 private:
  ScratchDir dir_;
  std::string floppy_;
  std::string drive_;   // the folder that becomes C:
  std::string floppyFolder_;  // what goes onto B:
  std::vector<std::string> readOnly_;
  DosCase result_;
  std::vector<std::string> lastScreen_;
  std::string missedText_;
};

#endif
