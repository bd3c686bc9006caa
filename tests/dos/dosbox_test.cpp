// The MS-DOS programs in DOSBox: screens, keys, exit status, the report on
// standard output and the target's bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/dos/dosbox_run.h"
#include "tests/expected_screens.h"
#include "tests/expected_sites.h"
#include "tests/scenarios.h"
#include "tools/fixture/fixture.h"

using namespace expected;

namespace {

const uint32_t AnchorAt = 3000;
const uint8_t NormalAttribute = 0x07;  // DOSBox's screen at boot

// Key words for PUTKEYS: scan code, then character code.
const char* const KeyY = "1579";
const char* const KeyN = "316E";
const char* const KeyF1 = "3B00";
const char* const KeyCtrlC = "2E03";


void PutGame(const DosBoxRun& dos, int index, const TargetProfile& profile, mode_t mode = 0666) {
  const std::string path = dos.File(index, GameOf(profile).Sites.TargetFile);
  ASSERT_TRUE(WriteBytes(path, MakeTarget(GameLayout(GameOf(profile).Sites, AnchorAt, 9000))));
  chmod(path.c_str(), mode);
}

void PutFile(const DosBoxRun& dos, int index, const std::string& name, const TargetLayout& layout) {
  const std::string path = dos.File(index, name);
  ASSERT_TRUE(WriteBytes(path, MakeTarget(layout)));
  chmod(path.c_str(), 0666);
}

void ExpectScreen(const DosCase& c, const Rows& rows, int cursorRow, int cursorColumn = 1) {
  EXPECT_EQ(c.Screen.Rows, WithoutTrailingBlanks(rows)) << c.Folder;
  EXPECT_EQ(c.Screen.CursorRow, cursorRow) << c.Folder;
  EXPECT_EQ(c.Screen.CursorColumn, cursorColumn) << c.Folder;
  EXPECT_EQ(c.Screen.Attributes, std::vector<uint8_t>(2000, NormalAttribute)) << c.Folder;
}

// The case's standard output is the report line of code, its place in the
// program's one segment.
void ExpectCaseReport(const DosCase& c, const std::string& code) {
  EXPECT_TRUE(IsReport(c.Report, code, "0000")) << c.Folder << ": " << c.Report;
}

SiteBytes Sites(const DosBoxRun& dos, int index, const TargetProfile& p) {
  return SitesOf(GameOf(p).Sites, ReadBytes(dos.File(index, GameOf(p).Sites.TargetFile)), AnchorAt);
}

std::string Keys(std::initializer_list<const char*> words) {
  std::string line = "PUTKEYS";
  for (const char* w : words) line += std::string(" ") + w;
  return line;
}

// The scenarios the runner plays, all in one boot of dos: each laid in a
// folder of its own, the earlier values run with their output to NUL and
// the answer typed ahead, then each judged against the tests' tables.
void PlayScenarios(DosBoxRun& dos, Runner runner, int bootSeconds) {
  std::vector<Scenario> scenarios;
  for (const Scenario& s : Scenarios()) {
    if ((s.Runs & runner) != 0) scenarios.push_back(s);
  }
  std::vector<int> runs;
  std::vector<std::vector<uint8_t>> before;
  for (const Scenario& s : scenarios) {
    ASSERT_EQ(CannotPlay(runner, s), "") << s.Name;
    std::vector<std::string> lines;
    for (const std::string& value : s.Earlier) {
      lines.push_back(Keys({KeyY}));
      lines.push_back(DosCommand(s, value) + " > NUL");
    }
    if (s.Key != Answer::None) lines.push_back(Keys({s.Key == Answer::Yes ? KeyY : KeyN}));
    const int run = dos.AddCase(lines, DosCommand(s, s.Value));
    runs.push_back(run);
    if (s.File != FileIs::Absent) PutFile(dos, run, NameOfFile(s), LayoutOf(s, AnchorAt, 9000));
    before.push_back(s.File != FileIs::Absent ? ReadBytes(dos.File(run, NameOfFile(s))) : std::vector<uint8_t>{});
  }
  ASSERT_TRUE(dos.Boot(bootSeconds));

  for (size_t i = 0; i < scenarios.size(); i++) {
    const Scenario& s = scenarios[i];
    const DosCase& run = dos.Case(runs[i]);
    SCOPED_TRACE(s.Name);
    EXPECT_EQ(run.ExitCode, StatusOf(s.Ends));
    EXPECT_EQ(run.Report, "");
    ExpectScreen(run, ScreenOf(s.Ends, s.Program.Profile, Dots(SizeOf(s, 9000), 8)), CursorRowOf(s.Ends));
    if (s.File == FileIs::Absent) continue;
    EXPECT_EQ(WrongInFile(s, before[i], ReadBytes(dos.File(runs[i], NameOfFile(s))), AnchorOf(s, AnchorAt)), "");
  }
}

}  // namespace

