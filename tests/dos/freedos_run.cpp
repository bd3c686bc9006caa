/*
 * Runs one DOS command inside qemu and brings its results back to the host. The constructor lays
 * out host folders that stand for C: and B:, and the caller adds its files there before Boot. Boot
 * writes a batch file, builds the disk images from those folders, starts qemu as a child process,
 * and drives it over the monitor socket by polling video memory and sending keys. Once the
 * emulator has stopped, the exit code, report, screen and changed files are read from the C:
 * image.
 */
#include "tests/dos/freedos_run.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/fixture/fixture.h"

namespace fs = std::filesystem;

namespace {

// Echoed by the batch as its last line, after SCRSAVE, so the saved screen does not contain it.
// waitFor takes any row holding this text as the end of the run.
const char* const EndMarker = "==CASE ENDED==";
// The hard disk: 32 MiB, one FAT16 partition from sector 2048 on.
const char* const PartitionAt = "@@1M";

void Sleep(int ms) {
  // The nanosecond part has to stay below one second: 1500 ms becomes 1 s and 500 * 1000 * 1000 =
  // 500000000 ns.
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000L * 1000};
  nanosleep(&pause, nullptr);
}

// Runs a command line through the shell; true when it ended with 0.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// qemu's monitor protocol over a Unix socket: one command, one answer.
class Monitor {
 public:
  ~Monitor() {
    if (fd_ >= 0) close(fd_);
  }
  // Retries because the socket exists only once qemu has started up. A failed attempt closes its
  // descriptor and takes a new one. After the greeting, qmp_capabilities must be the first
  // command, as qemu refuses others until then.
  bool Connect(const std::string& path, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
      if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return ReadLine().find("QMP") != std::string::npos && Execute("{\"execute\":\"qmp_capabilities\"}");
      }
      close(fd_);
      fd_ = -1;
      Sleep(20);
    }
    return false;
  }
  // Sends a command and reads up to its answer, past any events; true
  // when the answer is a return.
  bool Execute(const std::string& command) {
    const std::string line = command + "\n";
    if (write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    for (;;) {
      const std::string answer = ReadLine();
      // An empty line here means that the connection closed or the read failed, so there is no
      // answer to wait for.
      if (answer.empty()) return false;
      if (answer.find("\"return\"") != std::string::npos) return true;
      if (answer.find("\"error\"") != std::string::npos) return false;
    }
  }

 private:
  std::string ReadLine() {
    std::string line;
    char c;
    // Reading byte by byte takes nothing past the newline, so the next answer stays in the socket
    // for the next call.
    while (read(fd_, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  int fd_ = -1;
};

// The disk argument arrives already quoted, with the partition offset in it. The files must be on
// the image by then, since mattrib changes existing directory entries.
bool MarkedReadOnly(const std::string& disk, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!Shell("mattrib -i " + disk + " +r ::C01/" + name)) return false;
  }
  return true;
}

}  // namespace

FreeDosRun::FreeDosRun(const std::string& bootFloppy) : floppy_(bootFloppy) {
  drive_ = dir_.File("c");
  floppyFolder_ = dir_.File("b");
  fs::create_directories(drive_ + "/C01");
  fs::create_directories(floppyFolder_);
  for (const fs::directory_entry& program : fs::directory_iterator(DOS_PROGRAMS)) {
    if (program.path().extension() == ".COM") {
      fs::copy_file(program.path(), fs::path(drive_) / program.path().filename());
    }
  }
}

// The same path serves both ways: a file put here before Boot is copied to C:\C01, and Boot copies
// the files of that folder back here afterwards.
std::string FreeDosRun::File(const std::string& name) const { return drive_ + "/C01/" + name; }

std::string FreeDosRun::FloppyFile(const std::string& name) const { return floppyFolder_ + "/" + name; }

std::vector<uint8_t> FreeDosRun::FloppyBytes(const std::string& name) const {
  const std::string copy = dir_.File("from-b");
  // Without this, a failed mcopy would leave the bytes of an earlier call to be returned.
  fs::remove(copy);
  Shell("mcopy -n -i " + Quoted(dir_.File("b.img")) + " ::" + name + " " + Quoted(copy));
  return ReadBytes(copy);
}

