// Faults around the program: disks that refuse writes, files replaced by directories or changed
// behind its back, a flood of keys, children that never read. Nothing stored may be lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "platform/headless.h"
#include "platform/key_codes.h"
#include "platform/programs.h"
#include "runs/command_runner.h"
#include "platform/window.h"
#include "shell/main_menu.h"
#include "support/program_test.h"

namespace {
struct Faults : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
  }
};

TEST_F(Faults, ConfigurationFileReplacedByADirectoryStillLetsTheProgramRun) {
  std::filesystem::remove(directory + "/KESTRIN.CFG");
  std::filesystem::create_directory(directory + "/KESTRIN.CFG");
  headlessKeys({keyEnter, keyEnter, keyEnter, keyEnter, keyEnter, keyEnter, keyEnter, keyEnter});  // the form, saved
  headlessKeys({keyDown});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_TRUE(std::filesystem::is_directory(directory + "/KESTRIN.CFG"));
  EXPECT_EQ(screenText(0, 15, 26), "F2> Empty   ");  // the values typed are used for the run
  EXPECT_TRUE(allAttr(11, 55, 11, 69, 0x30));       // and the menu works
}

TEST_F(Faults, AFullDiskLeavesTheBoardFileAsItWas) {
  // The disk takes no more than a limit: a save past the end is refused whole (entry 20) or
  // cut short after 50 bytes (entry 14); either way the file keeps no part of the record.
  for (int entry : {20, 14}) {
    TearDown();
    SetUp();
    createMissingBoardFile();
    const std::string before = fileBytes("KESTRIN.DAT");
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small{2067 + 50, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    headlessType("cb");
    for (int i = 1; i < entry; ++i) headlessKeys({keyDown});
    headlessKeys({keyEnter, keyCtrlU});
    headlessType("far away");
    headlessKeys({keyCtrlEnter, keyEsc, keyDown});
    const int result = runKestrin();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(fileBytes("KESTRIN.DAT"), before) << entry;
    EXPECT_TRUE(allAttr(16, 55, 16, 69, 0x30));  // back on Configure Stuff, and Down moved the bar
  }
}

TEST_F(Faults, BoardFileEmptiedByAnotherProgramWhileKestrinRuns) {
  showMainScreen();
  runCommand("cp /dev/null KESTRIN.DAT", false);
  readBoard(1);  // finds no bytes: the working record stays as it was
  EXPECT_STREQ(boardRecord.name, "EMPTY");
  writeBoard();
  EXPECT_EQ(fileBytes("KESTRIN.DAT").size(), 159u);
  buildBoardList();
  EXPECT_EQ(openWindowCount(), 2);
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
}  // namespace