TEST(DosPrograms, ArgumentsPromptAndRefusal) {
  DosBoxRun dos;
  const int bad = dos.AddCase({}, "KELDRA abc");
  const int none = dos.AddCase({}, "VANSOR");
  const int quoted = dos.AddCase({}, "KELDRA \"5\"");
  const int refuseN = dos.AddCase({Keys({KeyN})}, "KELDRA 5");
  const int refuseF1 = dos.AddCase({Keys({KeyF1})}, "KELDRA 5");
  const int refuseCtrlC = dos.AddCase({Keys({KeyCtrlC})}, "VANSOR 5");
  const int breakAtPrompt = dos.AddCase({"BRKHOOK 1"}, "KELDRA 5");
  for (int i : {refuseN, refuseF1, refuseCtrlC, breakAtPrompt}) {
    PutGame(dos, i, i == refuseCtrlC ? VansorProfile : KeldraProfile);
  }
  ASSERT_TRUE(dos.Boot());

  ExpectScreen(dos.Case(bad), SyntaxScreen(KeldraProfile), 11);
  ExpectScreen(dos.Case(none), SyntaxScreen(VansorProfile), 11);
  ExpectScreen(dos.Case(quoted), SyntaxScreen(KeldraProfile), 11);
  for (int i : {refuseN, refuseF1, refuseCtrlC}) {
    const TargetProfile& p = i == refuseCtrlC ? VansorProfile : KeldraProfile;
    ExpectScreen(dos.Case(i), CancelledScreen(p), 21);
  }
  // Ctrl-Break at the prompt: ^C right after the prompt's trailing blank.
  ExpectScreen(dos.Case(breakAtPrompt), BrokenAtThePromptScreen(KeldraProfile), 18);
  for (int i : {bad, none, quoted, refuseN, refuseF1, refuseCtrlC}) {
    EXPECT_EQ(dos.Case(i).ExitCode, 0) << i;
    EXPECT_EQ(dos.Case(i).Report, "") << i;
  }
  EXPECT_EQ(dos.Case(breakAtPrompt).ExitCode, 255);
  EXPECT_EQ(dos.Case(breakAtPrompt).Report, "");
}

// The scenarios DOSBox plays, all in one boot.
TEST(DosPrograms, PlayTheScenarios) {
  DosBoxRun dos;
  PlayScenarios(dos, DosBox, 120);
}

TEST(DosPrograms, FailuresReportOnStandardOutput) {
  DosBoxRun dos;
  const std::string y = Keys({KeyY});
  const int readOnly = dos.AddCase({y}, "KELDRA 5");
  const int directory = dos.AddCase({y}, "VANSOR 5");
  PutGame(dos, readOnly, KeldraProfile, 0444);
  std::filesystem::create_directory(dos.File(directory, "AP.EXE"));
  chmod(dos.File(directory, "AP.EXE").c_str(), 0777);
  const std::vector<uint8_t> before = ReadBytes(dos.File(readOnly, "RB.EXE"));
  // The report goes to standard output, here the screen, after the text.
  dos.AddLine("CD \\" + dos.Case(readOnly).Folder);
  dos.AddLine(y);
  dos.AddLine("KELDRA 5");
  dos.AddLine("SCRSAVE \\SCR.BIN");
  ASSERT_TRUE(dos.Boot());

  struct Refused {
    int Index;
    const TargetProfile& Profile;
  };
  for (const Refused& r : {Refused{readOnly, KeldraProfile}, Refused{directory, VansorProfile}}) {
    ExpectScreen(dos.Case(r.Index), OpenFailedScreen(r.Profile), 9);
    ExpectCaseReport(dos.Case(r.Index), "005");
    EXPECT_EQ(dos.Case(r.Index).ExitCode, 5);
  }
  EXPECT_EQ(ReadBytes(dos.File(readOnly, "RB.EXE")), before);

  // The unredirected run: its report is on row 9 of the last screen.
  ASSERT_EQ(ReadBytes(dos.Drive() + "/SCR.BIN").size(), 3 * DosScreen::Bytes);
  const std::string row9 = dos.SavedScreen(2).Rows[8];
  EXPECT_TRUE(IsReport(row9, "005", "0000", "")) << row9;
}

TEST(DosPrograms, InterruptVectorsAreGivenBack) {
  DosBoxRun dos;
  const int run = dos.AddCase({"VECLOG \\VEC.BIN", "BRKHOOK 1"}, "KELDRA 5");
  PutGame(dos, run, KeldraProfile);
  dos.AddLine("VECLOG \\VEC.BIN");
  ASSERT_TRUE(dos.Boot());
  EXPECT_EQ(dos.Case(run).ExitCode, 255);
  const std::vector<uint8_t> vectors = ReadBytes(dos.Drive() + "/VEC.BIN");
  ASSERT_EQ(vectors.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(vectors.begin(), vectors.begin() + 16),
            std::vector<uint8_t>(vectors.begin() + 16, vectors.end()));
}

