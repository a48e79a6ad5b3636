// The file picker on real directories: masks, walking, statuses and restored drives.
#include "toolkit/file_picker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos_paths.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/status.h"
#include "support/headless.h"
#include "support/program_test.h"

namespace {
// Runs the picker against a real directory tree that stands behind drive C: and checks what it
// draws, returns and leaves behind. SetUp builds the tree, pick opens the picker in a fixed frame,
// and row reads the entries back from the screen. Keys are scripted before the call; when they run
// out, HeadlessKeysExhausted is thrown with the window still open, and that is how a test gets to
// look at the list. Such a test calls closeAllWindows before it picks again.
struct FilePicker : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    std::filesystem::create_directories(directory + "/pelko/lists");
    std::filesystem::create_directories(directory + "/pelko/old.zip");
    for (const char* f : {"pelko/a.lst", "pelko/b.txt", "pelko/lists/new.txt", "pelko/old.zip/in.txt", "root.txt"}) {
      writeBytes(f, "x");
    }
  }
  std::string pick(std::string_view mask) {
    return pickFile(7, 9, 16, 67, 0, 0x6E, 0x1F, 0x30, 1, mask, nullptr);
  }
  // The entries shown on a row of the picker's inside (rows 8 to 15).
  std::vector<std::string> row(int r) {
    std::vector<std::string> shown;
    std::string word;
    for (char c : screenText(r, 10, 66) + " ") {
      if (c != ' ') {
        word += c;
      } else if (!word.empty()) {
        shown.push_back(word);
        word.clear();
      }
    }
    return shown;
  }
  std::vector<std::string> firstRow() { return row(8); }
};

TEST_F(FilePicker, ListsTheDirectoryUnderItsMaskAsTitle) {
  EXPECT_THROW(pick("C:\\PELKO\\*.*"), HeadlessKeysExhausted);
  // The frame spans columns 9 to 67, so 57 cells lie between the corners. The 12 characters of the
  // mask leave 45, split into 22 before and 23 after, which puts the title in columns 32 to 43.
  EXPECT_EQ(screenText(7, 9, 67), "┌──────────────────────C:\\PELKO\\*.*───────────────────────┐");
  EXPECT_TRUE(allAttr(7, 32, 7, 43, 0x6E));
  // Entries of at most 8 characters stand in five columns.
  EXPECT_EQ(firstRow(), (std::vector<std::string>{"..\\", ".\\", "A.LST", "B.TXT", "LISTS\\"}));
  EXPECT_EQ(row(9), (std::vector<std::string>{"OLD.ZIP\\"}));
  EXPECT_EQ(screenText(8, 14, 21), "..\\     ");
  EXPECT_TRUE(allAttr(8, 14, 8, 21, 0x30));
  closeAllWindows();
  EXPECT_THROW(pick("c:\\pelko\\*.lst"), HeadlessKeysExhausted);
  EXPECT_NE(screenText(7, 9, 67).find("─C:\\PELKO\\*.LST─"), std::string::npos);
  EXPECT_EQ(firstRow(), (std::vector<std::string>{"..\\", ".\\", "A.LST", "LISTS\\", "OLD.ZIP\\"}));
}

TEST_F(FilePicker, ChoosingAFileReturnsItsFullPath) {
  headlessKeys({keyRight, keyRight, keyEnter});
  EXPECT_EQ(pick("C:\\PELKO\\*.*"), "C:\\PELKO\\A.LST");
  EXPECT_EQ(toolkitStatus, statusOk);
  EXPECT_EQ(openWindowCount(), 0);
  headlessType("r");
  headlessKeys({keyEnter});
  EXPECT_EQ(pick("C:\\*.TXT"), "C:\\ROOT.TXT");
}

TEST_F(FilePicker, WalksDownUpAndIntoADirectoryWithAnExtension) {
  // OLD.ZIP\ is the sixth entry; inside it, "..\" leads back with the same pattern.
  headlessType("o");
  headlessKeys({keyEnter});          // into OLD.ZIP\ (entries: ..\ .\ IN.TXT)
  headlessKeys({keyEnter});          // ..\ back to C:\PELKO\ (
  headlessType("l");
  headlessKeys({keyEnter});          // into LISTS\ .
  headlessKeys({keyEnd, keyEnter});  // NEW.TXT
  EXPECT_EQ(pick("C:\\PELKO\\*.*"), "C:\\PELKO\\LISTS\\NEW.TXT");
  headlessKeys({keyRight, keyEnter});  // .\ reads the same directory again
  headlessKeys({keyEnter});            // ..\ to the root
  EXPECT_THROW(pick("C:\\PELKO\\*.TXT"), HeadlessKeysExhausted);
  EXPECT_NE(screenText(7, 9, 67).find("─C:\\*.TXT─"), std::string::npos);
  EXPECT_EQ(firstRow(), (std::vector<std::string>{"PELKO\\", "ROOT.TXT"}));  // no ..\ at a root
}

