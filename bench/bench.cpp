// Prints the performance table: instructions per byte, scan time against
// the read pattern's limit, peak memory, whole-run time against a shell
// recipe and against a program that does nothing, the cost of the flush,
// the static Linux program against the dynamic one, the web page's scan
// against the static program, and the DOS programs' size, what their code
// is made of and their speed in DOSBox. Every figure is measured
// in this run, and every command timed against another runs under the same
// wrapper: a fresh pseudo-terminal with "y" typed ahead, timed from the
// fork to the moment the command has exited and the terminal's output has
// ended, with no timer and no polling interval.
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/dos/dosbox_run.h"
#include "tests/support.h"
#ifdef WEB_PAGE
#include "tests/web/browser_run.h"
#endif
#include "tools/fixture/fixture.h"

namespace {

const uint32_t MiB = 1024 * 1024;

double Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A target of size bytes that the RB.EXE profile recognises: four
// signatures, no other BA byte.
std::string MakeGame(const ScratchDir& dir, const std::string& folder, uint32_t size) {
  std::filesystem::create_directories(dir.File(folder));
  const std::string path = dir.File(folder + "/RB.EXE");
  if (!WriteBytes(path, MakeTarget(GameTarget(KeldraProfile, 4096, size)))) exit(1);
  return dir.File(folder);
}

struct Run {
  double Seconds;
  long MaxResidentKb;
};

// Runs argv in folder under the wrapper; a command that fails ends the
// benchmark.
Run Timed(const std::vector<std::string>& argv, const std::string& folder) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  struct winsize size = {25, 80, 0, 0};
  int master = -1;
  const double start = Now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    execv(args[0], args.data());
    _exit(121);
  }
  if (child < 0 || write(master, "y", 1) != 1) exit(1);
  // The output ends (EIO) once every holder of the terminal has closed it.
  char chunk[4096];
  while (read(master, chunk, sizeof chunk) > 0) {
  }
  int status = 0;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  const double seconds = Now() - start;
  close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "bench: %s failed (%d)\n", argv[0].c_str(), status);
    exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

template <typename F>
double Best(int times, F f) {
  double best = 1e30;
  for (int i = 0; i < times; i++) best = std::min(best, f());
  return best;
}

// The best of times runs of argv under the wrapper.
double BestOf(int times, const std::vector<std::string>& argv, const std::string& folder) {
  return Best(times, [&] { return Timed(argv, folder).Seconds; });
}

void Row(const std::string& what, const std::string& value, const char* target) {
  printf("| %s | %s | %s |\n", what.c_str(), value.c_str(), target);
}

std::string Format(const char* format, double value) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

std::string Ms(double seconds) { return Format("%.1f ms", seconds * 1000); }

// The best of times runs of each of two commands, taken in turn so that
// neither gets a warmer machine than the other.
std::pair<double, double> BestOfEach(int times, const std::vector<std::string>& a,
                                     const std::vector<std::string>& b, const std::string& folder) {
  double bestA = 1e30, bestB = 1e30;
  for (int i = 0; i < times; i++) {
    bestA = std::min(bestA, Timed(a, folder).Seconds);
    bestB = std::min(bestB, Timed(b, folder).Seconds);
  }
  return {bestA, bestB};
}

// The size of program once stripped, as the packages ship it.
long StrippedSize(const ScratchDir& dir, const std::string& program) {
  const std::string copy = dir.File("stripped");
  if (system(("strip -o '" + copy + "' '" + program + "'").c_str()) != 0) exit(1);
  struct stat info;
  stat(copy.c_str(), &info);
  return static_cast<long>(info.st_size);
}