// DOSBox raises neither INT 23h nor INT 24h itself: DOSFAULT stands in for
// DOS and raises them inside the program's own INT 21h calls.
TEST(DosPrograms, SystemCtrlCAndCriticalErrors) {
  enum class After { Unchanged, Patched };
  struct Case {
    const char* Name;
    const char* Fault;  // DOSFAULT's arguments: the kind, the function, which call
    const TargetProfile& Profile;
    int ExitCode;
    const char* Report = nullptr;  // the code in the report, or none
    int Row;                       // a screen row (1-based) and what it holds
    std::string Text;
    int Row2 = 0;                  // a second row, or 0
    std::string Text2 = "";
    After File = After::Unchanged;
  };
  const TargetProfile& k = KeldraProfile;
  const TargetProfile& v = VansorProfile;
  const Case cases[] = {
      // Ctrl-C noticed during the scan ends the run at once, with no report.
      {.Name = "Ctrl-C in the scan", .Fault = "C 3F 1", .Profile = k, .ExitCode = 255, .Row = 9, .Text = ""},
      // During the write it waits until the write is done and on the disk.
      {.Name = "Ctrl-C in the write", .Fault = "C 40 1", .Profile = k, .ExitCode = 255, .Row = 9,
       .Text = Locating(39), .Row2 = 10, .Text2 = "", .File = After::Patched},
      // A write-protected disk at the write, or a drive that is not ready
      // at the commit that follows it: the failure's code, and the file as
      // it was.
      {.Name = "write-protected write", .Fault = "E 40 1", .Profile = v, .ExitCode = 150, .Report = "150",
       .Row = 10, .Text = "  AP.EXE Is Unchanged"},
      {.Name = "failed commit", .Fault = "E 68 1 2", .Profile = k, .ExitCode = 152, .Report = "152", .Row = 10,
       .Text = "  RB.EXE Is Unchanged"},
      {.Name = "failed open", .Fault = "E 3D 1", .Profile = k, .ExitCode = 150, .Report = "150", .Row = 8,
       .Text = Patching(KeldraProfile)},
      // Ctrl-Break during the first block read: ^C follows the scan's first
      // console text; the file is left alone.
      {.Name = "Ctrl-Break in the scan", .Fault = "B 3F 1", .Profile = k, .ExitCode = 255, .Row = 9,
       .Text = "  Locating Stick Routines.^C"},
      // During the write: the whole span is written, the result line shown.
      {.Name = "Ctrl-Break in the write", .Fault = "B 40 1", .Profile = k, .ExitCode = 255, .Row = 10,
       .Text = Patched, .Row2 = 11, .Text2 = "^C", .File = After::Patched},
      // Keys typed after the answer, before Ctrl-Break: thrown away with
      // the run, so that DOS's prompt does not read them.
      {.Name = "keys typed, then Ctrl-Break", .Fault = "B 3F 2", .Profile = v, .ExitCode = 255, .Row = 9,
       .Text = "^C*"},
  };
  DosBoxRun dos;
  std::vector<int> index;
  for (const Case& c : cases) {
    index.push_back(dos.AddCase({Keys({KeyY, "1E61", "3062", "1C0D"}), std::string("DOSFAULT ") + c.Fault},
                                std::string(c.Profile.ProgramName) + " 5"));
    // The keys left unread once the run has ended: the three typed after
    // the y whenever the run did not end through Ctrl-Break.
    dos.AddLine("KEYSLOG \\KEYS.BIN");
    PutGame(dos, index.back(), c.Profile);
  }
  const std::vector<uint8_t> keldra = ReadBytes(dos.File(index[0], "RB.EXE"));
  const std::vector<uint8_t> vansor = ReadBytes(dos.File(index[2], "AP.EXE"));
  ASSERT_TRUE(dos.Boot());
  const std::vector<uint8_t> keysLeft = ReadBytes(dos.Drive() + "/KEYS.BIN");
  ASSERT_EQ(keysLeft.size(), index.size());

  for (size_t i = 0; i < index.size(); i++) {
    const Case& c = cases[i];
    const DosCase& run = dos.Case(index[i]);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name;
    if (c.Report != nullptr) {
      ExpectCaseReport(run, c.Report);
    } else {
      EXPECT_EQ(run.Report, "") << c.Name;
    }
    const std::string& row = run.Screen.Rows[static_cast<size_t>(c.Row - 1)];
    if (!c.Text.empty() && c.Text[0] == '^') {
      EXPECT_EQ(row.substr(row.size() - 2), "^C") << c.Name << ": " << row;
    } else {
      EXPECT_EQ(row, c.Text) << c.Name;
    }
    EXPECT_EQ(keysLeft[i], c.ExitCode == 255 && c.Fault[0] == 'B' ? 0 : 3) << c.Name;
    if (c.Row2 != 0) EXPECT_EQ(run.Screen.Rows[static_cast<size_t>(c.Row2 - 1)], c.Text2) << c.Name;
    const bool isKeldra = &c.Profile == &KeldraProfile;
    if (c.File == After::Patched) {
      EXPECT_EQ(Sites(dos, index[i], c.Profile), Written(GameOf(c.Profile).Sites, 5, 0xC8)) << c.Name;
    } else {
      EXPECT_EQ(ReadBytes(dos.File(index[i], GameOf(c.Profile).Sites.TargetFile)), isKeldra ? keldra : vansor)
          << c.Name;
    }
  }
}

namespace {

// The stored characters as rows of a screen columns wide, trailing blanks
// cut.
Rows Layout(const DosScreen& screen, size_t columns) {
  Rows rows;
  for (size_t at = 0; at + columns <= 25 * columns; at += columns) {
    rows.push_back(WithoutTrailingBlanks(screen.Characters.substr(at, columns)));
  }
  return rows;
}

}  // namespace

