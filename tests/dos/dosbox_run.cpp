/*
 * Queues cases as lines of one batch file, boots an emulator to run them all, and then reads the
 * results back from the scratch drive. AddCase makes a folder and returns an index, so files are
 * put there after it and before Boot. Boot writes the batch, hands the run to the function for the
 * machine, and pairs line i of RC.TXT and screen i of SCR.BIN with case i. That pairing holds only
 * while each case adds exactly one of both, so extra saves to SCR.BIN belong after the last case.
 */
#include "tests/dos/dosbox_run.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/fixture/fixture.h"

namespace fs = std::filesystem;

namespace {

// DOSBox as root ignores permission bits; as an unprivileged user it sees
// a read-only file as read-only.
const char* const Unprivileged = "65534";

// Index 0 gives C01 and index 9 gives C10. File and AddCase both name folders through here, so
// host and DOS paths agree.
std::string CaseFolder(int index) {
  char name[8];
  snprintf(name, sizeof name, "C%02d", index + 1);
  return name;
}

// Sets the mode with chmod because the umask would trim one given at creation, and DOSBox may run
// as another user.
void MakeOpen(const std::string& path) { chmod(path.c_str(), 0777); }

}  // namespace

DosBoxRun::DosBoxRun(DosMachine machine, const std::string& cpuType) : machine_(machine), cpuType_(cpuType) {
  drive_ = dir_.File("c");
  fs::create_directories(drive_);
  fs::create_directories(dir_.File("home"));
  MakeOpen(dir_.Path());
  MakeOpen(drive_);
  MakeOpen(dir_.File("home"));
  // The programs under test and the helpers, as the DOS build left them.
  for (const fs::directory_entry& program : fs::directory_iterator(DOS_PROGRAMS)) {
    if (program.path().extension() != ".COM") continue;
    const fs::path copy = fs::path(drive_) / program.path().filename();
    fs::copy_file(program.path(), copy, fs::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0666);
  }
  // The PATH lets a case call the programs in C:'s root from its own folder.
  batch_ = {"@echo off", "PATH C:\\"};
}

std::string DosBoxRun::File(int index, const std::string& name) const {
  return drive_ + "/" + CaseFolder(index) + "/" + name;
}

int DosBoxRun::AddCase(const std::vector<std::string>& before, const std::string& command, char drive) {
  const int index = static_cast<int>(cases_.size());
  DosCase c;
  c.Folder = CaseFolder(index);
  cases_.push_back(c);
  const std::string folder = drive_ + "/" + c.Folder;
  fs::create_directories(folder);
  MakeOpen(folder);
  // CD without a drive letter acts on the current drive, so each case must start on C:, which a
  // case run on another drive restores at its end.
  batch_.push_back("CD \\" + c.Folder);
  if (drive != 0) batch_.push_back(std::string(1, drive) + ":");
  for (const std::string& line : before) batch_.push_back(line);
  batch_.push_back(command + " > C:\\" + c.Folder + "\\OUT.TXT");
  // Logged before SCRSAVE runs, because the next program's exit status would replace the
  // command's.
  if (machine_ == DosMachine::DosBox) {
    batch_.push_back("RCLOG C:\\RC.TXT");
  } else {
    AddExitStatusLines(batch_, ">> C:\\RC.TXT");
  }
  batch_.push_back("SCRSAVE C:\\SCR.BIN");
  if (drive != 0) batch_.push_back("C:");
  return index;
}

void DosBoxRun::MountImage(char letter, const std::string& hostPath, const std::string& options) {
  if (machine_ == DosMachine::DosBox) {
    mounts_.push_back(std::string("imgmount ") + letter + " \"" + hostPath + "\" " + options);
    return;
  }
  // DOSBox-X sees only the files given to it: the image goes onto C: and
  // comes back to its place after the run.
  const std::string copy = "IMAGE" + std::to_string(imageCopies_.size() / 2 + 1) + ".IMG";
  fs::copy_file(hostPath, drive_ + "/" + copy, fs::copy_options::overwrite_existing);
  // The list holds pairs of host path and copy, so half its size counts the images: IMAGE1.IMG
  // while it is empty, IMAGE2.IMG once it holds two entries.
  imageCopies_.push_back(hostPath);
  imageCopies_.push_back(copy);
  mounts_.push_back(std::string("imgmount ") + letter + " " + copy + " " + options);
}

void DosBoxRun::AddLine(const std::string& line) { batch_.push_back(line); }

