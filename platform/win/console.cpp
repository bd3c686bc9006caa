// The console on Windows: the process's own console (CONIN$, CONOUT$),
// one key event at a time without echo, code page 437 shown through its
// glyphs.
#include "platform/shared/key_word.h"
#include "platform/win/internal.h"

volatile LONG BreakRequested = 0;
HANDLE BreakEvent = nullptr;

static HANDLE Input = INVALID_HANDLE_VALUE;
static HANDLE Output = INVALID_HANDLE_VALUE;
static DWORD SavedInputMode = 0;
static DWORD SavedOutputMode = 0;
static volatile LONG ModeChanged = 0;

bool ConsoleClosesWithProgram = false;

// Whether a Windows process started this one. Every process on Windows
// has a creator; under Wine a program started straight from a Unix shell
// has none.
static bool HasWindowsParent() {
  typedef LONG(WINAPI * QueryProcess)(HANDLE, int, void*, ULONG, ULONG*);
  const QueryProcess query = reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  // The basic information (class 0): exit status, PEB, affinity,
  // priority, the process's own ID and its creator's.
  ULONG_PTR basic[6] = {0, 0, 0, 0, 0, 0};
  ULONG size = 0;
  if (query == nullptr || query(GetCurrentProcess(), 0, basic, sizeof basic, &size) != 0) return true;
  return basic[5] != 0;
}

// A console that no other process shares was made for the program and
// goes when it ends, unless its output is redirected to a file or a pipe
// (then whoever reads it is not looking at the window). Under Wine the
// Unix terminal a program is started from counts it alone as well, but
// the terminal stays; such a program has no Windows parent.
static bool ClosesWithProgram() {
  DWORD processes[2];
  const DWORD output = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE));
  return GetConsoleProcessList(processes, 2) == 1 && output != FILE_TYPE_DISK &&
         output != FILE_TYPE_PIPE && HasWindowsParent();
}

static void MeasureWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(Output, &info) && info.dwSize.X > 0) {
    ConsoleColumns = static_cast<uint16_t>(info.dwSize.X);
  }
}

bool StartConsole() {
  Input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
  Output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  if (Input == INVALID_HANDLE_VALUE || Output == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(Input, &SavedInputMode) || !GetConsoleMode(Output, &SavedOutputMode)) {
    return false;
  }
  BreakEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // A parent that ignores Ctrl-C (start /b, a launcher that makes a new
  // process group) passes that on; Ctrl-C is asked for again first.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // Keys one at a time, not echoed; Ctrl-C still reaches the handler.
  // The program wraps at the last column itself, as the PC does.
  SetConsoleMode(Input, ENABLE_PROCESSED_INPUT);
  SetConsoleMode(Output, ENABLE_PROCESSED_OUTPUT);
  // Under Wine the terminal goes on echoing keys until a thread of the
  // console's takes it over, a thread started the first time the program
  // looks at its input. A wait that returns at once starts it before the
  // first screen, so that no key typed meanwhile is echoed.
  WaitForSingleObject(Input, 0);
  ModeChanged = 1;
  MeasureWidth();
  // Asked at the start: a process that attaches later (a debugger, a
  // screen reader) does not change what the console was made for.
  ConsoleClosesWithProgram = ClosesWithProgram();
  return true;
}

void RestoreConsole() {
  if (InterlockedExchange(&ModeChanged, 0) == 0) return;
  SetConsoleMode(Input, SavedInputMode);
  SetConsoleMode(Output, SavedOutputMode);
}

// Console output of one call, collected so that it reaches the console
// in one piece.
static WCHAR Pending[512];
static DWORD PendingCount = 0;

void PortSendConsoleOutput() {
  DWORD written = 0;
  if (PendingCount > 0) WriteConsoleW(Output, Pending, PendingCount, &written, nullptr);
  PendingCount = 0;
}

static void Put(WCHAR c) {
  if (PendingCount == sizeof Pending / sizeof Pending[0]) PortSendConsoleOutput();
  Pending[PendingCount++] = c;
}

// Every code the rules show has its code page 437 glyph, the control codes
// included.
void PortPutGlyph(uint8_t code) {
  WCHAR glyph = L'?';
  const char c = static_cast<char>(code);
  MultiByteToWideChar(437, MB_USEGLYPHCHARS, &c, 1, &glyph, 1);
  Put(glyph);
}

// The console's own output processing makes the moves; the wrap is a CR LF
// of the program's, as the console wraps only after the next glyph.
void PortPutMove(ConsoleMove move) {
  switch (move) {
    case RingBell: Put(L'\a'); return;
    case StepBack: Put(L'\b'); return;
    case LineFeed: Put(L'\n'); return;
    case CarriageReturn: Put(L'\r'); return;
    case NextRowStart:
      Put(L'\r');
      Put(L'\n');
      return;
  }
}