// The console's character rules on the PC: in a 40-column mode every line
// longer than the row goes on in the next one, the progress dots too; the
// warning's BEL rings the bell once through the BIOS, and nothing else
// does.
TEST(DosPrograms, ConsoleWrapsAtTheLastColumnAndRingsTheBell) {
  DosBoxRun dos;
  const std::string y = Keys({KeyY});
  dos.AddLine("BELLLOG");
  const int narrow = dos.AddCase({y, "VIDMODE 1"}, "KELDRA 5");
  dos.AddLine("VIDMODE 3");
  dos.AddLine("BELLLOG \\BELL.BIN");
  const int bad = dos.AddCase({}, "KELDRA abc");
  dos.AddLine("BELLLOG \\BELL.BIN");
  PutGame(dos, narrow, KeldraProfile);
  ASSERT_TRUE(dos.Boot());

  const Rows lines = Plus(Banner(KeldraProfile), PatchedRows(KeldraProfile));
  EXPECT_EQ(Layout(dos.Case(narrow).Screen, 40), Wrapped(lines, 40));
  EXPECT_EQ(dos.Case(narrow).Screen.CursorRow, 19);
  EXPECT_EQ(dos.Case(narrow).Screen.CursorColumn, 1);
  EXPECT_EQ(dos.Case(narrow).ExitCode, 0);
  EXPECT_EQ(Sites(dos, narrow, KeldraProfile), Written(KeldraSites, 5, 0xC8));
  EXPECT_EQ(dos.Case(bad).ExitCode, 0);
  EXPECT_EQ(ReadBytes(dos.Drive() + "/BELL.BIN"), (std::vector<uint8_t>{1, 0, 1, 0}));
}

// The DOS document as a player reads it: TYPE shows its first lines on
// the PC's screen as they are written, and there is no MORE to show it a
// screen at a time, as the document says.
TEST(DosPrograms, DocumentReadsWithType) {
  const std::vector<uint8_t> doc = ReadBytes(std::string(DOS_DOCS) + "/KELDRA.DOC");
  const std::string text(doc.begin(), doc.end());
  Rows lines;
  std::string head;
  for (size_t at = 0; lines.size() < 20;) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(at, end - at);
    head += line + "\r\n";
    lines.push_back(WithoutTrailingBlanks(line));
    at = end + 2;
  }
  DosBoxRun dos;
  ASSERT_TRUE(WriteBytes(dos.Drive() + "/HEAD.DOC", std::vector<uint8_t>(head.begin(), head.end())));
  dos.AddLine("CLS");
  dos.AddLine("TYPE \\HEAD.DOC");
  dos.AddLine("SCRSAVE \\SCR.BIN");
  // The document says so: DOSBox 0.74's shell has no MORE.
  ASSERT_NE(text.find("DOSBox 0.74 has no MORE command"), std::string::npos);
  dos.AddLine("CLS");
  dos.AddLine("MORE < \\HEAD.DOC");
  dos.AddLine("SCRSAVE \\SCR.BIN");
  ASSERT_TRUE(dos.Boot());
  const DosScreen screen = dos.SavedScreen(0);
  EXPECT_EQ(Rows(screen.Rows.begin(), screen.Rows.begin() + 20), lines);
  EXPECT_EQ(dos.SavedScreen(1).Rows[0], "Illegal command: MORE.");
}

// DOS keeps at most 126 characters of a command tail and cuts the rest
// without a word: a tail that long may have lost the end of its argument,
// and is refused with the syntax; 125 characters still work.
TEST(DosPrograms, CommandTailsThatMayBeCutAreInvalid) {
  struct Case {
    const char* Name;
    std::string Command;
    int Value;  // -1 for the syntax
  };
  const Case cases[] = {
      {"tail of 125", "KELDRA " + std::string(123, '0') + "5", 5},
      {"tail of 126", "KELDRA " + std::string(124, '0') + "5", -1},
      {"tail of 127", "KELDRA " + std::string(125, '0') + "5", -1},
      {"blanks, then 15", "KELDRA" + std::string(125, ' ') + "15", -1},
  };
  DosBoxRun dos;
  std::vector<int> index;
  for (const Case& c : cases) {
    index.push_back(dos.AddCase({Keys({KeyY})}, c.Command));
    PutGame(dos, index.back(), KeldraProfile);
  }
  const std::vector<uint8_t> before = ReadBytes(dos.File(index[0], "RB.EXE"));
  ASSERT_TRUE(dos.Boot());
  for (size_t i = 0; i < index.size(); i++) {
    const Case& c = cases[i];
    const DosCase& run = dos.Case(index[i]);
    EXPECT_EQ(run.ExitCode, 0) << c.Name;
    if (c.Value < 0) {
      ExpectScreen(run, SyntaxScreen(KeldraProfile), 11);
      EXPECT_EQ(ReadBytes(dos.File(index[i], "RB.EXE")), before) << c.Name;
    } else {
      EXPECT_EQ(run.Screen.Rows[11], "Patch Complete") << c.Name;
      EXPECT_EQ(Sites(dos, index[i], KeldraProfile), Written(KeldraSites, c.Value, 0xC8)) << c.Name;
    }
  }
}

namespace {

// mtools on a FAT image, whole or from a byte offset (a partition).
std::string ImageSpec(const std::string& image, uint32_t offset) {
  return "'" + image + "'" + (offset != 0 ? "@@" + std::to_string(offset) : "");
}

bool Sh(const std::string& command) { return system(("MTOOLS_SKIP_CHECK=1 " + command).c_str()) == 0; }

bool PutOnImage(const std::string& image, uint32_t offset, const std::string& file, const std::string& name) {
  return Sh("mcopy -o -i " + ImageSpec(image, offset) + " '" + file + "' ::" + name);
}

std::vector<uint8_t> ReadFromImage(const std::string& image, uint32_t offset, const std::string& name,
                                   const std::string& scratch) {
  if (!Sh("mtype -i " + ImageSpec(image, offset) + " ::" + name + " > '" + scratch + "'")) return {};
  return ReadBytes(scratch);
}

}  // namespace

