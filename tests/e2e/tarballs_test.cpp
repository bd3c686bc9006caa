// The programs of each .tar.gz, as a player unpacks them, run in a root
// that holds nothing but the program, its target and the two devices it
// opens (the terminal and the null device): no C library, no loader, no
// other file. The ARM programs take qemu's user-mode emulator, itself a
// static program, into their root as well.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/builds.h"
#include "tests/e2e/checks.h"
#include "tests/e2e/terminal_run.h"
#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tools/fixture/fixture.h"
#include "tests/support.h"

namespace {

using namespace expected;

const uint32_t AnchorAt = 5000;

bool Copy(const std::string& from, const std::string& to) {
  std::error_code error;
  return std::filesystem::copy_file(from, to, error);
}

TEST(Tarballs, EachProgramRunsAndPatchesInARootOfItsOwn) {
  for (const Build& tarball : PosixBuilds) {
    if (tarball.Architecture == nullptr) continue;
    const std::string top = std::string("keldra-vansor-") + PACKAGE_VERSION + "-linux-" + tarball.Architecture;
    const std::string file = std::string(PACKAGE_DIR) + "/" + top + ".tar.gz";
    ScratchDir unpacked;
    ASSERT_EQ(system(("tar xzf '" + file + "' -C '" + unpacked.Path() + "'").c_str()), 0)
        << file << " (cmake --build BUILD --target package makes it)";
    for (const Game& game : Games) {
      ScratchDir root;
      ASSERT_EQ(mkdir(root.File("dev").c_str(), 0755), 0);
      if (mknod(root.File("dev/tty").c_str(), S_IFCHR | 0666, makedev(5, 0)) != 0 ||
          mknod(root.File("dev/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "no device files here (needs root): " << strerror(errno);
      }
      ASSERT_TRUE(Copy(unpacked.File(top + "/bin/" + game.Name), root.File(game.Name)));
      const std::vector<uint8_t> before = MakeTarget(GameLayout(game.Sites, AnchorAt, 20000));
      ASSERT_TRUE(WriteBytes(root.File(game.Sites.TargetFile), before));
      RunSetup setup;
      setup.Program = CHROOT_PROGRAM;
      setup.Arguments = {root.Path()};
      if (tarball.Runner != nullptr) {
        ASSERT_TRUE(Copy(tarball.Runner, root.File("runner")));
        setup.Arguments.insert(setup.Arguments.end(), {"/runner", "-cpu", tarball.Cpu});
      }
      setup.Arguments.push_back(std::string("/") + game.Name);
      setup.Arguments.push_back("5");
      setup.Directory = root.Path();
      setup.TypeAhead = "y";
      TerminalRun run(setup);
      ASSERT_TRUE(ExitedWith(run.Finish(), 0)) << top << " " << game.Name << ": " << run.Stderr();
      EXPECT_EQ(run.Row(10), Patched) << top << " " << game.Name;
      EXPECT_EQ(run.Row(12), "Patch Complete") << top << " " << game.Name;
      const std::vector<uint8_t> after = ReadBytes(root.File(game.Sites.TargetFile));
      ASSERT_EQ(after.size(), before.size());
      EXPECT_EQ(SitesOf(game.Sites, after, AnchorAt), Written(game.Sites, 5, 0xC8)) << top;
    }
  }
}

}  // namespace