// Builds each step's JSON by hand without escaping, so marker and keys must be free of quotes and
// backslashes. READY2.TXT, 3000 and n give {"after": "READY2.TXT", "pause": 3000, "keys": ["n"]}.
void DosBoxRun::PressKeys(const std::string& marker, int pauseMs, const std::vector<std::string>& keys) {
  std::string list;
  for (const std::string& key : keys) list += (list.empty() ? "\"" : ", \"") + key + "\"";
  keySteps_.push_back("{\"after\": \"" + marker + "\", \"pause\": " + std::to_string(pauseMs) + ", \"keys\": [" +
                      list + "]}");
}

// Checks no length, so bytes must hold at least (n + 1) * 4002 bytes; screen 2 starts at byte
// 8004.
DosScreen ParseDosScreen(const std::vector<uint8_t>& bytes, size_t n) {
  const size_t at = n * DosScreen::Bytes;
  DosScreen screen;
  for (int row = 0; row < 25; row++) {
    std::string text;
    for (int col = 0; col < 80; col++) {
      const size_t cell = at + static_cast<size_t>(row * 80 + col) * 2;
      text += static_cast<char>(bytes[cell]);
      screen.Characters += static_cast<char>(bytes[cell]);
      screen.Attributes.push_back(bytes[cell + 1]);
    }
    screen.Rows.push_back(WithoutTrailingBlanks(text));
  }
  screen.CursorRow = bytes[at + 4000] + 1;
  screen.CursorColumn = bytes[at + 4001] + 1;
  return screen;
}

bool DosBoxRun::Boot(int timeoutSeconds, const std::string& cycles) {
  batch_.push_back("CD \\");
  if (machine_ != DosMachine::DosBox) batch_.push_back("ECHO ended> C:\\DONE.TXT");
  // DOSBox Pure starts the batch of the game's zip by its name.
  std::ofstream bat(drive_ + (machine_ == DosMachine::DosBoxPure ? "/DOSBOX.BAT" : "/RUN.BAT"), std::ios::binary);
  for (const std::string& line : batch_) bat << line << "\r\n";
  bat.close();
  // What the emulator said on its standard output and error.
  const std::string logName = dir_.File(machine_ == DosMachine::DosBox   ? "dosbox.log"
                                        : machine_ == DosMachine::DosBoxX ? "dosbox-x.log"
                                                                          : "dosbox-pure.log");
  const auto said = [&] {
    const std::vector<uint8_t> log = ReadBytes(logName);
    return std::string(log.begin(), log.end());
  };
  bool finished = false;
  if (machine_ == DosMachine::DosBox) {
    finished = RunDosBox(timeoutSeconds, cycles);
  } else if (machine_ == DosMachine::DosBoxPure) {
    finished = RunDosBoxPure(timeoutSeconds);
  } else {
    // DOSBox-X's WebAssembly build now and then aborts on a loaded machine
    // (a RuntimeError from its own code, seen once in six boots with every
    // core busy): that boot proves nothing of the programs, so the same
    // drive, as it was before, is booted once more.
    const std::string before = dir_.File("drive-before");
    // Copied before the first boot because the cases change their files; disk image copies on C:
    // are saved with it, so a second boot starts from the same images too.
    fs::copy(drive_, before, fs::copy_options::recursive);
    finished = RunDosBoxX(timeoutSeconds);
    const std::string output = finished ? "" : said();
    const size_t aborted = output.find("RuntimeError");
    if (aborted != std::string::npos) {
      fprintf(stderr, "DOSBox-X itself aborted (%s); booting the same drive again\n",
              output.substr(aborted, 40).c_str());
      // The used drive has to go first, since a folder can't be renamed onto one that isn't empty.
      fs::remove_all(drive_);
      fs::rename(before, drive_);
      finished = RunDosBoxX(timeoutSeconds);
    }
  }
  if (!finished) {
    fprintf(stderr, "the emulator did not end its batch; its output:\n%s\n", said().c_str());
    return false;
  }

  std::ifstream rc(drive_ + "/RC.TXT");
  const std::vector<uint8_t> screens = SavedScreenBytes();
  for (size_t i = 0; i < cases_.size(); i++) {
    DosCase& c = cases_[i];
    std::string line;
    // Without a line for the case ExitCode stays -1, which no DOS program can return.
    if (std::getline(rc, line)) c.ExitCode = std::stoi(line);
    const std::vector<uint8_t> report = ReadBytes(drive_ + "/" + c.Folder + "/OUT.TXT");
    c.Report.assign(report.begin(), report.end());
    // Case 1 needs 8004 bytes here; with fewer, its screen stays empty rather than being read past
    // the end.
    if (screens.size() >= (i + 1) * DosScreen::Bytes) c.Screen = ParseDosScreen(screens, i);
  }
  return true;
}

