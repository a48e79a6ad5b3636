// Faults around the program: disks that refuse writes, files replaced by directories or changed
// behind its back, a flood of keys, children that never read. Nothing stored may be lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "platform/terminal/key_codes.h"
#include "platform/programs/programs.h"
#include "platform/windows/window.h"
#include "runs/command_runner.h"
#include "shell/main_menu.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/palette.h"

constexpr int keyN = 0x316E;

namespace {
struct Faults : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
  }
};

// The disk takes no file past a size limit (RLIMIT_FSIZE), as a full disk would.
struct DiskLimit {
  rlimit saved{};
  explicit DiskLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small{bytes, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~DiskLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

bool boxSays(const std::string& name, const std::string& reason) {
  return screenText(5, 20, 60).find(name) != std::string::npos && screenText(6, 20, 60).find(reason) != std::string::npos &&
         screenText(3, 19, 61).find("[ ERROR ! ]") != std::string::npos;
}

// Records each Pelko run's arguments, one a line after their count.
constexpr const char* recordingPelko = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> ARGS\n";

TEST_F(Faults, AFirstStartOnAFullDiskCreatesNothingTellsTheUserAndTriesAgainNextTime) {
  // Each run starts the program afresh with the keys given: the first stops in the first box.
  std::filesystem::remove(directory + "/KESTRIN.CFG");
  DiskLimit full(0);
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_TRUE(boxSays("KESTRIN.DAT", "Could not be written."));
  headlessKeys({keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_TRUE(boxSays("KESTRIN.CFG", "Could not be written."));
  headlessKeys({keyEsc, keyEsc, keyEsc, keyDown});  // both boxes, the form left with Esc, the menu
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator());  // nothing left
  // The defaults serve from memory meanwhile: the boards are listed, and the menu works.
  EXPECT_EQ(screenText(3, 2, 45), " 1.  Harbor Lights BBS       1-503-555-0142 ");
  EXPECT_EQ(screenText(15, 2, 45), " 13. EMPTY                   0-000-000-0000 ");  // the last of the defaults too
  EXPECT_EQ(screenText(16, 2, 45), " 14." + std::string(40, ' '));  // and blank entries past them
  EXPECT_TRUE(allAttr(11, 55, 11, 69, selectionBar));
}

TEST_F(Faults, AfterAFullDiskTheNextStartCreatesTheFilesWhole) {
  std::filesystem::remove(directory + "/KESTRIN.CFG");
  {
    DiskLimit full(0);
    headlessKeys({keyEsc, keyEsc, keyEsc});
    EXPECT_EQ(runKestrin(), -1);
  }
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("KESTRIN.DAT").size(), 2067u);
  EXPECT_EQ(fileBytes("KESTRIN.CFG"), defaultConfigBytes());
  EXPECT_EQ(screenText(9, 12, 24), "LIST UTILITY>");  // the new configuration in its form
}

TEST_F(Faults, AStartRemovesTheTemporariesOfAKilledKestrinAndNothingElse) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = "." + std::to_string(gone) + "-a1B2c3";
  const std::vector<std::string> stale{"KESTRIN.DAT" + dead, "KESTRIN.CFG" + dead};
  const std::vector<std::string> kept{"KESTRIN.DAT.1-a1B2c3",  // process 1 runs: not stale
                                      "KESTRIN.DAT.backup", "KESTRIN.CFG.old", "OTHER.DAT" + dead};
  for (const std::string& name : stale) writeBytes(name, "part");
  for (const std::string& name : kept) writeBytes(name, "mine");
  std::filesystem::remove(directory + "/KESTRIN.CFG");
  headlessKeys({keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(directory + "/" + name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(fileBytes(name), "mine") << name;
  EXPECT_EQ(fileBytes("KESTRIN.CFG"), defaultConfigBytes());
}

TEST_F(Faults, AConfigurationThatCannotBeReadIsReportedAndTheDefaultsServe) {
  std::filesystem::remove(directory + "/KESTRIN.CFG");
  std::filesystem::create_directory(directory + "/KESTRIN.CFG");
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_TRUE(boxSays("KESTRIN.CFG", "Could not be read."));
  headlessKeys({keyEsc, keyDown});  // no form after the box: the main menu
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_TRUE(std::filesystem::is_directory(directory + "/KESTRIN.CFG"));
  EXPECT_EQ(screenText(0, 15, 26), "F2> Empty   ");
  EXPECT_TRUE(allAttr(11, 55, 11, 69, selectionBar));
}

TEST_F(Faults, AConfigurationThatCannotBeWrittenIsReportedWhenSaved) {
  createMissingBoardFile();
  chmod((directory + "/KESTRIN.CFG").c_str(), 0444);
  chmod((directory + "/KESTRIN.DAT").c_str(), 0666);
  asUserWhoCannotWrite([&] {
    auto typeNewViewer = [] {
      headlessType("ct");  // Configure Stuff, Things: no form at the start, the file was read
      headlessKeys({keyCtrlY});
      headlessType("View");
      headlessKeys({keyCtrlEnter});
    };
    typeNewViewer();
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_TRUE(boxSays("KESTRIN.CFG", "Could not be written."));
    typeNewViewer();
    headlessKeys({keyEsc, keyDown});
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_EQ(screenText(0, 57, 74), "List Utility: View");  // kept for this run
  });
  EXPECT_EQ(fileBytes("KESTRIN.CFG"), defaultConfigBytes());
}

TEST_F(Faults, AFullDiskLeavesTheBoardFileAsItWasAndSaysSo) {
  // The disk takes no more than a limit: a save past the end is refused whole (entry 20) or
  // cut short after 50 bytes (entry 14); either way the file keeps no part of the record.
  for (int entry : {20, 14}) {
    TearDown();
    SetUp();
    createMissingBoardFile();
    const std::string before = fileBytes("KESTRIN.DAT");
    DiskLimit full(2067 + 50);
    auto editEntry = [entry] {
      headlessType("cb");
      for (int i = 1; i < entry; ++i) headlessKeys({keyDown});
      headlessKeys({keyEnter, keyCtrlU});
      headlessType("far away");
      headlessKeys({keyCtrlEnter});
    };
    editEntry();
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_TRUE(boxSays("KESTRIN.DAT", "Could not be written.")) << entry;
    editEntry();
    headlessKeys({keyEsc, keyEsc, keyDown});
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_EQ(fileBytes("KESTRIN.DAT"), before) << entry;
    EXPECT_TRUE(allAttr(16, 55, 16, 69, selectionBar));  // back on Configure Stuff, and Down moved the bar
  }
}

TEST_F(Faults, BoardFileEmptiedByAnotherProgramWhileKestrinRuns) {
  showMainScreen();
  runCommand("cp /dev/null KESTRIN.DAT", false);
  readBoard(1);  // finds no bytes: a blank entry, not the record read before
  EXPECT_STREQ(boardRecord.name, "");
  EXPECT_TRUE(writeBoard());
  EXPECT_EQ(fileBytes("KESTRIN.DAT").size(), 159u);
  buildBoardList();
  EXPECT_EQ(openWindowCount(), 2);
}

TEST_F(Faults, BoardFileRemovedDuringAnOutsideProgramIsReportedAndMadeAfresh) {
  createMissingBoardFile();
  script("pelko", recordingPelko);
  configure(36, "rm KESTRIN.DAT");
  headlessKeys({keyF2});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_TRUE(boxSays("KESTRIN.DAT", "Was not found."));
  EXPECT_FALSE(std::filesystem::exists(directory + "/KESTRIN.DAT"));
  // After the box: a new file, and entry 2 of it is dialed with the request typed.
  createMissingBoardFile();
  headlessKeys({keyF2, keyEsc});
  headlessType("p");
  headlessKeys({keyDown, keyEnter});
  headlessType("NEW.ZIP");
  headlessKeys({keyEnter, keyEnter});
  headlessPause(100);
  headlessKeys({keyN});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("ARGS"), "2\n1-206-555-0187\nNEW.ZIP\n");
  const std::string bytes = fileBytes("KESTRIN.DAT");
  ASSERT_EQ(bytes.size(), 2067u);
  EXPECT_STREQ(bytes.c_str() + 159 + 15, "NEW.ZIP");
}

TEST_F(Faults, BoardFileReplacedDuringAnOutsideProgramIsListedAfresh) {
  createMissingBoardFile();
  script("pelko", recordingPelko);
  BoardRecord other{};
  std::strcpy(other.name, "Other Board");
  std::strcpy(other.number, "1-999-555-0100");
  writeBytes("OTHER.DAT", std::string(reinterpret_cast<const char*>(&other), sizeof other));
  configure(36, "mv OTHER.DAT KESTRIN.DAT");
  headlessKeys({keyF2});
  headlessType("g");
  headlessKeys({keyEnter, keyEnter});
  headlessPause(100);
  headlessKeys({keyN});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(3, 2, 45), " 1.  Other Board             1-999-555-0100 ");
  EXPECT_EQ(screenText(4, 2, 45), " 2.  " + std::string(39, ' '));
  EXPECT_EQ(fileBytes("ARGS"), "2\n1-999-555-0100\n*\n");
}

TEST_F(Faults, AnEntryWithNoNumberIsNeverDialed) {
  // A file of 5 records: entry 20 is blank, and no other board's number stands in for it.
  createMissingBoardFile();
  writeBytes("KESTRIN.DAT", fileBytes("KESTRIN.DAT").substr(0, 5 * 159));
  script("pelko", recordingPelko);
  auto pickEntry20 = [] {
    headlessType("g");
    for (int i = 1; i < 20; ++i) headlessKeys({keyDown});
    headlessKeys({keyEnter});
  };
  pickEntry20();
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_TRUE(boxSays("Entry 20", "Has no number to dial."));
  pickEntry20();
  headlessKeys({keyEsc, keyDown});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("ARGS"), "");
  EXPECT_TRUE(allAttr(12, 55, 12, 69, selectionBar));  // back at the main menu on Get New List, moved on
}

TEST_F(Faults, TenThousandKeysPastedIntoTheRequestField) {
  createMissingBoardFile();
  headlessType("p");
  headlessKeys({keyEnter});
  std::string flood;
  for (int i = 0; i < 10000; ++i) flood += static_cast<char>('a' + i % 26);
  headlessType(flood);
  headlessKeys({keyEnter, keyEsc});  // the attempts window: Esc
  EXPECT_EQ(runKestrin(), -1);
  const std::string request(fileBytes("KESTRIN.DAT").c_str() + 15);
  ASSERT_EQ(request.size(), 98u);
  EXPECT_EQ(request.substr(0, 97), flood.substr(0, 97));
  EXPECT_EQ(request[97], flood.back());  // the last position took every key after it
  EXPECT_EQ(fileBytes("KESTRIN.DAT").size(), 2067u);
}

TEST_F(Faults, ChildThatNeverReadsItsInputDoesNotHangThePipe) {
  EXPECT_EQ(runCommandLine("yes | true"), 0);
  EXPECT_EQ(runCommandLine("yes | head -c 10 > OUT.TXT"), 0);
  EXPECT_EQ(fileBytes("OUT.TXT"), "y\ny\ny\ny\ny\n");
}
// A user command run from inside the retry form or the board editor that removes KESTRIN.DAT:
// the box says so, a fresh file is made, and the entry that was picked keeps its own record,
// so the retry dials its number and the editor saves its name (not the empty default's).
TEST_F(Faults, BoardFileRemovedFromInsideAFormKeepsThePickedEntry) {
  for (const bool editor : {false, true}) {
    TearDown();
    SetUp();
    createMissingBoardFile();
    std::string bytes = fileBytes("KESTRIN.DAT");
    bytes.replace(15, 9, std::string("LAST.ZIP\0", 9));  // entry 1's last request
    writeBytes("KESTRIN.DAT", bytes);
    script("pelko", recordingPelko);
    configure(36, "rm KESTRIN.DAT");
    if (editor) {
      headlessType("cb");  // Configure Stuff, BBS's: entry 1 in the editor
      headlessKeys({keyEnter});
    } else {
      headlessType("r");  // Retry Pelko: entry 1, its last request in the form
      headlessKeys({keyEnter});
    }
    headlessPause(100);
    headlessKeys({keyF2});
    headlessPause(100);
    headlessKeys({keyEsc});  // past the box that says the file was not found
    headlessPause(100);
    headlessKeys({keyEnter, keyEnter});
    if (!editor) {
      headlessPause(100);
      headlessKeys({keyEnter});
      headlessPause(100);
      headlessKeys({keyN});
    }
    EXPECT_EQ(runKestrin(), -1) << editor;
    bytes = fileBytes("KESTRIN.DAT");
    ASSERT_EQ(bytes.size(), 2067u) << editor;
    if (editor) {
      EXPECT_STREQ(bytes.c_str() + 136, "Harbor Lights BBS");
      EXPECT_STREQ(bytes.c_str(), "1-503-555-0142");
    } else {
      EXPECT_EQ(fileBytes("ARGS"), "2\n1-503-555-0142\nLAST.ZIP\n");
    }
  }
}

// KESTRIN.DAT changed by another program while the main menu waits: a picker opened after it
// lists the boards as they are now.
TEST_F(Faults, APickerListsTheBoardsAsAnotherProgramLeftThem) {
  createMissingBoardFile();
  BoardRecord other{};
  std::strcpy(other.name, "Changed Board");
  std::strcpy(other.number, "1-999-555-0100");
  replaceFileOnceShown(directory + "/KESTRIN.DAT", std::string(reinterpret_cast<const char*>(&other), sizeof other), 10, 55,
                       "View File List ");  // while the main menu waits
  headlessPause(100);
  headlessType("g");
  EXPECT_EQ(runKestrin(), -1);
  setHeadlessFrameHook(nullptr);
  EXPECT_TRUE(fileReplaced());
  EXPECT_EQ(screenText(3, 2, 45), " 1.  Changed Board           1-999-555-0100 ");
}
}  // namespace