// A game kept on a FAT disk image that DOSBox mounts with IMGMOUNT: the
// patch must reach the image, read back with mtools after DOSBox ends. A
// COPY to each image is the control that DOSBox writes images at all.
TEST(DosPrograms, PatchReachesDiskImages) {
  if (system("command -v mkfs.fat >/dev/null && command -v mcopy >/dev/null && command -v sfdisk >/dev/null") !=
      0) {
    GTEST_SKIP() << "needs dosfstools, mtools and sfdisk";
  }
  ScratchDir images;
  chmod(images.Path().c_str(), 0777);
  const std::string floppy = images.File("floppy.img");
  const std::string disk = images.File("disk.img");
  // A 1.44 MB FAT12 floppy, and a FAT16 hard disk of 63 sectors, 16 heads
  // and 32 cylinders with one partition from sector 63.
  const uint32_t partition = 63 * 512;
  ASSERT_TRUE(Sh("mkfs.fat -C '" + floppy + "' 1440 >/dev/null"));
  ASSERT_TRUE(Sh("truncate -s " + std::to_string(63 * 16 * 32 * 512) + " '" + disk + "' && " +
                 "echo 'start=63, type=6' | sfdisk -q '" + disk + "' >/dev/null 2>&1 && " +
                 "mkfs.fat -F 16 --offset 63 '" + disk + "' " + std::to_string((63 * 16 * 32 - 63) / 2) +
                 " >/dev/null"));
  const std::string rb = images.File("RB.EXE");
  const std::string ap = images.File("AP.EXE");
  const std::string control = images.File("CTRL.TXT");
  // Sizes of whole sectors: a seek to the end then lies past the file's
  // last sector, which is where DOSBox's FAT driver loses a later write.
  const uint32_t size = 24 * 512;
  ASSERT_TRUE(WriteBytes(rb, MakeTarget(GameLayout(KeldraSites, AnchorAt, size))));
  ASSERT_TRUE(WriteBytes(ap, MakeTarget(GameLayout(VansorSites, AnchorAt, size))));
  ASSERT_TRUE(WriteBytes(control, {'c', 'o', 'p', 'y'}));
  ASSERT_TRUE(PutOnImage(floppy, 0, rb, "RB.EXE"));
  // A file that ends at its last site: the read of the span reaches the
  // end of the file, and of its last cluster, as well.
  const std::string edge = images.File("EDGE.EXE");
  const uint32_t edgeAnchor = size - KeldraSites.Distance.back() - 1;
  ASSERT_TRUE(WriteBytes(edge, MakeTarget(GameLayout(KeldraSites, edgeAnchor, size, 0xC8, 10))));
  ASSERT_TRUE(Sh("mmd -i '" + floppy + "' ::EDGE"));
  ASSERT_TRUE(PutOnImage(floppy, 0, edge, "EDGE/RB.EXE"));
  ASSERT_TRUE(PutOnImage(disk, partition, ap, "AP.EXE"));
  chmod(floppy.c_str(), 0666);
  chmod(disk.c_str(), 0666);

  DosBoxRun dos;
  dos.MountImage('A', floppy, "-t floppy");
  dos.MountImage('D', disk, "-t hdd -fs fat -size 512,63,16,32");
  ASSERT_TRUE(WriteBytes(dos.Drive() + "/CTRL.TXT", {'c', 'o', 'p', 'y'}));
  dos.AddLine("COPY C:\\CTRL.TXT A:\\CTRL.TXT");
  dos.AddLine("COPY C:\\CTRL.TXT D:\\CTRL.TXT");
  const int onFloppy = dos.AddCase({Keys({KeyY})}, "KELDRA 5", 'A');
  const int onDisk = dos.AddCase({Keys({KeyY})}, "VANSOR 20", 'D');
  const int atTheEnd = dos.AddCase({"CD \\EDGE", Keys({KeyY})}, "KELDRA 9", 'A');
  ASSERT_TRUE(dos.Boot());

  const std::string scratch = images.File("read.bin");
  EXPECT_EQ(ReadFromImage(floppy, 0, "CTRL.TXT", scratch), ReadBytes(control));
  EXPECT_EQ(ReadFromImage(disk, partition, "CTRL.TXT", scratch), ReadBytes(control));
  for (int i : {onFloppy, onDisk, atTheEnd}) {
    EXPECT_EQ(dos.Case(i).ExitCode, 0) << i;
    EXPECT_EQ(dos.Case(i).Screen.Rows[11], "Patch Complete") << i;
  }
  const std::vector<uint8_t> keldra = ReadFromImage(floppy, 0, "RB.EXE", scratch);
  ASSERT_EQ(keldra.size(), size);
  EXPECT_EQ(SitesOf(KeldraSites, keldra, AnchorAt), Written(KeldraSites, 5, 0xC8));
  const std::vector<uint8_t> ending = ReadFromImage(floppy, 0, "EDGE/RB.EXE", scratch);
  ASSERT_EQ(ending.size(), size);
  EXPECT_EQ(SitesOf(KeldraSites, ending, edgeAnchor), (SiteBytes{136, 136, 0x2C, 9, 0x79, 136, 136, 255, 136}));
  const std::vector<uint8_t> vansor = ReadFromImage(disk, partition, "AP.EXE", scratch);
  ASSERT_EQ(vansor.size(), size);
  EXPECT_EQ(SitesOf(VansorSites, vansor, AnchorAt), Written(VansorSites, 20, 0));
}