void ClearScreen() {
  MeasureWidth();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(Output, &info)) {
    const COORD top = {0, info.srWindow.Top};
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                        static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1);
    DWORD done = 0;
    FillConsoleOutputCharacterW(Output, L' ', cells, top, &done);
    FillConsoleOutputAttribute(Output, info.wAttributes, cells, top, &done);
    SetConsoleCursorPosition(Output, top);
  }
  ConsoleColumn = 0;
}

// Ctrl-C and Ctrl-Break both stand for the PC's Ctrl-Break.
bool PortTakeBreakRequest() { return TakeFlag(BreakRequested); }

void PortDropTypedKeys() { FlushConsoleInputBuffer(Input); }

// The PC scan code of an extended key, by its virtual-key code; 0 for a
// key the PC keyboard has no such code for.
static uint8_t ScanCodeOf(WORD virtualKey) {
  switch (virtualKey) {
    case VK_UP: return ScanCode::Up;
    case VK_DOWN: return ScanCode::Down;
    case VK_LEFT: return ScanCode::Left;
    case VK_RIGHT: return ScanCode::Right;
    case VK_HOME: return ScanCode::Home;
    case VK_END: return ScanCode::End;
    case VK_PRIOR: return ScanCode::PageUp;
    case VK_NEXT: return ScanCode::PageDown;
    case VK_INSERT: return ScanCode::Insert;
    case VK_DELETE: return ScanCode::Delete;
    case VK_F11: return ScanCode::F11;
    case VK_F12: return ScanCode::F12;
  }
  if (virtualKey >= VK_F1 && virtualKey <= VK_F10) return static_cast<uint8_t>(ScanCode::F1 + virtualKey - VK_F1);
  return 0;
}

// The ASCII code of a key that has one, by its virtual-key code; 0 for
// the others.
static uint8_t AsciiOf(WORD virtualKey) {
  switch (virtualKey) {
    case VK_ESCAPE: return 27;
    case VK_RETURN: return 13;
    case VK_TAB: return 9;
    case VK_BACK: return 8;
  }
  return 0;
}

// A key as the PC keyboard BIOS would give it: a character code, or 0
// with a scan code for an extended key. Key releases, modifier keys and
// other events are passed over.
uint16_t PortNextKeyWord() {
  for (;;) {
    const HANDLE waits[2] = {Input, BreakEvent};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (BreakRequested) return ScanCode::CtrlC << 8 | 3;
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(Input, &record, 1, &got)) EndRun(InterruptedStatus);
    if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const WCHAR c = key.uChar.UnicodeChar;
    if (c != 0) {
      char code = '?';
      BOOL unmapped = FALSE;
      WideCharToMultiByte(437, 0, &c, 1, &code, 1, nullptr, &unmapped);
      if (unmapped) code = '?';
      return static_cast<uint16_t>(static_cast<uint8_t>(code));
    }
    // A console may send a key that has an ASCII code with no character
    // (Wine's Escape): the code is the one the PC keyboard gives.
    const uint8_t ascii = AsciiOf(key.wVirtualKeyCode);
    if (ascii != 0) return ascii;
    const uint8_t scan = ScanCodeOf(key.wVirtualKeyCode);
    if (scan != 0) return static_cast<uint16_t>(scan << 8);
  }
}

// Keys that only modify another do not close the window: Alt for
// Alt-Tab, Shift, Ctrl, the Windows keys, Caps Lock.
static bool IsModifier(WORD virtualKey) {
  return virtualKey == VK_SHIFT || virtualKey == VK_CONTROL || virtualKey == VK_MENU ||
         virtualKey == VK_LWIN || virtualKey == VK_RWIN || virtualKey == VK_CAPITAL;
}

void AwaitClosingKey() {
  static const WCHAR Ask[] = L"Press any key to close this window.";
  // Keys typed during the run, and a break key already dealt with, would
  // close the window before its last screen could be read.
  FlushConsoleInputBuffer(Input);
  BreakRequested = 0;
  ResetEvent(BreakEvent);
  // No processed input: Ctrl-C comes as a key like any other.
  SetConsoleMode(Input, 0);
  DWORD written = 0;
  WriteConsoleW(Output, Ask, sizeof Ask / sizeof Ask[0] - 1, &written, nullptr);
  for (;;) {
    const HANDLE waits[2] = {Input, BreakEvent};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    INPUT_RECORD record;
    DWORD got = 0;
    if (BreakRequested || !ReadConsoleInputW(Input, &record, 1, &got)) break;
    if (got == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !IsModifier(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  SetConsoleMode(Input, SavedInputMode);
}

void PortExplainNoConsole() {
  static const char Reason[] = "A console is required: this program shows a warning and waits for a key.\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), Reason, sizeof Reason - 1, &written, nullptr);
}
