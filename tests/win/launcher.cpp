// Starts a Windows program the way a launcher that ignores Ctrl-C does,
// passing that on to it, then sends it Ctrl-C when the test asks.
//
// Starts a Windows program in a console of its own instead, as Explorer
// does for a program double-clicked, and shows that console on its own.
//
//   LAUNCHER ignore|group|console|console-file PROGRAM [ARGUMENT ...]
//   LAUNCHER alt PROCESS-ID
//
// ignore: the launcher ignores Ctrl-C itself (SetConsoleCtrlHandler with
// no handler), and its child inherits that. group: the child is made in a
// new process group, which starts it ignoring Ctrl-C too.
//
// Under Wine such a child runs in a Unix session of its own, out of the
// terminal's reach, so a Ctrl-C typed there never comes to it. Once a file
// named CTRL-C appears in the current folder, the launcher sends the
// console's Ctrl-C event to the child's process group instead, as a
// console does on Ctrl-C. Once the child has ended, the launcher says on
// standard output how many typed keys were left unread in the console
// ("keys left: N"), when there are any.
//
// console: the child gets a console that no other process shares, a
// pseudo console of 80 by 25 (the kind a terminal program such as Windows
// Terminal gives a program it starts). What the console shows comes out
// of the launcher's standard output as terminal text, and every key typed
// on the launcher's own console goes into the child's, but Ctrl-C: Wine's
// host of a pseudo console ends when Ctrl-C comes into it, and with it the
// child. console-file: the same, with the child's standard output
// redirected to the file OUTPUT.TXT in the current folder. Either writes
// the child's process ID, in decimal, to the file CHILD.PID there.
//
// alt: a lone Alt key, pressed and let go, written into the console of
// the process of that ID, as a player's Alt-Tab leaves it there (a pseudo
// console's input, which is terminal text, cannot carry it); ends with 0
// once written.
//
// The launcher ends with the child's exit status; 99 means the child could
// not be started.
#include <windows.h>

// The text after the first word of a command line.
static char* AfterWord(char* line) {
  bool quoted = false;
  while (*line != 0 && (quoted || (*line != ' ' && *line != '\t'))) {
    if (*line == '"') quoted = !quoted;
    ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

// The pseudo console's output and where it goes.
struct Relay {
  HANDLE From;
  HANDLE To;
};

// Copies the pseudo console's output on until the console is closed.
static DWORD WINAPI RelayScreen(void* relay) {
  const Relay& r = *static_cast<Relay*>(relay);
  char chunk[4096];
  DWORD got = 0;
  DWORD put = 0;
  while (ReadFile(r.From, chunk, sizeof chunk, &got, nullptr) && got > 0) {
    WriteFile(r.To, chunk, got, &put, nullptr);
  }
  return 0;
}

// Runs command in a pseudo console and relays it; the child's exit status.
// With toFile, the child's standard output is the file OUTPUT.TXT.
static DWORD RunInConsoleOfItsOwn(char* command, bool toFile) {
  HANDLE keysIn, keysOut, screenIn, screenOut;
  HPCON console;
  if (!CreatePipe(&keysIn, &keysOut, nullptr, 0) || !CreatePipe(&screenIn, &screenOut, nullptr, 0) ||
      CreatePseudoConsole({80, 25}, keysIn, screenOut, 0, &console) != S_OK) {
    return 99;
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  STARTUPINFOEXA startup;
  for (size_t i = 0; i < sizeof startup; ++i) reinterpret_cast<char*>(&startup)[i] = 0;
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList =
      static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, size));
  // Wine hands a child the standard handles of its parent even in a
  // console of its own; without any, the child's are its console's.
  Relay relay = {screenIn, GetStdHandle(STD_OUTPUT_HANDLE)};
  const HANDLE keys = GetStdHandle(STD_INPUT_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
  SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  SetStdHandle(STD_ERROR_HANDLE, nullptr);
  if (toFile) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdOutput =
        CreateFileA("OUTPUT.TXT", GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    if (startup.StartupInfo.hStdOutput == INVALID_HANDLE_VALUE) return 99;
  }
  PROCESS_INFORMATION child;
  if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size) ||
      !UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE,
                                 console, sizeof console, nullptr, nullptr) ||
      !CreateProcessA(nullptr, command, nullptr, nullptr, toFile, EXTENDED_STARTUPINFO_PRESENT,
                      nullptr, nullptr, &startup.StartupInfo, &child)) {
    return 99;
  }
  char id[16];
  int digits = 0;
  for (DWORD n = child.dwProcessId; digits == 0 || n > 0; n /= 10) id[digits++] = static_cast<char>('0' + n % 10);
  for (int i = 0; i < digits / 2; ++i) {
    const char c = id[i];
    id[i] = id[digits - 1 - i];
    id[digits - 1 - i] = c;
  }
  const HANDLE idFile = CreateFileA("CHILD.PID", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD wrote = 0;
  WriteFile(idFile, id, static_cast<DWORD>(digits), &wrote, nullptr);
  CloseHandle(idFile);
  CloseHandle(keysIn);
  CloseHandle(screenOut);
  const HANDLE relaying = CreateThread(nullptr, 0, RelayScreen, &relay, 0, nullptr);
  // Keys as the terminal types them, one at a time.
  SetConsoleMode(keys, 0);
  for (;;) {
    const HANDLE waits[2] = {child.hProcess, keys};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) break;
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(keys, &record, 1, &got)) break;
    if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const WCHAR c = record.Event.KeyEvent.uChar.UnicodeChar;
    if (c == 0 || c == 3 || c >= 128) continue;
    const char key = static_cast<char>(c);
    DWORD put = 0;
    WriteFile(keysOut, &key, 1, &put, nullptr);
  }
  DWORD status = 99;
  GetExitCodeProcess(child.hProcess, &status);
  // Closing the console ends its output, and with it the relay.
  ClosePseudoConsole(console);
  WaitForSingleObject(relaying, INFINITE);
  return status;
}

