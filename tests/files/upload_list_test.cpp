// Tag U/L: tagging files into the upload list, viewing it and deleting it.
#include "files/upload_list.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "boards/board_file.h"
#include "platform/terminal/key_codes.h"
#include "shell/main_menu.h"
#include "support/headless.h"
#include "support/program_test.h"

namespace {
struct UploadList : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
    std::filesystem::create_directories(directory + "/pelko/uploads");
    writeBytes("pelko/uploads/newprog.zip", "x");
    writeBytes("pelko/uploads/other.txt", "x");
    writeBytes("root.zip", "x");
    writeBytes("List", "#!/bin/sh\necho \"$*\" >> VIEWS.TXT\n");
    chmod((directory + "/List").c_str(), 0755);
  }
  void setListDirectory(const std::string& text) {
    std::string cfg = fileBytes("KESTRIN.CFG");
    cfg.replace(111, text.size() + 1, text + '\0');
    writeBytes("KESTRIN.CFG", cfg);
  }
  // Tag U/L, Tag Files, a mask, then keys in the picker.
  void tagFrom(const std::string& mask) {
    headlessType("tt");
    headlessKeys({keyCtrlU});
    headlessType(mask);
    headlessKeys({keyEnter});
  }
};

TEST_F(UploadList, TaggingAppendsPathsWithCrLfAndListsTheDirectoryAgain) {
  tagFrom("C:\\PELKO\\UPLOADS\\*.ZIP");
  headlessType("n");
  headlessKeys({keyEnter});  // NEWPROG.ZIP
  headlessType("n");
  headlessKeys({keyEnter});  // again: the picker came back on the directory with *.*
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("pelko/UP.LST"), "C:\\PELKO\\UPLOADS\\NEWPROG.ZIP\r\nC:\\PELKO\\UPLOADS\\NEWPROG.ZIP\r\n");
  EXPECT_NE(screenText(7, 9, 67).find("C:\\PELKO\\UPLOADS\\*.*"), std::string::npos);
  EXPECT_NE(screenText(8, 10, 66).find("OTHER.TXT"), std::string::npos);
  EXPECT_EQ(lastChoice, 'T');
}

TEST_F(UploadList, RootFileAndAListDirectoryWithoutItsBackslash) {
  setListDirectory("C:\\PELKO");
  tagFrom("C:\\*.ZIP");
  headlessType("r");
  headlessKeys({keyEnter});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("PELKOUP.LST"), "C:\\ROOT.ZIP\r\n");
  EXPECT_NE(screenText(7, 9, 67).find("─C:\\*.*─"), std::string::npos);
}

TEST_F(UploadList, AListThatCannotBeOpenedIsReportedAndNothingIsWritten) {
  setListDirectory("C:\\NOWHERE\\");
  tagFrom("C:\\*.ZIP");
  headlessType("r");
  headlessKeys({keyEnter});
  EXPECT_EQ(runKestrin(), -1);  // waiting in the box
  EXPECT_EQ(screenText(5, 37, 42), "Up.Lst");
  EXPECT_NE(screenText(6, 20, 60).find("Could not be written."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(directory + "/NOWHERE"));
  TearDown();
  SetUp();
  setListDirectory("C:\\NOWHERE\\");
  tagFrom("C:\\*.ZIP");
  headlessType("r");
  headlessKeys({keyEnter, 0x2D78});  // a key closes the box: the picker comes back
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_NE(screenText(7, 9, 67).find("─C:\\*.*─"), std::string::npos);
}

TEST_F(UploadList, ViewAndDeleteWorkOnTheListThatTaggingWrites) {
  // The default list directory C:\PELKO\ holds the list (host pelko/UP.LST): View Tags shows
  // that file and Delete Tags deletes it.
  tagFrom("C:\\PELKO\\UPLOADS\\*.ZIP");
  headlessKeys({keyEnd, keyEnter, keyEsc});
  headlessType("tv");
  headlessPause(100);
  headlessType("td");
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("VIEWS.TXT"), directory + "/pelko/UP.LST\n");
  EXPECT_FALSE(std::filesystem::exists(directory + "/pelko/UP.LST"));
  EXPECT_EQ(headlessOutput().find('\a'), std::string::npos);  // no box
  // A list written by hand in lower case is the same list.
  TearDown();
  SetUp();
  writeBytes("pelko/up.lst", "C:\\X\r\n");
  headlessType("td");
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_FALSE(std::filesystem::exists(directory + "/pelko/up.lst"));
  // No list: View Tags says so.
  TearDown();
  SetUp();
  writeBytes("UP.LST", "C:\\X\r\n");  // one in the current directory is not the list
  headlessType("tv");
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(5, 37, 42), "Up.Lst");
  EXPECT_NE(screenText(6, 20, 60).find("Was not found."), std::string::npos);
  EXPECT_EQ(fileBytes("VIEWS.TXT"), "");
}

TEST_F(UploadList, ATagOnAFullDiskIsWrittenWholeOrNotAtAll) {
  // A first tag that the disk refuses leaves no list; one cut short leaves the list as it was.
  for (const std::string& before : {std::string(), std::string(40, 'x')}) {
    TearDown();
    SetUp();
    if (!before.empty()) writeBytes("pelko/UP.LST", before);
    createMissingBoardFile();
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small{20, saved.rlim_max};  // room for 20 bytes of the 30-byte line
    tagFrom("C:\\PELKO\\UPLOADS\\*.ZIP");
    headlessType("n");
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    headlessKeys({keyEnter});
    const int result = runKestrin();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, -1);  // waiting in the box
    EXPECT_EQ(screenText(5, 37, 42), "Up.Lst");
    EXPECT_NE(screenText(6, 20, 60).find("Could not be written."), std::string::npos);
    EXPECT_EQ(std::filesystem::exists(directory + "/pelko/UP.LST"), !before.empty());
    EXPECT_EQ(fileBytes("pelko/UP.LST"), before);
  }
}

TEST_F(UploadList, SubMenuShowsItsItemsAndDescriptions) {
  headlessType("t");
  headlessKeys({keyLeft});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(10, 20, 60), " Tag Files  View Tags  Delete Tags       ");
  EXPECT_EQ(screenText(11, 25, 47), "Delete Upload File List");
  EXPECT_TRUE(allAttr(11, 25, 11, 47, 0x4E));
}
}  // namespace