// The DOS program's whole run on a game file of size bytes, in BIOS ticks.
uint32_t DosTicks(uint32_t size) {
  DosBoxRun dos;
  const int run = dos.AddCase({"PUTKEYS 1579", "TICKLOG \\TICKS.BIN"}, "KELDRA 5");
  dos.AddLine("TICKLOG \\TICKS.BIN");
  if (!WriteBytes(dos.File(run, "RB.EXE"), MakeTarget(GameTarget(KeldraProfile, 4096, size)))) exit(1);
  chmod(dos.File(run, "RB.EXE").c_str(), 0666);
  if (!dos.Boot(900, "fixed 3000") || dos.Case(run).ExitCode != 0) {
    fprintf(stderr, "bench: the DOSBox run failed\n");
    exit(1);
  }
  const std::vector<uint8_t> t = ReadBytes(dos.Drive() + "/TICKS.BIN");
  auto at = [&](size_t i) {
    return static_cast<uint32_t>(t[i] | t[i + 1] << 8 | t[i + 2] << 16 | t[i + 3] << 24);
  };
  return t.size() == 8 ? at(4) - at(0) : 0;
}

// What the DOS program's code is made of, from its disassembly: its bytes,
// the operand- and address-size prefixes (66h, 67h) at the head of its
// instructions, and its calls, each 66h E8h and a 32-bit distance.
struct CodeMakeup {
  long Bytes = 0;
  long Prefixes = 0;
  long Calls = 0;
};

