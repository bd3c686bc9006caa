// Starts a Windows program the way a launcher that ignores Ctrl-C does,
// passing that on to it, then sends it Ctrl-C when the test asks.
//
//   LAUNCHER ignore|group PROGRAM [ARGUMENT ...]
//
// ignore: the launcher ignores Ctrl-C itself (SetConsoleCtrlHandler with
// no handler), and its child inherits that. group: the child is made in a
// new process group, which starts it ignoring Ctrl-C too.
//
// Under Wine such a child runs in a Unix session of its own, out of the
// terminal's reach, so a Ctrl-C typed there never comes to it. Once a file
// named CTRL-C appears in the current folder, the launcher sends the
// console's Ctrl-C event to the child's process group instead, as a
// console does on Ctrl-C. It ends with the child's exit status; 99 means
// the child could not be started.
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

extern "C" void Start() {
  char* mode = AfterWord(GetCommandLineA());
  char* command = AfterWord(mode);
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
  ExitProcess(status);
}
