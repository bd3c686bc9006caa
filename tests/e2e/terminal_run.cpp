/*
 * Starts a program on a pseudo-terminal and plays what it writes into a libvterm screen for the
 * tests to read. The constructor forks, sets up the child's session, descriptors and signals, and
 * learns the program's process number through a pipe. After that, output is taken in only inside
 * WaitFor and Finish: terminal bytes go to the screen, pipe bytes to stdout_ and stderr_, so the
 * screen stands still between waits. Finish collects the wait status, and the destructor kills
 * what is still running.
 */
#include "tests/e2e/terminal_run.h"

#include "platform/shared/cp437.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <vterm.h>
}

namespace {

long NowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

int OnBell(void* user) {
  static_cast<TerminalRun*>(user)->CountBell();
  return 1;
}

VTermScreenCallbacks Callbacks() {
  VTermScreenCallbacks callbacks;
  memset(&callbacks, 0, sizeof callbacks);
  callbacks.bell = OnBell;
  return callbacks;
}

const VTermScreenCallbacks ScreenCallbacks = Callbacks();

void AppendUtf8(std::string& out, uint32_t c) {
  char utf8[3];
  out.append(utf8, static_cast<size_t>(Utf8Encode(c, utf8)));
}

// Stops at the first read that brings nothing: an empty queue on a non-blocking descriptor, the
// end of the stream on a blocking one. Finish depends on the second.
void ReadAvailable(int fd, std::string& into) {
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) into.append(chunk, static_cast<size_t>(n));
}

}  // namespace