TEST_F(FilePicker, MissingDirectoryAndEmptyRootReportTheirStatus) {
  EXPECT_EQ(pick("C:\\NOWHERE\\*.*"), "");
  EXPECT_EQ(toolkitStatus, statusBadPath);
  EXPECT_EQ(pick("Q:\\*.*"), "");
  EXPECT_EQ(toolkitStatus, statusBadPath);
  std::filesystem::create_directory(directory + "/empty");
  setenv("KESTRIN_DRIVES", (std::string("A=") + directory + "/empty").c_str(), 1);
  resetDriveTable();
  // A root has no "..\" or ".\" entry, so an empty one leaves nothing to list, and the status
  // differs from that of a bad path.
  EXPECT_EQ(pick("A:\\*.*"), "");
  EXPECT_EQ(toolkitStatus, statusNoFiles);
  EXPECT_EQ(currentDrive(), 'C');
  unsetenv("KESTRIN_DRIVES");
}

TEST_F(FilePicker, SubdirectoryWithoutMatchesShowsItsDirectoriesAlone) {
  EXPECT_THROW(pick("C:\\PELKO\\*.ZZZ"), HeadlessKeysExhausted);
  EXPECT_EQ(firstRow(), (std::vector<std::string>{"..\\", ".\\", "LISTS\\", "OLD.ZIP\\"}));
}

TEST_F(FilePicker, DriveAndDirectoryAreTheSameAfterACall) {
  setenv("KESTRIN_DRIVES", (std::string("A=") + directory + "/pelko").c_str(), 1);
  resetDriveTable();
  // Both drives get a current directory other than their root, so a picker that moved either one
  // without putting it back would fail the checks below.
  ASSERT_TRUE(changeDirectory("A:\\LISTS"));
  ASSERT_TRUE(changeDirectory("C:\\PELKO"));
  headlessKeys({keyEsc});
  EXPECT_EQ(pick("A:\\*.*"), "");
  EXPECT_EQ(toolkitStatus, statusEscape);
  EXPECT_EQ(currentDrive(), 'C');
  EXPECT_EQ(currentDirectory('A'), "A:\\LISTS");
  EXPECT_EQ(currentDirectory('C'), "C:\\PELKO");
  headlessKeys({keyRight, keyRight, keyEnter});
  EXPECT_EQ(pick("*.LST"), "C:\\PELKO\\A.LST");  // a relative mask lists the current directory
  unsetenv("KESTRIN_DRIVES");
}

TEST_F(FilePicker, EntriesSortAsBytesAndStopAtFiveHundred) {
  std::filesystem::create_directories(directory + "/sort/ABC");
  for (const char* f : {"sort/ABC.TXT", "sort/ABCD", "sort/ABC_X", "sort/1ST.TXT"}) writeBytes(f, "x");
  EXPECT_THROW(pick("C:\\SORT\\*.*"), HeadlessKeysExhausted);
  std::vector<std::string> shown = firstRow();
  for (const std::string& e : row(9)) shown.push_back(e);
  // After the common "ABC" the next bytes decide: '.' is 0x2E, 'D' 0x44, '\' 0x5C and '_' 0x5F.
  // The backslash that marks a directory therefore takes part in the sort.
  EXPECT_EQ(shown, (std::vector<std::string>{"..\\", ".\\", "1ST.TXT", "ABC.TXT", "ABCD", "ABC\\", "ABC_X"}));
  closeAllWindows();
  std::filesystem::create_directory(directory + "/many");
  for (int i = 0; i < 520; ++i) writeBytes("many/F" + std::to_string(1000 + i) + ".TXT", "");
  // 500 entries, ..\ and .\ among them: End and Left go to the 499th, counted from 1.
  headlessKeys({keyEnd, keyEnter});
  const std::string last = pick("C:\\MANY\\*.*");
  // Which files are among the 500 depends on the order in which the host lists the directory, so
  // the test checks the length of the name and not the name itself.
  ASSERT_EQ(last.size(), std::string("C:\\MANY\\F1000.TXT").size());
  headlessKeys({keyRight, keyRight});
  // 2 + 497 = 499 Rights from the first entry must end on the entry that End reached.
  for (int i = 0; i < 497; ++i) headlessKeys({keyRight});
  headlessKeys({keyEnter});
  EXPECT_EQ(pick("C:\\MANY\\*.*"), last);
}

TEST_F(FilePicker, PathsLongerThanEightyCharactersAreNotEntered) {
  std::string deep = directory;
  std::string dos = "C:";
  for (int i = 0; i < 9; ++i) {
    deep += "/DIRECTRY";
    // Nine levels of nine characters after "C:" give a start path of 2 + 81 = 83 characters.
    dos += "\\DIRECTRY";
  }
  std::filesystem::create_directories(deep + "/LAST");
  headlessType("l");
  headlessKeys({keyEnter});  // LAST\ would make the path longer than 80
  EXPECT_THROW(pick(dos + "\\*.*"), HeadlessKeysExhausted);
  EXPECT_EQ(firstRow(), (std::vector<std::string>{"..\\", ".\\", "LAST\\"}));
}
}  // namespace