CodeMakeup MakeupOf(const char* program) {
  CodeMakeup code;
  FILE* listing = popen((std::string(OBJDUMP_PROGRAM) + " -d -m i8086 -j .text '" + program + "'").c_str(), "r");
  if (listing == nullptr) exit(1);
  // An instruction's line: its address, its bytes in hex, its text; a long
  // instruction's further bytes come on lines with no text.
  const std::regex line("^ *[0-9a-f]+:\t([0-9a-f ]+)\t?(.*)$");
  char text[512];
  while (fgets(text, sizeof text, listing) != nullptr) {
    std::string row(text);
    if (!row.empty() && row.back() == '\n') row.pop_back();
    std::smatch m;
    if (!std::regex_match(row, m, line)) continue;
    std::vector<std::string> bytes;
    std::istringstream hex(m[1].str());
    for (std::string byte; hex >> byte;) bytes.push_back(byte);
    code.Bytes += static_cast<long>(bytes.size());
    if (m[2].length() == 0) continue;
    for (const std::string& byte : bytes) {
      if (byte != "66" && byte != "67") break;
      code.Prefixes++;
    }
    if (m[2].str().rfind("call", 0) == 0) code.Calls++;
  }
  if (pclose(listing) != 0 || code.Bytes == 0) exit(1);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string keldra = argc > 1 ? argv[1] : KELDRA_PROGRAM;
  ScratchDir dir;
  printf("| measure | this run | target |\n|---|---|---|\n");

  // Instructions per byte over a 16 MiB target.
  {
    const std::string folder = MakeGame(dir, "cg", 16 * MiB);
    const std::string log = dir.File("callgrind.log");
    Timed({"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
           "--log-file=" + log, keldra, "5"},
          folder);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("Collected : ([0-9]+)"))) {
      fprintf(stderr, "bench: no callgrind total\n%s", text.c_str());
      return 1;
    }
    Row("user-space instructions per scanned byte (callgrind, 16 MiB, whole run)",
        Format("%.2f", std::stod(m[1]) / (16.0 * MiB)), "1.0 or fewer");
  }

  // The scan of 256 MiB against reading the file in the same 2048-byte
  // blocks, against cat, and against grep counting the signature with its
  // output on the terminal.
  {
    const std::string folder = MakeGame(dir, "big", 256 * MiB);
    const std::string file = folder + "/RB.EXE";
    const std::vector<std::string> catCommand = {"/bin/sh", "-c", "exec cat RB.EXE > /dev/null"};
    Timed(catCommand, folder);  // the page cache holds the file from here on
    const double patcher = BestOf(3, {keldra, "5"}, folder);
    const double dd = BestOf(3, {"/bin/dd", "if=" + file, "of=/dev/null", "bs=2048", "status=none"}, folder);
    const double cat = BestOf(3, catCommand, folder);
    const double grep = BestOf(3, {"/bin/sh", "-c", "LC_ALL=C exec grep -c -a -P '\\xba\\x01\\x02' RB.EXE"}, folder);
    Row("whole run on 256 MiB", Format("%.3f s", patcher) + Format(" (%.0f MiB/s)", 256 / patcher), "-");
    Row("dd bs=2048 of the same file", Format("%.3f s", dd), "-");
    Row("whole run against dd bs=2048", Format("%.2f x", patcher / dd), "1.3 or less");
    Row("whole run against cat FILE > /dev/null", Format("%.2f x", patcher / cat), "for the record");
    Row("whole run against grep -c for the signature (its count on the terminal)", Format("%.2f x", patcher / grep), "for the record");

    const std::string small = MakeGame(dir, "small", 1 * MiB);
    const long smallKb = Timed({keldra, "5"}, small).MaxResidentKb;
    const long bigKb = Timed({keldra, "5"}, folder).MaxResidentKb;
    Row("peak resident memory, 1 MiB target", std::to_string(smallKb) + " KiB", "-");
    Row("peak resident memory, 256 MiB target", std::to_string(bigKb) + " KiB", "-");
    Row("difference", std::to_string(bigKb - smallKb) + " KiB", "64 KiB or less");
  }

  // A whole patch of 512 KiB against a shell recipe that does the same
  // job, and against a program that does nothing at all.
  {
    const std::string folder = MakeGame(dir, "half", 512 * 1024);
    std::string recipe =
        "cd '" + folder + "' && n=$(LC_ALL=C grep -c -a -o -P '\\xba\\x01\\x02' RB.EXE) && "
        "[ \"$n\" = 4 ] && a=$(LC_ALL=C grep -b -a -o -P '\\xba\\x01\\x02' RB.EXE | head -1 | cut -d: -f1)";
    for (const PatchSite& site : KeldraProfile.PatchTable) {
      recipe += " && printf '\\204' | dd of=RB.EXE bs=1 seek=$((a+" + std::to_string(site.Distance) +
                ")) conv=notrunc status=none";
    }
    const std::string script = dir.File("recipe.sh");
    std::ofstream(script) << recipe << "\n";
    const double patcher = BestOf(9, {keldra, "5"}, folder);
    const double shell = BestOf(9, {"/bin/bash", script}, folder);
    const double floor = BestOf(9, {NOOP_PROGRAM}, folder);
    Row("whole run, patch of 512 KiB", Ms(patcher), "-");
    Row("shell recipe (grep, then nine dd writes)", Ms(shell), "-");
    Row("recipe against whole run", Format("%.1f x", shell / patcher), "10 or more");
    Row("a static program that does nothing", Ms(floor), "-");
    Row("whole run against it", Format("%.2f x", patcher / floor), "1.5 or less");

    // The flush that puts the patch on the disk before the result line:
    // both runs with a preloaded fsync, which the second answers at once.
    setenv("LD_PRELOAD", FSYNC_SHIM, 1);
    const double withFlush = BestOf(9, {keldra, "5"}, folder);
    setenv("BENCH_SKIP_FSYNC", "1", 1);
    const double withoutFlush = BestOf(9, {keldra, "5"}, folder);
    unsetenv("BENCH_SKIP_FSYNC");
    unsetenv("LD_PRELOAD");
    Row("cost of the flush to the disk (whole run with and without fsync)",
        Ms(withFlush - withoutFlush) + " (" + Format("%.1f", withFlush * 1000) + " against " +
            Ms(withoutFlush) + ")",
        "for the record");
    // What the terminal output alone costs: the run that only shows the
    // syntax screen.
    Row("whole run with no argument (the syntax screen only)", Ms(BestOf(9, {keldra}, folder)), "-");
  }

  // The static program of the .tar.gz against the dynamic one of the
  // .deb: the scan of 256 MiB and the whole patch of 512 KiB.
  {
    const std::string folder = MakeGame(dir, "static", 256 * MiB);
    Timed({"/bin/sh", "-c", "exec cat RB.EXE > /dev/null"}, folder);
    const auto scan = BestOfEach(5, {KELDRA_STATIC_PROGRAM, "5"}, {keldra, "5"}, folder);
    Row("static program, whole run on 256 MiB (dynamic)",
        Format("%.3f s", scan.first) + Format(" (%.3f s)", scan.second), "for the record");
    const std::string half = MakeGame(dir, "static-half", 512 * 1024);
    const auto patch = BestOfEach(9, {KELDRA_STATIC_PROGRAM, "5"}, {keldra, "5"}, half);
    Row("static program, whole run, patch of 512 KiB (dynamic)",
        Ms(patch.first) + " (" + Ms(patch.second) + ")", "for the record");
    Row("size of keldra, stripped: static (dynamic)",
        std::to_string(StrippedSize(dir, KELDRA_STATIC_PROGRAM)) + " bytes (" +
            std::to_string(StrippedSize(dir, keldra)) + " bytes)",
        "for the record");
  }