// A file with the read-only attribute on a FAT image: DOSBox's driver for
// images would open it for writing, DOS refuses that open with 5, and so
// must the program, at the point of that open and with the file as it
// was. A file on the same image without the attribute is the control that
// the image can be written. (On a folder drive a read-only file is refused
// in FailuresReportOnStandardOutput.) And what the documents tell players:
// DOSBox does not mount an image file that it may not write.
TEST(DosPrograms, ReadOnlyAttributeOnAnImageIsRefused) {
  if (system("command -v mkfs.fat >/dev/null && command -v mattrib >/dev/null") != 0) {
    GTEST_SKIP() << "needs dosfstools and mtools";
  }
  ScratchDir images;
  chmod(images.Path().c_str(), 0777);
  const std::string floppy = images.File("floppy.img");
  ASSERT_TRUE(Sh("mkfs.fat -C '" + floppy + "' 1440 >/dev/null"));
  const uint32_t size = 24 * 512;
  const std::string rb = images.File("RB.EXE");
  const std::string ap = images.File("AP.EXE");
  ASSERT_TRUE(WriteBytes(rb, MakeTarget(GameLayout(KeldraSites, AnchorAt, size))));
  ASSERT_TRUE(WriteBytes(ap, MakeTarget(GameLayout(VansorSites, AnchorAt, size))));
  ASSERT_TRUE(PutOnImage(floppy, 0, rb, "RB.EXE"));
  ASSERT_TRUE(PutOnImage(floppy, 0, ap, "AP.EXE"));
  ASSERT_TRUE(Sh("mattrib -i '" + floppy + "' +r ::RB.EXE"));
  chmod(floppy.c_str(), 0666);
  const std::string locked = images.File("locked.img");
  ASSERT_TRUE(Sh("mkfs.fat -C '" + locked + "' 1440 >/dev/null"));
  ASSERT_TRUE(PutOnImage(locked, 0, rb, "RB.EXE"));
  chmod(locked.c_str(), 0444);
  const std::vector<uint8_t> lockedBefore = ReadBytes(locked);

  DosBoxRun dos;
  dos.MountImage('A', floppy, "-t floppy");
  dos.MountImage('B', locked, "-t floppy > C:\\MOUNT.TXT");
  const int readOnly = dos.AddCase({Keys({KeyY})}, "KELDRA 5", 'A');
  const int control = dos.AddCase({Keys({KeyY})}, "VANSOR 5", 'A');
  ASSERT_TRUE(dos.Boot());

  ExpectScreen(dos.Case(readOnly), OpenFailedScreen(KeldraProfile), 9);
  ExpectCaseReport(dos.Case(readOnly), "005");
  EXPECT_EQ(dos.Case(readOnly).ExitCode, 5);
  const std::string scratch = images.File("read.bin");
  EXPECT_EQ(ReadFromImage(floppy, 0, "RB.EXE", scratch), ReadBytes(rb));
  EXPECT_EQ(dos.Case(control).ExitCode, 0);
  EXPECT_EQ(dos.Case(control).Screen.Rows[11], "Patch Complete");
  const std::vector<uint8_t> vansor = ReadFromImage(floppy, 0, "AP.EXE", scratch);
  ASSERT_EQ(vansor.size(), size);
  EXPECT_EQ(SitesOf(VansorSites, vansor, AnchorAt), Written(VansorSites, 5, 0));
  const std::vector<uint8_t> said = ReadBytes(dos.Drive() + "/MOUNT.TXT");
  EXPECT_NE(std::string(said.begin(), said.end()).find("Can't create drive from file."), std::string::npos);
  EXPECT_EQ(ReadBytes(locked), lockedBefore);
}