TerminalRun::TerminalRun(const RunSetup& setup)
    : screenFromStdout_(setup.ScreenFromStdout), columns_(setup.Columns) {
  struct winsize size = {Rows, static_cast<unsigned short>(columns_), 0, 0};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  if (setup.RawTerminal) {
    struct termios raw;
    tcgetattr(slave_, &raw);
    raw.c_lflag &= ~(ECHO | ICANON);
    tcsetattr(slave_, TCSANOW, &raw);
  }
  if (setup.KeepInputAtInterrupt) {
    struct termios mode;
    tcgetattr(slave_, &mode);
    mode.c_lflag |= NOFLSH;
    tcsetattr(slave_, TCSANOW, &mode);
  }
  // Taken after the changes above, so ModeRestored compares with the mode the program found.
  tcgetattr(slave_, &before_);
  fcntl(master_, F_SETFL, O_NONBLOCK);
  if (!setup.TypeAhead.empty()) Type(setup.TypeAhead);

  int out[2], err[2], pid[2];
  if (pipe(out) != 0 || pipe(err) != 0 || pipe(pid) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    setsid();
    if (setup.WithTerminal) {
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    }
    dup2(setup.StdoutToPipe || !setup.WithTerminal ? out[1] : slave_, 1);
    dup2(setup.StderrToTerminal ? slave_ : err[1], 2);
    const int pidOut = dup(pid[1]);
    // The program must not inherit the master or spare pipe ends: a write end held open would keep
    // the pipes from ending. pidOut stays open to report the process number.
    for (int fd = 3; fd < 256; fd++) {
      if (fd != pidOut) close(fd);
    }
    if (chdir(setup.Directory.c_str()) != 0) _exit(120);
    // Ignored signals and the blocked mask survive execv, so both are reset here.
    for (int s = 1; s < NSIG; s++) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (setup.JobControl) {
      // The leader stays behind and passes the program's exit status on.
      const pid_t job = fork();
      if (job > 0) {
        // Set after the fork, so the job itself keeps the default action.
        signal(SIGHUP, SIG_IGN);
        setpgid(job, job);
        tcsetpgrp(0, job);
        if (write(pidOut, &job, sizeof job) != sizeof job) _exit(122);
        close(pidOut);
        int status = 0;
        while (waitpid(job, &status, 0) < 0) {
        }
        // Dying of the same signal gives the leader the job's wait status.
        if (WIFSIGNALED(status)) raise(WTERMSIG(status));
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 123);
      }
      // The job takes the terminal itself too, before the program starts:
      // left to the leader alone, a loaded machine could run the program
      // first, still in the background, and stop it at its first change
      // of the terminal's mode.
      setpgid(0, 0);
      // tcsetpgrp from a background group raises SIGTTOU, which would stop the job here. The
      // default is back before the program starts.
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(0, getpid());
      signal(SIGTTOU, SIG_DFL);
    } else {
      const pid_t self = getpid();
      if (write(pidOut, &self, sizeof self) != sizeof self) _exit(122);
    }
    close(pidOut);
    for (const auto& [name, value] : setup.Environment) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    if (setup.CloseStdinStdout) {
      close(0);
      close(1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(setup.Program.c_str()));
    for (const std::string& a : setup.Arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(setup.Program.c_str(), argv.data());
    // Reached only when execv fails. Status 120 means that the change of directory failed instead,
    // 122 the write of the process number.
    _exit(121);
  }
  // With the parent's write ends open, the pipes would never end and the blocking reads in Finish
  // would hang.
  close(out[1]);
  close(err[1]);
  close(pid[1]);
  // Waits for the child's report; a child that died before it, as on a bad directory, ends the
  // pipe and child_ stands in.
  if (read(pid[0], &program_, sizeof program_) != sizeof program_) program_ = child_;
  close(pid[0]);
  outPipe_ = out[0];
  errPipe_ = err[0];
  fcntl(outPipe_, F_SETFL, O_NONBLOCK);
  fcntl(errPipe_, F_SETFL, O_NONBLOCK);

  vt_ = vterm_new(Rows, columns_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

TerminalRun::~TerminalRun() {
  if (child_ > 0 && !exited_) {
    // Under job control child_ is only the leader, and killing it alone would leave the program
    // running.
    if (program_ > 0) kill(program_, SIGKILL);
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (vt_ != nullptr) vterm_free(vt_);
  for (int fd : {master_, slave_, outPipe_, errPipe_}) {
    if (fd >= 0) close(fd);
  }
}

void TerminalRun::Pump(int waitMs) {
  if (master_ < 0) {
    // poll skips a negative descriptor, so this is a plain sleep that keeps the callers' pace.
    struct pollfd none = {-1, 0, 0};
    poll(&none, 1, waitMs);
    DrainPipes();
    return;
  }
  struct pollfd ready = {master_, POLLIN, 0};
  if (poll(&ready, 1, waitMs) > 0) {
    char chunk[4096];
    ssize_t n;
    // Read even when the screen comes from standard output, or a full terminal buffer would block
    // the program.
    while ((n = read(master_, chunk, sizeof chunk)) > 0) {
      if (!screenFromStdout_) vterm_input_write(vt_, chunk, static_cast<size_t>(n));
    }
  }
  DrainPipes();
}

void TerminalRun::CloseTerminal() {
  close(master_);
  master_ = -1;
}

void TerminalRun::CloseStdoutReader() {
  close(outPipe_);
  outPipe_ = -1;
}

void TerminalRun::DrainPipes() {
  const size_t shown = stdout_.size();
  if (outPipe_ >= 0) ReadAvailable(outPipe_, stdout_);
  if (screenFromStdout_ && stdout_.size() > shown) {
    vterm_input_write(vt_, stdout_.data() + shown, stdout_.size() - shown);
  }
  ReadAvailable(errPipe_, stderr_);
}

bool TerminalRun::WaitFor(const std::function<bool()>& ready, int timeoutMs) {
  const long deadline = NowMs() + timeoutMs;
  for (;;) {
    Pump(0);
    // Asked before the deadline is looked at, so output from the last Pump still counts.
    if (ready()) return true;
    if (NowMs() > deadline) return false;
    Pump(10);
  }
}

bool TerminalRun::WaitForText(int row, const std::string& text, int timeoutMs) {
  return WaitFor([&] { return Row(row) == text; }, timeoutMs);
}

void TerminalRun::Type(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return;
}

void TerminalRun::Signal(int signal) { kill(program_, signal); }

bool TerminalRun::Stopped() const {
  std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The line reads like "42 (a) b) T 1": the name may hold parentheses, so the state is two past
  // the last closing one.
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

bool TerminalRun::Ended() {
  struct rusage usage;
  // A child can be reaped only once, so its status and memory use are kept for later calls.
  if (!exited_ && wait4(child_, &status_, WNOHANG, &usage) == child_) {
    exited_ = true;
    maxResidentKb_ = usage.ru_maxrss;
  }
  return exited_;
}

int TerminalRun::Finish(int timeoutMs) {
  const long deadline = NowMs() + timeoutMs;
  while (!exited_) {
    Pump(10);
    // The program still runs after a time-out; the destructor kills it.
    if (!Ended() && NowMs() > deadline) return -1;
  }
  Pump(20);
  // The pipes close with the program; read them to their end.
  if (outPipe_ >= 0) fcntl(outPipe_, F_SETFL, 0);
  fcntl(errPipe_, F_SETFL, 0);
  DrainPipes();
  return status_;
}

std::string TerminalRun::Row(int row) const {
  std::string text;
  // Unwritten cells wait here until a written one follows: A, unwritten, B, unwritten gives "A B".
  std::string blanks;
  for (int col = 0; col < columns_; col++) {
    VTermScreenCell cell;
    VTermPos pos = {row - 1, col};
    vterm_screen_get_cell(screen_, pos, &cell);
    if (cell.chars[0] == 0) {
      blanks += ' ';
      continue;
    }
    text += blanks;
    blanks.clear();
    AppendUtf8(text, cell.chars[0]);
  }
  return text;
}

std::vector<std::string> TerminalRun::Screen() const {
  std::vector<std::string> rows;
  for (int row = 1; row <= Rows; row++) rows.push_back(Row(row));
  return rows;
}

int TerminalRun::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int TerminalRun::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

bool TerminalRun::ModeRestored() const {
  struct termios after;
  if (tcgetattr(slave_, &after) != 0) return false;
  return after.c_iflag == before_.c_iflag && after.c_oflag == before_.c_oflag &&
         after.c_lflag == before_.c_lflag && after.c_cflag == before_.c_cflag &&
         memcmp(after.c_cc, before_.c_cc, sizeof after.c_cc) == 0;
}

std::string TerminalRun::UnreadInput() {
  std::string unread;
  const int flags = fcntl(slave_, F_GETFL);
  fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
  // The slave is back in canonical mode: a partial line is readable only
  // once it is ended, so ask for the queued byte count instead.
  int queued = 0;
  ioctl(slave_, FIONREAD, &queued);
  if (queued > 0) ReadAvailable(slave_, unread);
  if (queued > 0 && unread.empty()) unread.assign(static_cast<size_t>(queued), '?');
  fcntl(slave_, F_SETFL, flags);
  return unread;
}
