// Runs a program on a pseudo-terminal of 80x25 and reads its screen back
// through libvterm.
#ifndef TESTS_E2E_TERMINAL_RUN_H
#define TESTS_E2E_TERMINAL_RUN_H

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

struct RunSetup {
  std::string Program;
  std::vector<std::string> Arguments;
  std::string Directory;
  bool StdoutToPipe = true;   // else standard output is the terminal too
  bool WithTerminal = true;   // else the program has no controlling terminal
  std::string TypeAhead;      // typed before the program starts
  bool CloseStdinStdout = false;  // start the program with descriptors 0 and 1 closed
  // Run the program in a process group of its own under a session leader
  // that waits for it, as a shell with job control does, so that stop
  // signals stop it.
  bool JobControl = false;
  // Variables set for the program (an empty value unsets one).
  std::vector<std::pair<std::string, std::string>> Environment;
  // Echo and line editing off before the program starts, as a program
  // that reads the terminal itself expects (the interrupt key kept).
  bool RawTerminal = false;
  // Standard error on the terminal, not in a pipe.
  bool StderrToTerminal = false;
  // The terminal keeps the keys typed ahead when the interrupt key is
  // pressed (stty noflsh), as it does not by default.
  bool KeepInputAtInterrupt = false;
  // The screen is what the program writes to standard output, not to the
  // terminal: a program that shows another's console as terminal text
  // there (the Windows test launcher's own console).
  bool ScreenFromStdout = false;
  // The terminal's width.
  int Columns = 80;
};

class TerminalRun {
 public:
  static const int Rows = 25;

  explicit TerminalRun(const RunSetup& setup);
  ~TerminalRun();

  // How long a wait for a screen or for the program's end may take: long
  // enough for a cold, loaded machine of two cores (a Wine program's first
  // screen there can take seconds). A wait returns as soon as what it waits
  // for is there, so the limit costs nothing when nothing is wrong.
  static const int PatientMs = 60000;

  // Feeds the terminal until the predicate holds; false on a time-out.
  bool WaitFor(const std::function<bool()>& ready, int timeoutMs = PatientMs);
  bool WaitForText(int row, const std::string& text, int timeoutMs = PatientMs);
  void Type(const std::string& keys);
  // Sends a signal to the program itself (not to a job-control leader).
  void Signal(int signal);
  // Closes the terminal's master side: the terminal is gone. Under job
  // control the leader ignores the hang-up, so none reaches the program.
  void CloseTerminal();
  // Closes the reading end of the standard-output pipe: writes to it fail.
  void CloseStdoutReader();
  // Whether the program is stopped now.
  bool Stopped() const;

  // Whether the program has ended; never waits.
  bool Ended();

  // Waits for the program's end and returns its wait status (-1 on a
  // time-out, after which the program is killed).
  int Finish(int timeoutMs = PatientMs);

  // Row 1 to 25 as UTF-8; cells never written are left off the end, so a
  // written trailing blank shows.
  std::string Row(int row) const;
  std::vector<std::string> Screen() const;
  int CursorRow() const;     // 1-based
  int CursorColumn() const;  // 1-based
  int Bells() const { return bells_; }
  // Peak resident memory of the finished program, in KiB.
  long MaxResidentKb() const { return maxResidentKb_; }

  const std::string& Stdout() const { return stdout_; }
  const std::string& Stderr() const { return stderr_; }
  // Whether the terminal's mode after the run equals the one before it.
  bool ModeRestored() const;
  // Bytes typed but never read by the program.
  std::string UnreadInput();

 private:
  void Pump(int waitMs);
  void DrainPipes();

  int master_ = -1;
  int slave_ = -1;
  int outPipe_ = -1;
  int errPipe_ = -1;
  pid_t child_ = -1;
  pid_t program_ = -1;  // the program: child_ itself, or its child under job control
  int status_ = -1;
  bool exited_ = false;
  struct termios before_ {};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int bells_ = 0;
  bool screenFromStdout_ = false;
  int columns_ = 80;
  long maxResidentKb_ = 0;
  std::string stdout_;
  std::string stderr_;

 public:
  void CountBell() { bells_++; }
};

#endif