void AddExitStatusLines(std::vector<std::string>& batch, const std::string& redirection) {
  for (int level = 0; level < 256; level++) {
    batch.push_back("IF ERRORLEVEL " + std::to_string(level) + " SET RC=" + std::to_string(level));
  }
  batch.push_back("ECHO %RC%" + redirection);
}

// Polls every 50 ms, 20 times a second: a limit of 120 seconds is 2400 rounds, a stall of 60 is
// 1200 rounds in a row without change. With no progress function only the time limit counts.
bool Await(pid_t child, int timeoutSeconds, int& status, const std::function<uintmax_t()>& progress,
           int stallSeconds) {
  uintmax_t last = progress ? progress() : 0;
  int still = 0;
  for (int waited = 0; waited < timeoutSeconds * 20; waited++) {
    if (waitpid(child, &status, WNOHANG) == child) return true;
    struct timespec pause = {0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    if (!progress) continue;
    const uintmax_t now = progress();
    still = now == last ? still + 1 : 0;
    last = now;
    if (still >= stallSeconds * 20) break;
  }
  // SIGKILL can't be ignored, and the blocking wait after it reaps the child, so no zombie stays
  // and it no longer writes to the drive.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return false;
}

bool DosBoxRun::RunDosBoxX(int timeoutSeconds) {
  const std::string conf = dir_.File("dosbox-x.conf");
  std::ofstream out(conf);
  out << "[sdl]\nautolock=false\n[dosbox]\nmachine=svga_s3\nmemsize=16\n"
         "[cpu]\ncore=normal\ncputype=" << cpuType_ << "\ncycles=max\n"
         "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
         "[autoexec]\nmount c .\n";
  for (const std::string& mount : mounts_) out << mount << "\n";
  out << "c:\ncall RUN.BAT\n";
  out.close();
  const pid_t child = fork();
  if (child == 0) {
    freopen("/dev/null", "r", stdin);
    freopen((dir_.File("dosbox-x.log")).c_str(), "w", stdout);
    dup2(1, 2);
    const std::string seconds = std::to_string(timeoutSeconds);
    const std::string stall = std::to_string(CaseSeconds);
    execlp(NODE_PROGRAM, NODE_PROGRAM, DOSBOXX_DRIVER, EMULATORS_JS, drive_.c_str(), conf.c_str(),
           seconds.c_str(), stall.c_str(), static_cast<char*>(nullptr));
    // Reached only if execlp fails. _exit keeps the child from running the parent's exit handlers
    // and flushing its copied buffers, and 127 makes the run count as failed.
    _exit(127);
  }
  // The driver ends itself once the time is up; this allows for its start.
  int status = -1;
  const bool ended = Await(child, timeoutSeconds + 60, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // The images are copied back after a failed run too; a second boot then overwrites them with its
  // own.
  for (size_t i = 0; i + 1 < imageCopies_.size(); i += 2) {
    fs::copy_file(drive_ + "/" + imageCopies_[i + 1], imageCopies_[i], fs::copy_options::overwrite_existing);
  }
  return ended;
}

namespace {

// Runs the DOSBox Pure driver on what (a folder, or the game's zip) into
// folder, its output in log; whether the batch ended.
bool RunPureDriver(const std::string& what, const std::string& folder, const std::string& keys, int timeoutSeconds,
                   int caseSeconds, const std::string& log, const std::string& options = "") {
  const pid_t child = fork();
  if (child == 0) {
    if (!options.empty()) setenv("OPTIONS_FILE", options.c_str(), 1);
    freopen("/dev/null", "r", stdin);
    freopen(log.c_str(), "w", stdout);
    dup2(1, 2);
    const std::string seconds = std::to_string(timeoutSeconds);
    const std::string stall = std::to_string(caseSeconds);
    // With no keys the first null pointer already ends the argument list, so the driver gets one
    // argument fewer.
    execlp(NODE_PROGRAM, NODE_PROGRAM, DOSBOX_PURE_DRIVER, PUPPETEER_DIR, CHROMIUM_PROGRAM, EMULATORJS_DATA,
           DOSBOX_PURE_CORE, what.c_str(), folder.c_str(), seconds.c_str(), stall.c_str(),
           keys.empty() ? nullptr : keys.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The driver ends itself once the time is up; this allows for its start.
  int status = -1;
  return Await(child, timeoutSeconds + 60, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool HaveDosBoxPure() {
  return std::string(EMULATORJS_DATA) != "" && std::string(DOSBOX_PURE_CORE) != "" &&
         std::string(CHROMIUM_PROGRAM) != "";
}

bool RunZipInDosBoxPure(const std::string& zip, const std::string& folder, int timeoutSeconds) {
  return RunPureDriver(zip, folder, "", timeoutSeconds, timeoutSeconds, folder + "/../dosbox-pure.log");
}

bool DosBoxRun::RunDosBoxPure(int timeoutSeconds) {
  std::string keys;
  if (!keySteps_.empty()) {
    keys = dir_.File("keys.json");
    std::ofstream out(keys);
    out << "[";
    for (size_t i = 0; i < keySteps_.size(); i++) out << (i ? ", " : "") << keySteps_[i];
    out << "]\n";
  }
  // The drive is both what runs and where the results go, so Boot finds them under the same paths
  // as with the other machines.
  return RunPureDriver(drive_, drive_, keys, timeoutSeconds, CaseSeconds, dir_.File("dosbox-pure.log"),
                       dir_.File("core-options.txt"));
}

std::string DosBoxRun::CoreOptions() const {
  // The driver is told this path through OPTIONS_FILE, so the file is there only after a DOSBox
  // Pure boot.
  const std::vector<uint8_t> options = ReadBytes(dir_.File("core-options.txt"));
  return std::string(options.begin(), options.end());
}

bool DosBoxRun::RunDosBox(int timeoutSeconds, const std::string& cycles) {
  const std::string conf = dir_.File("dosbox.conf");
  std::ofstream out(conf);
  out << "[sdl]\noutput=surface\n"
         "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
         "[cpu]\ncore=dynamic\ncycles=" << cycles << "\n"
         "[mixer]\nnosound=true\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
         "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
         "[joystick]\njoysticktype=none\n[serial]\nserial1=disabled\nserial2=disabled\n"
         "[dos]\nxms=false\nems=false\numb=false\n"
         "[autoexec]\nmount c \"" << drive_ << "\"\n";
  for (const std::string& mount : mounts_) out << mount << "\n";
  // Without call, control would not come back from RUN.BAT to reach exit, and DOSBox would stay
  // open.
  out << "c:\ncall RUN.BAT\nexit\n";
  out.close();
  chmod(conf.c_str(), 0644);

  const pid_t child = fork();
  if (child == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HOME", dir_.File("home").c_str(), 1);
    freopen("/dev/null", "r", stdin);
    freopen((dir_.File("dosbox.log")).c_str(), "w", stdout);
    dup2(1, 2);
    // setpriv replaces itself with dosbox under the same process id, so the kill in Await still
    // reaches the emulator.
    if (geteuid() == 0) {
      execlp("setpriv", "setpriv", "--reuid", Unprivileged, "--regid", Unprivileged,
             "--clear-groups", "dosbox", "-conf", conf.c_str(), static_cast<char*>(nullptr));
    } else {
      execlp("dosbox", "dosbox", "-conf", conf.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  // DOSBox ends with the batch, by the autoexec's exit. Each case adds to
  // the exit status log and the saved screens when it ends; a case that
  // adds nothing for CaseSeconds has stopped, and so has the batch.
  int status = -1;
  const auto progress = [&] {
    std::error_code none;
    uintmax_t bytes = 0;
    for (const char* name : {"/RC.TXT", "/SCR.BIN"}) {
      // A file that does not exist yet sets the error code and counts as 0; the next successful
      // call clears the code, so one missing file does not hide the other.
      const uintmax_t size = fs::file_size(drive_ + name, none);
      if (!none) bytes += size;
    }
    return bytes;
  };
  return Await(child, timeoutSeconds, status, progress, CaseSeconds);
}

std::vector<uint8_t> DosBoxRun::SavedScreenBytes() const { return ReadBytes(drive_ + "/SCR.BIN"); }

DosScreen DosBoxRun::SavedScreen(size_t n) const { return ParseDosScreen(SavedScreenBytes(), n); }