// DOSBox-X, as the npm package "emulators" runs it under Node: the main
// paths, a read-only file on a FAT image, refused, then made writable
// with ATTRIB as the document says and patched, and processors older
// than the 386, on which each program says so and ends by itself,
// touching no file.
TEST(DosBoxX, MainPathsReadOnlyImageAndOldProcessors) {
  if (std::string(EMULATORS_JS).empty()) {
    GTEST_SKIP() << "needs Node and the npm package emulators in the build folder's node/ "
                    "(./dev.sh installs them)";
  }
  ScratchDir images;
  const std::string floppy = images.File("floppy.img");
  ASSERT_TRUE(Sh("mkfs.fat -C '" + floppy + "' 1440 >/dev/null"));
  const std::string rb = images.File("RB.EXE");
  const std::string ap = images.File("AP.EXE");
  ASSERT_TRUE(WriteBytes(rb, MakeTarget(GameLayout(KeldraSites, AnchorAt, 9000))));
  ASSERT_TRUE(WriteBytes(ap, MakeTarget(GameLayout(VansorSites, AnchorAt, 9000))));
  ASSERT_TRUE(PutOnImage(floppy, 0, rb, "RB.EXE"));
  ASSERT_TRUE(PutOnImage(floppy, 0, ap, "AP.EXE"));
  ASSERT_TRUE(Sh("mattrib -i '" + floppy + "' +r ::RB.EXE"));
  // The same read-only file on a second floppy, made writable as the
  // document says before the program runs.
  const std::string second = images.File("second.img");
  ASSERT_TRUE(Sh("cp '" + floppy + "' '" + second + "'"));
  const std::vector<uint8_t> doc = ReadBytes(std::string(DOS_DOCS) + "/KELDRA.DOC");
  const std::string fix = "ATTRIB -R RB.EXE";
  ASSERT_NE(std::string(doc.begin(), doc.end()).find(fix), std::string::npos);

  DosBoxRun dos(DosMachine::DosBoxX);
  dos.MountImage('A', floppy, "-t floppy");
  dos.MountImage('B', second, "-t floppy");
  const int patch = dos.AddCase({Keys({KeyY})}, "KELDRA 5");
  const int restore = dos.AddCase({Keys({KeyY})}, "VANSOR 0");
  const int cancel = dos.AddCase({Keys({KeyN})}, "KELDRA 5");
  const int missing = dos.AddCase({Keys({KeyY})}, "VANSOR 5");
  const int readOnly = dos.AddCase({Keys({KeyY})}, "KELDRA 5", 'A');
  const int control = dos.AddCase({Keys({KeyY})}, "VANSOR 5", 'A');
  const int cleared = dos.AddCase({fix, Keys({KeyY})}, "KELDRA 5", 'B');
  PutGame(dos, patch, KeldraProfile);
  PutGame(dos, restore, VansorProfile);
  PutGame(dos, cancel, KeldraProfile);
  const std::vector<uint8_t> keldra = ReadBytes(dos.File(cancel, "RB.EXE"));
  ASSERT_TRUE(dos.Boot(300));

  const auto rows = [&](int index) { return dos.Case(index).Screen.Rows; };
  EXPECT_EQ(rows(patch), WithoutTrailingBlanks(PatchedScreen(KeldraProfile)));
  EXPECT_EQ(Sites(dos, patch, KeldraProfile), Written(KeldraSites, 5, 0xC8));
  EXPECT_EQ(rows(restore)[9], Restored);
  EXPECT_EQ(Sites(dos, restore, VansorProfile), Written(VansorSites, 0, 0xC8));
  EXPECT_EQ(rows(cancel), WithoutTrailingBlanks(CancelledScreen(KeldraProfile)));
  EXPECT_EQ(ReadBytes(dos.File(cancel, "RB.EXE")), keldra);
  EXPECT_EQ(rows(missing), WithoutTrailingBlanks(CantFindScreen(VansorProfile)));
  for (int i : {patch, restore, cancel, missing, control}) {
    EXPECT_EQ(dos.Case(i).ExitCode, 0) << i;
    EXPECT_EQ(dos.Case(i).Report, "") << i;
  }
  // The report of a run on A: does not reach the file on C: that takes
  // the standard output there; the screen and the status say the same.
  EXPECT_EQ(dos.Case(readOnly).ExitCode, 5);
  EXPECT_EQ(rows(readOnly), WithoutTrailingBlanks(OpenFailedScreen(KeldraProfile)));
  const std::string scratch = images.File("read.bin");
  EXPECT_EQ(ReadFromImage(floppy, 0, "RB.EXE", scratch), ReadBytes(rb));
  EXPECT_EQ(rows(control)[11], "Patch Complete");
  EXPECT_EQ(SitesOf(VansorSites, ReadFromImage(floppy, 0, "AP.EXE", scratch), AnchorAt),
            Written(VansorSites, 5, 0));
  EXPECT_EQ(dos.Case(cleared).ExitCode, 0);
  EXPECT_EQ(rows(cleared)[11], "Patch Complete");
  EXPECT_EQ(SitesOf(KeldraSites, ReadFromImage(second, 0, "RB.EXE", scratch), AnchorAt),
            Written(KeldraSites, 5, 0xC8));

  // An 80286 and an 8086: one line on standard output, exit status 242.
  for (const char* cpu : {"286", "8086"}) {
    SCOPED_TRACE(cpu);
    DosBoxRun old(DosMachine::DosBoxX, cpu);
    const int k = old.AddCase({}, "KELDRA 5");
    const int v = old.AddCase({}, "VANSOR 0");
    PutGame(old, k, KeldraProfile);
    PutGame(old, v, VansorProfile);
    const std::vector<uint8_t> games[] = {ReadBytes(old.File(k, "RB.EXE")), ReadBytes(old.File(v, "AP.EXE"))};
    ASSERT_TRUE(old.Boot(120)) << "the runs did not end by themselves";
    for (int i : {k, v}) {
      EXPECT_EQ(old.Case(i).ExitCode, 242) << i;
      EXPECT_EQ(old.Case(i).Report, "Needs a 386 or later processor.\r\n") << i;
    }
    EXPECT_EQ(ReadBytes(old.File(k, "RB.EXE")), games[0]);
    EXPECT_EQ(ReadBytes(old.File(v, "AP.EXE")), games[1]);
  }
}

namespace {

void SkipWithoutDosBoxPure() {
  if (!HaveDosBoxPure()) {
    GTEST_SKIP() << "needs Node, Chromium and the npm packages puppeteer-core, @emulatorjs/emulatorjs and "
                    "@emulatorjs/core-dosbox_pure in the build folder's node/ (./dev.sh installs them)";
  }
}

}  // namespace

// DOSBox Pure, the DOS emulator of RetroArch (on the Steam Deck, Android
// and the handhelds), as EmulatorJS runs its libretro core in a browser:
// the scenarios it plays, all in one start of the game's zip, their keys
// typed ahead, and the files read back from the core's save overlay.
TEST(DosBoxPure, PlayTheScenarios) {
  SkipWithoutDosBoxPure();
  if (IsSkipped()) return;
  DosBoxRun dos(DosMachine::DosBoxPure);
  PlayScenarios(dos, DosBoxPure, 300);
  if (HasFatalFailure()) return;
  // Its own dead zone for an analog stick, which the documents name: 15 %
  // unless the player sets another.
  const std::string options = dos.CoreOptions();
  EXPECT_NE(options.find("\ndosbox_pure_joystick_analog_deadzone 15\n"), std::string::npos) << options;
}