// True when the end marker was seen, or when the run ended before a step's text appeared, which
// missedText_ then tells. False when a disk could not be built or time ran out.
bool FreeDosRun::Boot(const std::vector<std::string>& before, const std::string& command,
                      const std::vector<KeysWhen>& keys, bool onFloppy, const std::string& cpu,
                      int timeoutSeconds) {
  // The batch: the case, its exit status, the screen, and a line that
  // says the case has ended.
  std::vector<std::string> batch = {"@ECHO OFF", "PATH C:\\", "C:", "CD \\C01"};
  // The case then runs with B: as its current drive, while its output still goes to C: through
  // full paths.
  if (onFloppy) batch.push_back("B:");
  batch.insert(batch.end(), before.begin(), before.end());
  batch.push_back(command + " > C:\\C01\\OUT.TXT");
  // Has to follow the command directly, before another program can replace its exit status.
  AddExitStatusLines(batch, "> C:\\RC.TXT");
  batch.push_back("C:");
  batch.push_back("SCRSAVE C:\\SCR.BIN");
  batch.push_back(std::string("ECHO ") + EndMarker);
  std::string autoexec;
  for (const std::string& line : batch) autoexec += line + "\r\n";
  const std::string autoexecPath = dir_.File("AUTOEXEC.BAT");
  WriteBytes(autoexecPath, std::vector<uint8_t>(autoexec.begin(), autoexec.end()));

  const std::string a = dir_.File("a.img"), b = dir_.File("b.img"), c = dir_.File("c.img");
  // The mtools offset matches the partition start: 2048 sectors of 512 bytes are 1 MiB.
  const std::string cPart = Quoted(c + PartitionAt);
  fs::copy_file(floppy_, a, fs::copy_options::overwrite_existing);
  // The copy takes over the source's permissions, and mcopy must be able to write to it even when
  // the source is read-only.
  fs::permissions(a, fs::perms::owner_read | fs::perms::owner_write);
  if (!Shell("mcopy -o -i " + Quoted(a) + " " + Quoted(autoexecPath) + " ::AUTOEXEC.BAT") ||
      !Shell("truncate -s 32M " + Quoted(c)) ||
      !Shell("printf 'label: dos\\nstart=2048, type=e\\n' | sfdisk -q " + Quoted(c)) ||
      !Shell("mkfs.fat -F 16 --offset 2048 " + Quoted(c)) ||
      !Shell("mcopy -s -i " + cPart + " " + Quoted(drive_) + "/* ::/") ||
      !Shell("mkfs.fat -C " + Quoted(b) + " 1440") ||
      !MarkedReadOnly(cPart, readOnly_) ||
      (!fs::is_empty(floppyFolder_) && !Shell("mcopy -i " + Quoted(b) + " " + Quoted(floppyFolder_) + "/* ::/"))) {
    return false;
  }

  const std::string socketPath = dir_.File("qmp.sock");
  const std::string screenPath = dir_.File("screen.bin");
  const pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "r", stdin);
    freopen(dir_.File("qemu.log").c_str(), "w", stdout);
    dup2(1, 2);
    const std::string floppyA = "if=floppy,index=0,format=raw,file=" + a;
    const std::string floppyB = "if=floppy,index=1,format=raw,readonly=on,file=" + b;
    const std::string disk = "if=ide,index=0,format=raw,file=" + c;
    const std::string monitor = "unix:" + socketPath + ",server=on,wait=off";
    execlp("qemu-system-i386", "qemu-system-i386", "-m", "16", "-cpu", cpu.c_str(), "-display", "none",
           "-drive", floppyA.c_str(), "-drive", floppyB.c_str(), "-drive", disk.c_str(), "-boot", "a",
           "-qmp", monitor.c_str(), "-no-reboot", "-nic", "none", static_cast<char*>(nullptr));
    // Reached only when qemu could not be started; leaves without running the destructors of
    // objects copied from the parent.
    _exit(127);
  }

  Monitor qmp;
  bool ended = false;
  bool reaped = false;
  int status = 0;
  const auto readScreen = [&]() {
    lastScreen_.clear();
    fs::remove(screenPath);
    // 753664 is 0xB8000, the colour text page: 80 * 25 cells of two bytes make 4000. The character
    // comes first in each cell, so row 1, column 2 is at byte (80 + 2) * 2 = 164.
    if (!qmp.Execute("{\"execute\":\"pmemsave\",\"arguments\":{\"val\":753664,\"size\":4000,\"filename\":\"" +
                     screenPath + "\"}}")) {
      return;
    }
    const std::vector<uint8_t> cells = ReadBytes(screenPath);
    for (size_t row = 0; row < 25 && cells.size() == 4000; row++) {
      std::string text;
      for (size_t col = 0; col < 80; col++) text += static_cast<char>(cells[(row * 80 + col) * 2]);
      lastScreen_.push_back(WithoutTrailingBlanks(text));
    }
  };
  // Waits for a screen row that holds text. Once the run has ended (the
  // batch's end marker is on the screen, or qemu is gone) nothing more
  // can show, and the wait ends at once.
  enum class Seen { Text, RunEnded, TimeUp };
  // Text already on the screen counts at once, so two steps waiting for the same text may both
  // fire on one appearance. The deadline applies to each wait separately.
  const auto waitFor = [&](const std::string& text, int deadlineMs) {
    for (int waited = 0; waited < deadlineMs; waited += 50) {
      readScreen();
      bool over = false;
      for (const std::string& row : lastScreen_) {
        if (row.find(text) != std::string::npos) return Seen::Text;
        over = over || row.find(EndMarker) != std::string::npos;
      }
      // A child can be waited for only once, so reaped also keeps the later Await from being
      // called.
      if (!reaped && waitpid(child, &status, WNOHANG) == child) reaped = true;
      if (over || reaped) return Seen::RunEnded;
      Sleep(50);
    }
    return Seen::TimeUp;
  };
  missedText_.clear();
  if (qmp.Connect(socketPath, 10000)) {
    const int deadlineMs = timeoutSeconds * 1000;
    bool keysIn = true;
    for (const KeysWhen& step : keys) {
      const Seen seen = waitFor(step.Text, deadlineMs);
      if (seen != Seen::Text) {
        keysIn = false;
        if (seen == Seen::RunEnded) {
          missedText_ = step.Text;
          ended = true;
        }
        break;
      }
      std::string list;
      for (const std::string& key : step.Keys) {
        // The keys of one step go into a single send-key and are pressed together: ctrl and c make
        // Ctrl-C, not two keystrokes.
        list += std::string(list.empty() ? "" : ",") + "{\"type\":\"qcode\",\"data\":\"" + key + "\"}";
      }
      qmp.Execute("{\"execute\":\"send-key\",\"arguments\":{\"keys\":[" + list + "]}}");
    }
    if (keysIn) ended = waitFor(EndMarker, deadlineMs) == Seen::Text;
    qmp.Execute("{\"execute\":\"quit\"}");
  }
  // The emulator must be finished with the disk image before mcopy reads it below.
  if (!reaped) Await(child, 10, status);

  // What the run left on C:.
  const std::string back = dir_.File("back");
  fs::remove_all(back);
  fs::create_directories(back);
  Shell("mcopy -s -n -i " + cPart + " '::*' " + Quoted(back));
  const std::vector<uint8_t> rc = ReadBytes(back + "/RC.TXT");
  const std::string rcText(rc.begin(), rc.end());
  // -1 stands for a run that left no exit status.
  result_.ExitCode = rcText.empty() ? -1 : std::atoi(rcText.c_str());
  const std::vector<uint8_t> report = ReadBytes(back + "/C01/OUT.TXT");
  result_.Report.assign(report.begin(), report.end());
  const std::vector<uint8_t> screen = ReadBytes(back + "/SCR.BIN");
  // A missing or short dump leaves the previous Screen value in place.
  if (screen.size() >= DosScreen::Bytes) result_.Screen = ParseDosScreen(screen, 0);
  for (const fs::directory_entry& file : fs::directory_iterator(back + "/C01")) {
    fs::copy_file(file.path(), fs::path(drive_) / "C01" / file.path().filename(),
                  fs::copy_options::overwrite_existing);
  }
  return ended;
}
