// Prints the performance table: instructions per byte, scan throughput,
// peak memory, whole-run time against a shell recipe, and the DOS
// programs' size and speed in DOSBox. Every figure is measured in this run.
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/dos/dosbox_run.h"
#include "tests/e2e/terminal_run.h"
#include "tests/support.h"
#include "tools/fixture.h"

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
  if (!WriteFile(path, MakeTarget(GameTarget(KeldraProfile, 4096, size)))) exit(1);
  return dir.File(folder);
}

struct Run {
  double Seconds;
  long MaxResidentKb;
  std::string Stderr;
};

// Runs argv in folder under a pseudo-terminal, answering the prompt.
Run RunPatcher(const std::vector<std::string>& argv, const std::string& folder) {
  RunSetup setup;
  setup.Program = argv[0];
  setup.Arguments.assign(argv.begin() + 1, argv.end());
  setup.Directory = folder;
  setup.TypeAhead = "y";
  const double start = Now();
  TerminalRun run(setup);
  const int status = run.Finish(600000);
  const double seconds = Now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "bench: %s failed (%d): %s\n", argv[0].c_str(), status, run.Stderr().c_str());
    exit(1);
  }
  return {seconds, run.MaxResidentKb(), run.Stderr()};
}

double Shell(const std::string& command) {
  const double start = Now();
  if (system(command.c_str()) != 0) {
    fprintf(stderr, "bench: failed: %s\n", command.c_str());
    exit(1);
  }
  return Now() - start;
}

template <typename F>
double Best(int times, F f) {
  double best = 1e30;
  for (int i = 0; i < times; i++) best = std::min(best, f());
  return best;
}

void Row(const char* what, const std::string& value, const char* target) {
  printf("| %s | %s | %s |\n", what, value.c_str(), target);
}