// A lone Alt, down and up, into the console of the process id.
static DWORD PressAltIn(const char* id) {
  DWORD process = 0;
  while (*id >= '0' && *id <= '9') process = process * 10 + static_cast<DWORD>(*id++ - '0');
  FreeConsole();
  if (!AttachConsole(process)) return 98;
  const HANDLE input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD keys[2];
  for (size_t i = 0; i < sizeof keys; ++i) reinterpret_cast<char*>(keys)[i] = 0;
  for (int i = 0; i < 2; ++i) {
    keys[i].EventType = KEY_EVENT;
    keys[i].Event.KeyEvent.bKeyDown = i == 0;
    keys[i].Event.KeyEvent.wRepeatCount = 1;
    keys[i].Event.KeyEvent.wVirtualKeyCode = VK_MENU;
    keys[i].Event.KeyEvent.wVirtualScanCode = 0x38;
    keys[i].Event.KeyEvent.dwControlKeyState = i == 0 ? LEFT_ALT_PRESSED : 0;
  }
  DWORD written = 0;
  if (input == INVALID_HANDLE_VALUE || !WriteConsoleInputW(input, keys, 2, &written) || written != 2) return 97;
  return 0;
}

extern "C" void Start() {
  char* mode = AfterWord(GetCommandLineA());
  char* command = AfterWord(mode);
  if (mode[0] == 'a') ExitProcess(PressAltIn(command));
  if (mode[0] == 'c') ExitProcess(RunInConsoleOfItsOwn(command, mode[7] == '-'));
  DWORD flags = 0;
  if (mode[0] == 'i') {
    SetConsoleCtrlHandler(nullptr, TRUE);
  } else {
    flags = CREATE_NEW_PROCESS_GROUP;
  }
  STARTUPINFOA startup;
  for (size_t i = 0; i < sizeof startup; ++i) reinterpret_cast<char*>(&startup)[i] = 0;
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child;
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                      &child)) {
    ExitProcess(99);
  }
  while (GetFileAttributesA("CTRL-C") == INVALID_FILE_ATTRIBUTES) {
    if (WaitForSingleObject(child.hProcess, 10) == WAIT_OBJECT_0) break;
  }
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, child.dwProcessId);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 99;
  GetExitCodeProcess(child.hProcess, &status);
  // Keys typed on the console that nobody read: what a shell started
  // next in it would read as its own.
  INPUT_RECORD records[64];
  DWORD got = 0;
  int keys = 0;
  if (PeekConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records, 64, &got)) {
    for (DWORD i = 0; i < got; ++i) {
      keys += records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown;
    }
  }
  if (keys > 0) {
    char line[] = "keys left: 00\r\n";
    line[11] = static_cast<char>('0' + keys / 10 % 10);
    line[12] = static_cast<char>('0' + keys % 10);
    DWORD put = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, sizeof line - 1, &put, nullptr);
  }
  ExitProcess(status);
}
