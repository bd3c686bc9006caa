// The console on a POSIX terminal: the controlling terminal, one key at a
// time without echo, code page 437 glyphs shown as UTF-8.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/shared/cp437.h"
#include "platform/posix/internal.h"
#include "platform/shared/key_word.h"

volatile sig_atomic_t BreakRequested = 0;

static int ConsoleFd = -1;
static bool ModeChanged = false;
static struct termios SavedMode;

// How long the rest of an escape sequence may take to arrive.
static const int EscapeWaitMs = 50;

static void MeasureWidth() {
  struct winsize size;
  if (ioctl(ConsoleFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) ConsoleColumns = size.ws_col;
}

void AttachConsole(int fd) {
  ConsoleFd = fd;
  ConsoleColumn = 0;
  PendingScanCode = 0;
  MeasureWidth();
}

static struct termios ProgramMode;

// True when a call cut short by a signal is to be made again: after a
// stop and a continue. The interrupt key, before anything is shown, ends
// the run at once and quietly, with the terminal as it was.
static bool CallAgainOrEndQuietly() {
  if (errno != EINTR) return false;
  if (BreakRequested) EndRun(InterruptedStatus);
  return true;
}

// A program started in the background is stopped when it sets the
// terminal's mode, and its call comes back cut short once it is brought to
// the foreground; it is made again then.
bool StartConsole() {
  int fd;
  while ((fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    if (!CallAgainOrEndQuietly()) return false;
  }
  struct termios mode;
  while (tcgetattr(fd, &mode) != 0) {
    if (!CallAgainOrEndQuietly()) {
      close(fd);
      return false;
    }
  }
  SavedMode = mode;
  mode.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  mode.c_lflag |= ISIG;
  mode.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
  mode.c_oflag &= ~OPOST;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
  mode.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  ProgramMode = mode;
  // TCSANOW keeps keys typed ahead of the prompt.
  while (tcsetattr(fd, TCSANOW, &mode) != 0) {
    if (!CallAgainOrEndQuietly()) {
      close(fd);
      return false;
    }
  }
  ModeChanged = true;
  AttachConsole(fd);
  return true;
}

void RestoreConsole() {
  if (ModeChanged) tcsetattr(ConsoleFd, TCSANOW, &SavedMode);
  ModeChanged = false;
}

void SuspendConsole() {
  if (ModeChanged) tcsetattr(ConsoleFd, TCSANOW, &SavedMode);
}

// Only a program in the terminal's foreground may take its mode; one left
// in the background takes it when it reads the terminal again and is
// brought back.
void ResumeConsole() {
  if (ModeChanged && tcgetpgrp(ConsoleFd) == getpgrp()) tcsetattr(ConsoleFd, TCSANOW, &ProgramMode);
}

// A terminal that can no longer be written or read has gone away, which
// ends the run like a hang-up.
[[noreturn]] static void TerminalGone() { EndRun(InterruptedStatus); }

static void Emit(const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(ConsoleFd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) TerminalGone();
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

// Console output of one call, collected so that it reaches the terminal
// in one piece.
static char Pending[1024];
static size_t PendingCount = 0;

void PortSendConsoleOutput() {
  Emit(Pending, PendingCount);
  PendingCount = 0;
}

static void Put(const char* bytes, size_t count) {
  if (PendingCount + count > sizeof Pending) PortSendConsoleOutput();
  for (size_t i = 0; i < count; i++) Pending[PendingCount++] = bytes[i];
}

void PortPutGlyph(uint8_t code) {
  char utf8[3];
  Put(utf8, static_cast<size_t>(Utf8Encode(Cp437Glyph[code], utf8)));
}

// Terminals hold the cursor on the last column until the next glyph; the
// PC moves it to the next row at once, so the wrap is a CR LF of its own.
void PortPutMove(ConsoleMove move) {
  switch (move) {
    case RingBell: Put("\a", 1); return;
    case StepBack: Put("\b", 1); return;
    case LineFeed: Put("\n", 1); return;
    case CarriageReturn: Put("\r", 1); return;
    case NextRowStart: Put("\r\n", 2); return;
  }
}

void EndConsoleLine() {
  if (ConsoleFd >= 0 && ConsoleColumn != 0 && write(ConsoleFd, "\r\n", 2) == 2) ConsoleColumn = 0;
}

void ClearScreen() {
  MeasureWidth();
  Emit("\x1b[H\x1b[2J", 7);
  ConsoleColumn = 0;
}

// The interrupt key stands for the PC's Ctrl-Break.
bool PortTakeBreakRequest() { return TakeFlag(BreakRequested); }

void PortDropTypedKeys() { tcflush(ConsoleFd, TCIFLUSH); }

// One byte from the terminal, waiting at most waitMs (forever when -1);
// -1 when none came in time or the interrupt key was pressed. The
// interrupt key is held off from the look at its flag until the wait
// begins, and let through only inside the wait (ppoll swaps the signal
// mask in the same call), so that a key pressed just before the wait cuts
// it short rather than leaving the read to wait for another key.
static int NextByte(int waitMs) {
  sigset_t interruptKey, waitMask;
  sigemptyset(&interruptKey);
  sigaddset(&interruptKey, SIGINT);
  for (;;) {
    sigprocmask(SIG_BLOCK, &interruptKey, &waitMask);
    if (BreakRequested) {
      sigprocmask(SIG_SETMASK, &waitMask, nullptr);
      return -1;
    }
    struct pollfd ready = {ConsoleFd, POLLIN, 0};
    struct timespec limit = {waitMs / 1000, (waitMs % 1000) * 1000000L};
    const int n = ppoll(&ready, 1, waitMs >= 0 ? &limit : nullptr, &waitMask);
    const int error = errno;
    sigprocmask(SIG_SETMASK, &waitMask, nullptr);
    if (n < 0 && error == EINTR) continue;
    if (n == 0) return -1;
    unsigned char b;
    const ssize_t got = read(ConsoleFd, &b, 1);
    if (got == 1) return b;
    if (got < 0 && errno == EINTR) continue;
    TerminalGone();
  }
}

struct KeyName {
  const char* Sequence;  // what follows ESC
  uint8_t ScanCode;
};

// The sequences terminals send for the PC's extended keys, in both the
// ESC [ and the ESC O forms.
static const KeyName ExtendedKeys[] = {
    {"[A", ScanCode::Up},          {"[B", ScanCode::Down},       {"[C", ScanCode::Right},
    {"[D", ScanCode::Left},        {"[H", ScanCode::Home},       {"[F", ScanCode::End},
    {"[Z", ScanCode::BackTab},     {"OA", ScanCode::Up},         {"OB", ScanCode::Down},
    {"OC", ScanCode::Right},       {"OD", ScanCode::Left},       {"OH", ScanCode::Home},
    {"OF", ScanCode::End},         {"OP", ScanCode::F1},         {"OQ", ScanCode::F1 + 1},
    {"OR", ScanCode::F1 + 2},      {"OS", ScanCode::F1 + 3},     {"[1~", ScanCode::Home},
    {"[2~", ScanCode::Insert},     {"[3~", ScanCode::Delete},    {"[4~", ScanCode::End},
    {"[5~", ScanCode::PageUp},     {"[6~", ScanCode::PageDown},  {"[7~", ScanCode::Home},
    {"[8~", ScanCode::End},        {"[11~", ScanCode::F1},       {"[12~", ScanCode::F1 + 1},
    {"[13~", ScanCode::F1 + 2},    {"[14~", ScanCode::F1 + 3},   {"[15~", ScanCode::F1 + 4},
    {"[17~", ScanCode::F1 + 5},    {"[18~", ScanCode::F1 + 6},   {"[19~", ScanCode::F1 + 7},
    {"[20~", ScanCode::F1 + 8},    {"[21~", ScanCode::F10},      {"[23~", ScanCode::F11},
    {"[24~", ScanCode::F12},       {"[[A", ScanCode::F1},        {"[[B", ScanCode::F1 + 1},
    {"[[C", ScanCode::F1 + 2},     {"[[D", ScanCode::F1 + 3},    {"[[E", ScanCode::F1 + 4},
};

// Reads the rest of an escape sequence: ESC [ or ESC O, parameters, a
// final byte. Modifier parameters (";5") are dropped so that Ctrl- and
// Shift- forms name the same key.
static uint8_t ReadEscapeSequence(int introducer) {
  char seq[16];
  int n = 0;
  seq[n++] = static_cast<char>(introducer);
  bool inModifier = false;
  for (;;) {
    const int b = NextByte(EscapeWaitMs);
    if (b < 0) return 0;
    const bool isFinal = b >= 0x40 && b <= 0x7E && !(n == 1 && b == '[' && introducer == '[');
    if (b == ';') inModifier = true;
    if ((!inModifier || isFinal) && n < 15) seq[n++] = static_cast<char>(b);
    if (isFinal) break;
  }
  // "[1;5A" has become "[1A"; the bare letter form is the one in the table.
  if (n == 3 && seq[0] == '[' && seq[1] == '1' && seq[2] != '~') seq[1] = seq[2], n = 2;
  seq[n] = 0;
  for (const KeyName& key : ExtendedKeys) {
    if (SameText(key.Sequence, seq)) return key.ScanCode;
  }
  return 0;
}

// The code page 437 code of a UTF-8 character whose lead byte is lead.
static uint8_t ReadUtf8Key(int lead) {
  uint32_t u = Utf8LeadBits(static_cast<uint8_t>(lead));
  for (int more = Utf8Following(static_cast<uint8_t>(lead)); more > 0; more--) {
    const int b = NextByte(EscapeWaitMs);
    if (b < 0 || (b & 0xC0) != 0x80) return '?';
    u = (u << 6) | static_cast<uint32_t>(b & 0x3F);
  }
  return u < 128 ? '?' : Cp437CodeOf(u);
}

// A key as the PC keyboard BIOS would give it: a character code, or 0
// with a scan code for an extended key.
struct KeyWord {
  uint8_t Character;
  uint8_t ScanCode;
};

static KeyWord ReadTerminalKey() {
  const int b = NextByte(-1);
  if (b < 0) return {0, 0};
  if (b == 0x1B) {
    const int next = NextByte(EscapeWaitMs);
    if (next < 0) return {27, ScanCode::Escape};
    if (next == '[' || next == 'O') {
      const uint8_t scan = ReadEscapeSequence(next);
      // A sequence that names no PC key reads as Escape.
      if (scan == 0) return {27, ScanCode::Escape};
      return {0, scan};
    }
    if (next >= 0xC0) ReadUtf8Key(next);
    return {27, ScanCode::Escape};
  }
  if (b == 0x00) return {0, 0x03};
  if (b == 0x7F) return {8, ScanCode::Backspace};
  if (b >= 0xC0) return {ReadUtf8Key(b), 0};
  return {static_cast<uint8_t>(b), 0};
}

uint16_t PortNextKeyWord() {
  const KeyWord key = ReadTerminalKey();
  return static_cast<uint16_t>(key.ScanCode << 8 | key.Character);
}

void PortExplainNoConsole() {
  static const char Reason[] = "A terminal is required: this program shows a warning and waits for a key.\n";
  if (write(STDERR_FILENO, Reason, sizeof Reason - 1) < 0) {
    // Nothing more can be said; the report still carries the code.
  }
}