std::string Format(const char* format, double value) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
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
    const Run run = RunPatcher({"/usr/bin/valgrind", "--tool=callgrind",
                                "--callgrind-out-file=/dev/null", keldra, "5"}, folder);
    std::smatch m;
    if (!std::regex_search(run.Stderr, m, std::regex("Collected : ([0-9]+)"))) {
      fprintf(stderr, "bench: no callgrind total\n%s", run.Stderr.c_str());
      return 1;
    }
    const double perByte = std::stod(m[1]) / (16.0 * MiB);
    Row("user-space instructions per scanned byte (callgrind, 16 MiB, whole run)",
        Format("%.2f", perByte), "12 or fewer");
  }

  // Throughput on 256 MiB against cat and grep.
  {
    const std::string folder = MakeGame(dir, "big", 256 * MiB);
    const std::string file = folder + "/RB.EXE";
    Shell("cat '" + file + "' > /dev/null");  // warm the page cache
    const double patcher = Best(3, [&] { return RunPatcher({keldra, "5"}, folder).Seconds; });
    const double cat = Best(3, [&] { return Shell("cat '" + file + "' > /dev/null"); });
    const double grep = Best(3, [&] {
      return Shell("LC_ALL=C grep -c -a -P '\\xba\\x01\\x02' '" + file + "' > /dev/null");
    });
    Row("scan throughput, 256 MiB (whole run)", Format("%.0f MiB/s", 256 / patcher), "-");
    Row("time against cat FILE > /dev/null", Format("%.1f x", patcher / cat), "for the record");
    Row("time against grep -c for the signature", Format("%.1f x", patcher / grep), "for the record");

    const std::string small = MakeGame(dir, "small", 1 * MiB);
    const long smallKb = RunPatcher({keldra, "5"}, small).MaxResidentKb;
    const long bigKb = RunPatcher({keldra, "5"}, folder).MaxResidentKb;
    Row("peak resident memory, 1 MiB target", std::to_string(smallKb) + " KiB", "-");
    Row("peak resident memory, 256 MiB target", std::to_string(bigKb) + " KiB", "-");
    Row("difference", std::to_string(bigKb - smallKb) + " KiB", "64 KiB or less");
  }

  // A whole patch of 512 KiB against a shell recipe.
  {
    const std::string folder = MakeGame(dir, "half", 512 * 1024);
    const double patcher = Best(5, [&] { return RunPatcher({keldra, "5"}, folder).Seconds; });
    std::string recipe =
        "cd '" + folder + "' && n=$(LC_ALL=C grep -c -a -o -P '\\xba\\x01\\x02' RB.EXE) && "
        "[ \"$n\" = 4 ] && a=$(LC_ALL=C grep -b -a -o -P '\\xba\\x01\\x02' RB.EXE | head -1 | cut -d: -f1)";
    for (const PatchSite& site : KeldraProfile.PatchTable) {
      recipe += " && printf '\\204' | dd of=RB.EXE bs=1 seek=$((a+" + std::to_string(site.Distance) +
                ")) conv=notrunc status=none";
    }
    const std::string script = dir.File("recipe.sh");
    std::ofstream(script) << recipe << "\n";
    const double shell = Best(5, [&] { return Shell("bash '" + script + "'"); });
    Row("whole run, patch of 512 KiB", Format("%.1f ms", patcher * 1000), "-");
    Row("shell recipe (grep, then nine dd writes)", Format("%.1f ms", shell * 1000), "-");
    Row("ratio", Format("%.2f x", patcher / shell), "for the record");

    // The flush that puts the patch on the disk before the result line:
    // the same run under strace, once as it is and once with fsync
    // answered without being made.
    const std::vector<std::string> traced = {STRACE_PROGRAM, "-o", "/dev/null", "-e", "trace=fsync"};
    std::vector<std::string> flushed = traced, unflushed = traced;
    unflushed.insert(unflushed.end(), {"-e", "inject=fsync:retval=0"});
    for (auto* argv : {&flushed, &unflushed}) argv->insert(argv->end(), {keldra, "5"});
    const double withFlush = Best(5, [&] { return RunPatcher(flushed, folder).Seconds; });
    const double withoutFlush = Best(5, [&] { return RunPatcher(unflushed, folder).Seconds; });
    Row("cost of the flush to the disk (whole run under strace, with and without fsync)",
        Format("%.1f ms", (withFlush - withoutFlush) * 1000) + " (" + Format("%.1f", withFlush * 1000) +
            " against " + Format("%.1f ms", withoutFlush * 1000) + ")",
        "for the record");
  }

  // The DOS programs.
  {
    for (const char* name : {"KELDRA.COM", "VANSOR.COM"}) {
      struct stat info;
      stat((std::string(DOS_PROGRAMS) + "/" + name).c_str(), &info);
      Row((std::string("size of ") + name).c_str(), std::to_string(info.st_size) + " bytes",
          "6144 or fewer");
    }
    DosBoxRun dos;
    const int run = dos.AddCase({"PUTKEYS 1579", "TICKLOG \\TICKS.BIN"}, "KELDRA 5");
    dos.AddLine("TICKLOG \\TICKS.BIN");
    if (!WriteFile(dos.File(run, "RB.EXE"), MakeTarget(GameTarget(KeldraProfile, 4096, 512 * 1024)))) return 1;
    chmod(dos.File(run, "RB.EXE").c_str(), 0666);
    if (!dos.Boot(600, "fixed 3000") || dos.Case(run).ExitCode != 0) {
      fprintf(stderr, "bench: the DOSBox run failed\n");
      return 1;
    }
    const std::vector<uint8_t> t = ReadFile(dos.Drive() + "/TICKS.BIN");
    auto at = [&](size_t i) {
      return static_cast<uint32_t>(t[i] | t[i + 1] << 8 | t[i + 2] << 16 | t[i + 3] << 24);
    };
    const uint32_t ticks = t.size() == 8 ? at(4) - at(0) : 0;
    Row("DOSBox, cycles=fixed 3000: whole run on 512 KiB",
        std::to_string(ticks) + " ticks (" + Format("%.1f s", ticks / 18.2) + ")",
        "3 s (55 ticks) or less");
  }
  return 0;
}
