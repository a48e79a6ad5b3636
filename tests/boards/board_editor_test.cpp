// The board entry editor, reached through Configure Stuff and BBS's.
#include <gtest/gtest.h>

#include "boards/board_file.h"
#include "platform/terminal/key_codes.h"
#include "shell/main_menu.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/palette.h"

namespace {
struct BoardEditor : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
  }
  std::string recordBytes(int entry) { return fileBytes("KESTRIN.DAT").substr(static_cast<size_t>(entry - 1) * 159, 159); }
  // Opens the editor on an entry: Configure Stuff, BBS's, the entry picked with Down.
  void openEntry(int entry) {
    headlessType("cb");
    for (int i = 1; i < entry; ++i) headlessKeys({keyDown});
    headlessKeys({keyEnter});
  }
};

TEST_F(BoardEditor, TypedLettersGetMixedCaseAndTheRecordKeepsItsRequest) {
  createMissingBoardFile();
  std::string bytes = fileBytes("KESTRIN.DAT");
  bytes.replace(15, 9, std::string("LAST.ZIP\0", 9));
  writeBytes("KESTRIN.DAT", bytes);
  openEntry(1);
  headlessKeys({keyCtrlU});
  headlessType("new board");
  headlessKeys({keyTab, keyCtrlU});
  headlessType("(555) x12-34");  // the x is refused by the telephone mask
  headlessKeys({keyEnter, keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  const std::string r = recordBytes(1);
  EXPECT_EQ(r.substr(0, 15), std::string("(555) 12-34\0", 12) + "  " + '\0');
  EXPECT_EQ(r.substr(15, 9), std::string("LAST.ZIP\0", 9));
  EXPECT_EQ(r.substr(136, 23), std::string("New Board\0", 10) + std::string(12, ' ') + '\0');
  EXPECT_EQ(screenText(3, 7, 15), "New Board");
  EXPECT_EQ(lastChoice, 'C');
}

TEST_F(BoardEditor, TheFormShowsTheEntryAndAStoredNameUnchanged) {
  createMissingBoardFile();
  std::string bytes = fileBytes("KESTRIN.DAT");
  bytes.replace(136, 11, std::string("lower case\0", 11));
  writeBytes("KESTRIN.DAT", bytes);
  openEntry(1);
  EXPECT_EQ(runKestrin(), -1);  // waiting in the form
  EXPECT_EQ(screenText(8, 14, 66), "╒═══════════════════[ F1 = HELP ]═══════════════════╕");
  EXPECT_EQ(screenText(9, 31, 49), "Update BBS Listing.");
  EXPECT_EQ(attrAt(9, 31), 0x1E);
  EXPECT_EQ(screenText(11, 18, 23), "Name >");
  EXPECT_EQ(screenText(11, 40, 61), "lower case            ");
  EXPECT_TRUE(allAttr(11, 40, 11, 61, formFieldEditing));
  EXPECT_EQ(screenText(13, 40, 53), "1-503-555-0142");
  EXPECT_TRUE(allAttr(13, 40, 13, 53, formField));
}

TEST_F(BoardEditor, EscInTheFormWritesNothingAndThePickerComesBack) {
  createMissingBoardFile();
  const std::string before = fileBytes("KESTRIN.DAT");
  openEntry(3);
  headlessType("zzz");
  headlessKeys({keyEsc});
  EXPECT_EQ(runKestrin(), -1);  // in the picker again
  EXPECT_EQ(fileBytes("KESTRIN.DAT"), before);
  EXPECT_EQ(screenText(1, 8, 40), " Configure which? [ESC] to Abort ");
  EXPECT_TRUE(allAttr(3, 2, 3, 45, selectionBar));  // the bar on entry 1
}

TEST_F(BoardEditor, NameClearedToBlanksIsStoredEmpty) {
  createMissingBoardFile();
  openEntry(2);
  headlessKeys({keyCtrlU, keyCtrlEnter, keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(recordBytes(2)[136], '\0');
  EXPECT_EQ(screenText(4, 7, 30), std::string(24, ' '));
}

TEST_F(BoardEditor, SavingAnEntryPastTheEndExtendsTheFile) {
  createMissingBoardFile();
  openEntry(15);
  headlessKeys({keyCtrlU});
  headlessType("far");
  headlessKeys({keyCtrlEnter, keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  ASSERT_EQ(fileBytes("KESTRIN.DAT").size(), 15u * 159);
  EXPECT_STREQ(recordBytes(15).c_str() + 136, "Far");
  EXPECT_STREQ(recordBytes(15).c_str(), "");  // a blank entry: no other board's number
  EXPECT_EQ(recordBytes(14), std::string(159, '\0'));
}
// A save after KESTRIN.DAT was replaced goes into the file that is there now, not into the one
// that was unlinked, where it would be lost without a word.
TEST_F(BoardEditor, ASaveAfterAnotherProgramReplacedTheBoardFileGoesIntoTheNewOne) {
  createMissingBoardFile();
  std::string other = fileBytes("KESTRIN.DAT");
  other.replace(136 + 159, 5, std::string("Other", 5));  // entry 2 of the new file differs
  replaceFileOnceShown(directory + "/KESTRIN.DAT", other, 9, 31, "Update BBS Listing.");  // while the form shows
  openEntry(1);
  headlessKeys({keyCtrlU});
  headlessType("saved here");
  headlessKeys({keyEnter, keyEnter, keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  setHeadlessFrameHook(nullptr);
  EXPECT_TRUE(fileReplaced());  // the other program did replace it
  EXPECT_EQ(recordBytes(1).substr(136, 10), "Saved Here");
  EXPECT_EQ(recordBytes(2).substr(136, 5), "Other");  // the rest is the new file's
}
}  // namespace
