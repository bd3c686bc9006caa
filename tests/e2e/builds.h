// The builds of the programs that the terminal tests run, each named once:
// the host's, the static ones of the host's .tar.gz, the other Linuxes'
// of theirs under qemu's user-mode emulator where the build made them and
// the emulator is here, and the Windows ones under Wine where Wine is.
#ifndef TESTS_E2E_BUILDS_H
#define TESTS_E2E_BUILDS_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/terminal_run.h"
#include "tests/e2e/wine.h"

// How a program is started: the program, or an emulator and the program.
using Command = std::vector<std::string>;

struct Build {
  const char* Name;
  const char* KeldraPath;
  const char* VansorPath;
  const char* Architecture = nullptr;  // as the .tar.gz's name has it; none for the host's and Windows
  const char* Runner = nullptr;        // an emulator that takes the processor and the program first
  const char* Cpu = nullptr;           // the processor the runner emulates
  bool UnderWine = false;

  // The words that start program (KeldraPath or VansorPath).
  Command Start(const char* program) const {
    if (Runner != nullptr) return {Runner, "-cpu", Cpu, program};
#ifdef WINE_PROGRAM
    if (UnderWine) return {WINE_PROGRAM, program};
#endif
    return {program};
  }
  Command Keldra() const { return Start(KeldraPath); }
};

inline void PrintTo(const Build& build, std::ostream* out) { *out << build.Name; }
inline std::string NameOf(const testing::TestParamInfo<Build>& info) { return info.param.Name; }

const Build HostBuild = {"Posix", KELDRA_PROGRAM, VANSOR_PROGRAM};

// Every build of the POSIX programs that runs here; those with an
// architecture are the programs of the .tar.gz of that name.
const std::vector<Build> PosixBuilds = {
    HostBuild,
    {"Static", KELDRA_STATIC, VANSOR_STATIC, HOST_ARCH},
#ifdef KELDRA_X86_64
    {"X86_64", KELDRA_X86_64, VANSOR_X86_64, "x86_64", QEMU_X86_64, CPU_X86_64},
#endif
#ifdef KELDRA_AARCH64
    {"Aarch64", KELDRA_AARCH64, VANSOR_AARCH64, "aarch64", QEMU_AARCH64, CPU_AARCH64},
#endif
#ifdef KELDRA_ARMV7L
    {"Armv7l", KELDRA_ARMV7L, VANSOR_ARMV7L, "armv7l", QEMU_ARMV7L, CPU_ARMV7L},
#endif
};

#ifdef KELDRA_EXE
const Build WindowsBuild = {"Windows", KELDRA_EXE, VANSOR_EXE, nullptr, nullptr, nullptr, true};
#endif

// A setup that starts command in folder: under Wine with Wine's setup,
// which RunSetup needs besides the command, when underWine.
inline RunSetup SetupOf(const Command& command, const std::string& folder, bool underWine) {
  RunSetup setup;
  setup.Program = command[0];
  setup.Arguments.assign(command.begin() + 1, command.end());
  setup.Directory = folder;
  if (underWine) WineEnvironment(setup);
  return setup;
}

#endif