#ifdef WEB_PAGE
  // The web page in headless Chromium against the static program, on the
  // same game file of 16 MiB. The page's scan is timed by its own clock,
  // as the page gives it: from the answer to the open of the handle that
  // reads the file through to its close. Its whole run from the key to
  // the end, on a copy in memory and on a folder; the program's whole run
  // under the wrapper. Taken in turn, best of five.
  {
    const std::string folder = MakeGame(dir, "web", 16 * MiB);
    const std::vector<uint8_t> game = ReadBytes(folder + "/RB.EXE");
    BrowserRun browser("chromium");
    double scan = 1e30, memory = 1e30, inFolder = 1e30, native = 1e30;
    for (int i = 0; i < 5; i++) {
      browser.Open(false);
      browser.File("RB.EXE", game);
      const auto [whole, scanned] = browser.TimedRun("keldra", "5");
      memory = std::min(memory, whole / 1000);
      scan = std::min(scan, scanned / 1000);
      browser.Open(true);
      browser.Folder({{"RB.EXE", game}});
      inFolder = std::min(inFolder, browser.TimedRun("keldra", "5").first / 1000);
      native = std::min(native, Timed({KELDRA_STATIC_PROGRAM, "5"}, folder).Seconds);
    }
    if (!browser.Error().empty() || scan < 0 || memory < 0 || inFolder < 0) {
      fprintf(stderr, "bench: the web page's run failed: %s\n", browser.Error().c_str());
      exit(1);
    }
    Row("web page in headless Chromium, scan of 16 MiB in memory", Ms(scan), "-");
    Row("static program, whole run on the same file", Ms(native), "-");
    Row("web page's scan against the static program's whole run", Format("%.2f x", scan / native), "2.0 or less");
    Row("web page, whole run from the key: on a copy in memory (on a folder)",
        Ms(memory) + " (" + Ms(inFolder) + ")", "for the record");
  }

  // A game's zip of 300 MiB (a CD-ROM game's: RB.EXE of 512 KiB, deflated,
  // beside 300 MiB stored), from the pick to the download offered, against
  // the same run on its RB.EXE picked as a file, in Chromium and Firefox,
  // each timed from the pick to the run's end (the download made) by the
  // same driver; best of three. And how much of the zip the page read.
  {
    const std::string folder = MakeGame(dir, "zip", 512 * 1024);
    const std::string zip = dir.File("cdrom.zip");
    const std::string make = "cd '" + folder + "' && head -c 300M /dev/urandom > MOVIES.DAT && zip -q -X -0 '" + zip +
                             "' MOVIES.DAT && zip -q -X '" + zip + "' RB.EXE";
    if (system(make.c_str()) != 0) {
      fprintf(stderr, "bench: the 300 MiB zip was not made\n");
      exit(1);
    }
    std::string times[2], read;
    const char* browsers[] = {"chromium", "firefox"};
    for (int b = 0; b < 2; b++) {
      BrowserRun browser(browsers[b]);
      double inZip = 1e30, asFile = 1e30;
      for (int i = 0; i < 3; i++) {
        for (const bool zipped : {true, false}) {
          browser.Open(false, b == 0 ? "delete window.showDirectoryPicker;" : "");
          const double start = Now();
          browser.FileAt(zipped ? zip : folder + "/RB.EXE");
          browser.Run("keldra", "5");
          browser.WaitFor(17, "                   Do You Want");
          browser.Press("y");
          const BrowserEnding ending = browser.Finish();
          const double took = Now() - start;
          if (ending.Status != 0 || !browser.Download("", dir.File("offered")).Offered) {
            fprintf(stderr, "bench: the web page's run on the %s failed: %s\n", zipped ? "zip" : "file",
                    browser.Error().c_str());
            exit(1);
          }
          (zipped ? inZip : asFile) = std::min(zipped ? inZip : asFile, took);
          if (zipped && b == 0 && i == 0) read = Format("%.0f KiB", browser.Value("window.page.bytesRead") / 1024);
        }
      }
      times[0] += (b ? " (" : "") + Ms(inZip) + (b ? ")" : "");
      times[1] += (b ? " (" : "") + Ms(asFile) + (b ? ")" : "");
    }
    Row("web page, a zip of 300 MiB, from the pick to the download offered: Chromium (Firefox)", times[0],
        "for the record");
    Row("the same run on its RB.EXE of 512 KiB picked as a file: Chromium (Firefox)", times[1], "for the record");
    Row("what the page read of the zip of 300 MiB", read, "for the record");
    unlink(zip.c_str());
    unlink((folder + "/MOVIES.DAT").c_str());
  }