// The break keys as they are in DOSBox Pure, pressed on its page at the
// prompt: Ctrl-C reaches the program as a key, as on every DOS, and
// cancels; Ctrl-Break (Ctrl and Pause) is not passed to programs at all,
// so the program keeps waiting, and N still answers it.
TEST(DosBoxPure, CtrlCIsAKeyAndCtrlBreakDoesNotReachTheProgram) {
  SkipWithoutDosBoxPure();
  if (IsSkipped()) return;
  DosBoxRun dos(DosMachine::DosBoxPure);
  const int ctrlC = dos.AddCase({"ECHO ready> C:\\READY1.TXT"}, "KELDRA 5");
  const int ctrlBreak = dos.AddCase({"ECHO ready> C:\\READY2.TXT"}, "KELDRA 5");
  for (int i : {ctrlC, ctrlBreak}) PutGame(dos, i, KeldraProfile);
  const std::vector<uint8_t> game = ReadBytes(dos.File(ctrlC, "RB.EXE"));
  // The marker reaches the save overlay a second or so after the batch
  // wrote it; the program is at its prompt long before the keys come.
  dos.PressKeys("READY1.TXT", 2000, {"Control+c"});
  dos.PressKeys("READY2.TXT", 2000, {"Control+Pause"});
  dos.PressKeys("READY2.TXT", 3000, {"n"});
  ASSERT_TRUE(dos.Boot(300));
  for (int i : {ctrlC, ctrlBreak}) {
    SCOPED_TRACE(i == ctrlC ? "Ctrl-C" : "Ctrl-Break, then N");
    EXPECT_EQ(dos.Case(i).ExitCode, 0);
    EXPECT_EQ(dos.Case(i).Report, "");
    ExpectScreen(dos.Case(i), CancelledScreen(KeldraProfile), 21);
    EXPECT_EQ(ReadBytes(dos.File(i, "RB.EXE")), game);
  }
}

// The emulators' own joystick settings, as the documents name them and
// the emulators the tests run have them: DOSBox 0.74 its [joystick]
// timed, true, and no dead zone at all; DOSBox-X its first stick's
// joy1deadzone1 of 0.25 and joy1response1 of 1.00. (DOSBox Pure's is
// checked where it plays its scenarios.) CONFIG is on Z: (in DOSBox-X,
// Z:\SYSTEM), which the batch's PATH leaves out.
TEST(DosPrograms, TheEmulatorsOwnJoystickSettingsAreAsTheDocumentsSay) {
  const std::vector<uint8_t> bytes = ReadBytes(std::string(DOS_DOCS) + "/KELDRA.DOC");
  std::string doc(bytes.begin(), bytes.end());
  for (size_t at; (at = doc.find("\r\n")) != std::string::npos;) doc.replace(at, 2, " ");
  for (size_t at; (at = doc.find("  ")) != std::string::npos;) doc.replace(at, 2, " ");
  for (const char* words : {"DOSBox 0.74 no dead zone of its own; if the stick drifts, try its [joystick] setting timed "
                            "(true unless set)",
                            "DOSBox-X [joystick] joy1deadzone1 and joy1deadzone2, the first stick's axes (0.25, a "
                            "quarter of each axis, unless set), and joy1response1 and joy1response2 for its response "
                            "(1.00)",
                            "(dosbox_pure_joystick_analog_deadzone), 15 per cent unless set"}) {
    EXPECT_NE(doc.find(words), std::string::npos) << words;
  }
  const auto said = [](const DosCase& c) { return WithoutTrailingBlanks(c.Report.substr(0, c.Report.find('\r'))); };
  const std::string configPath = "PATH C:\\;Z:\\;Z:\\SYSTEM";
  DosBoxRun dos;
  const int timed = dos.AddCase({configPath}, "config -get \"joystick timed\"");
  const int deadZone = dos.AddCase({configPath}, "config -get \"joystick deadzone\"");
  ASSERT_TRUE(dos.Boot());
  EXPECT_EQ(said(dos.Case(timed)), "true");
  EXPECT_EQ(said(dos.Case(deadZone)), "There is no property deadzone in section joystick.");
  if (std::string(EMULATORS_JS).empty()) GTEST_SKIP() << "DOSBox-X needs the npm package emulators";
  DosBoxRun x(DosMachine::DosBoxX);
  const int xTimed = x.AddCase({configPath}, "config -get \"joystick timed\"");
  const int xDeadZone = x.AddCase({configPath}, "config -get \"joystick joy1deadzone1\"");
  const int xResponse = x.AddCase({configPath}, "config -get \"joystick joy1response1\"");
  // DOSBox-X is given files, not folders: each case's folder holds one.
  for (int i : {xTimed, xDeadZone, xResponse}) ASSERT_TRUE(WriteBytes(x.File(i, "KEEP.TXT"), {'x'}));
  ASSERT_TRUE(x.Boot());
  EXPECT_EQ(said(x.Case(xTimed)), "true");
  EXPECT_EQ(said(x.Case(xDeadZone)), "0.25");
  EXPECT_EQ(said(x.Case(xResponse)), "1.00");
}