#endif

  // The DOS programs, and the Windows ones, as the build names their files.
  const auto nameOf = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
  for (const char* path : {KELDRA_DOS_PROGRAM, VANSOR_DOS_PROGRAM}) {
    struct stat info;
    stat(path, &info);
    Row("size of " + nameOf(path), std::to_string(info.st_size) + " bytes", "6144 or fewer");
  }
  {
    // 16-bit code would need none of the prefixes, and its calls would
    // take 3 bytes where these take 6, the prefix among them.
    const CodeMakeup code = MakeupOf(KELDRA_DOS_ELF);
    struct stat info;
    stat(KELDRA_DOS_PROGRAM, &info);
    const std::string keldra = nameOf(KELDRA_DOS_PROGRAM);
    Row(keldra + "'s code: bytes (of them operand- or address-size prefixes), calls of 6 bytes",
        std::to_string(code.Bytes) + " (" + std::to_string(code.Prefixes) + "), " + std::to_string(code.Calls),
        "for the record");
    Row(keldra + " as 16-bit code would be: without the prefixes, its calls of 3 bytes",
        std::to_string(static_cast<long>(info.st_size) - code.Prefixes - 2 * code.Calls) + " bytes",
        "for the record");
  }
#ifdef KELDRA_WIN_PROGRAM
  for (const char* path : {KELDRA_WIN_PROGRAM, VANSOR_WIN_PROGRAM}) {
    struct stat info;
    stat(path, &info);
    Row("size of " + nameOf(path) + " (Windows, x86-64)", std::to_string(info.st_size) + " bytes", "for the record");
  }
#endif
  for (uint32_t size : {512 * 1024u, 8 * MiB}) {
    const uint32_t ticks = DosTicks(size);
    Row("DOSBox, cycles=fixed 3000: whole run on " +
            (size < MiB ? std::to_string(size / 1024) + " KiB" : std::to_string(size / MiB) + " MiB"),
        std::to_string(ticks) + " ticks (" + Format("%.2f s", ticks / 18.2) + ")",
        size < MiB ? "8 ticks or fewer" : "100 ticks or fewer");
  }
  return 0;
}
