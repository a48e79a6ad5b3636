// KESTRIN.DAT and the board list: defaults, display lines, short and broken files, pickers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/screen_state.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/palette.h"

namespace {
using BoardDirectory = ProgramTest;

// Checks the board file and its list windows by writing raw record bytes, calling the board
// functions on a headless screen and comparing file bytes, display lines and screen cells.
// record() builds such bytes from a zeroed BoardRecord and cuts each text at its field's width.
// The file has to be prepared before showMainScreen, and keys queued before the call that reads
// them. When the keys run out HeadlessKeysExhausted is thrown, which some tests use to stop inside
// an open picker or box and look at it.
std::string record(const std::string& name, const std::string& number, const std::string& request = "") {
  BoardRecord r{};
  std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name));
  std::memcpy(r.number, number.data(), std::min(number.size(), sizeof r.number));
  std::memcpy(r.lastRequest, request.data(), std::min(request.size(), sizeof r.lastRequest));
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Ends at the first NUL, so the lengths compared below count shown characters.
std::string line(const DisplayLine& l) { return std::string(l.data()); }

TEST_F(BoardDirectory, FirstStartWritesThirteenDefaultRecords) {
  createMissingBoardFile();
  const std::string bytes = fileBytes("KESTRIN.DAT");
  // 13 records of 159 bytes.
  ASSERT_EQ(bytes.size(), 2067u);
  EXPECT_EQ(bytes.substr(0, 159), record("Harbor Lights BBS", "1-503-555-0142"));
  for (int i = 3; i < 13; ++i) {
    const std::string r = bytes.substr(static_cast<size_t>(i) * 159, 159);
    // The number starts at byte 0 of a record, the last request at 15 and the name at 136.
    EXPECT_STREQ(r.c_str() + 136, "EMPTY");
    EXPECT_STREQ(r.c_str(), "0-000-000-0000");
    EXPECT_EQ(r[15], '\0');  // no last request
  }
  // A later start leaves an existing file alone.
  writeBytes("KESTRIN.DAT", "");
  createMissingBoardFile();
  EXPECT_EQ(fileBytes("KESTRIN.DAT"), "");
}

TEST_F(BoardDirectory, EntriesPastTheEndOfAShortFileAreBlank) {
  showMainScreen();
  // The number starts at offset 29: 5 characters of entry label, then a name column of 24. With 14
  // digits and dashes and a closing space the line is 44 long.
  EXPECT_EQ(line(boardLines[3]), " 4.  EMPTY" + std::string(19, ' ') + "0-000-000-0000 ");
  EXPECT_EQ(line(boardLines[3]).size(), 44u);
  EXPECT_EQ(line(boardLines[12]), " 13. EMPTY" + std::string(19, ' ') + "0-000-000-0000 ");
  EXPECT_EQ(line(boardLines[13]), " 14. " + std::string(38, ' ') + " ");
  EXPECT_EQ(line(boardLines[29]), " 30. " + std::string(38, ' ') + " ");
  EXPECT_EQ(line(retryLines[0]), " 1.  Harbor Lights BBS       NONE" + std::string(43, ' '));
  // The same 29 characters in front, then 47 for the request.
  EXPECT_EQ(line(retryLines[0]).size(), 76u);
  EXPECT_EQ(line(retryLines[29]), " 30. " + std::string(24, ' ') + "NONE" + std::string(43, ' '));
  // Reading such an entry gives a blank record, not the one read before it.
  readBoard(1);
  // Entry 1 was loaded just before, so a record that was not cleared would still show its name and
  // number here.
  EXPECT_EQ(readEntry(20), BoardRead::Blank);
  EXPECT_STREQ(boardRecord.name, "");
  EXPECT_STREQ(boardRecord.number, "");
}

TEST_F(BoardDirectory, RetryLinesShowTheRequestCutOrPaddedTo47) {
  const std::string longRequest(60, 'x');
  writeBytes("KESTRIN.DAT", record("A", "1", longRequest) + record("B", "2", "   ") + record("C", "3", "NEW*.ZIP"));
  showMainScreen();
  EXPECT_EQ(line(retryLines[0]).substr(29), std::string(47, 'x'));
  // A request of blanks is shown as blanks; NONE stands for an empty one.
  EXPECT_EQ(line(retryLines[1]).substr(29), std::string(47, ' '));
  EXPECT_EQ(line(retryLines[2]).substr(29), "NEW*.ZIP" + std::string(39, ' '));
}

TEST_F(BoardDirectory, AnEmptyFileIsNotFilledAndShowsEmptyEntries) {
  writeBytes("KESTRIN.DAT", "");
  createMissingBoardFile();
  showMainScreen();
  EXPECT_EQ(fileBytes("KESTRIN.DAT"), "");
  // Without a record on disk even entry 1 is blank; the EMPTY entries exist only because the
  // default file holds them.
  EXPECT_EQ(line(boardLines[0]), " 1.  " + std::string(38, ' ') + " ");
  EXPECT_EQ(line(retryLines[4]), " 5.  " + std::string(24, ' ') + "NONE" + std::string(43, ' '));
}

TEST_F(BoardDirectory, TheListWindowShowsTwentyEntriesUnderItsTitle) {
  showMainScreen();
  EXPECT_EQ(screenText(1, 1, 47), "╒═══╡ NAME ╞════════════════╡ NUMBER ╞════════╕");
  EXPECT_TRUE(allAttr(1, 1, 1, 47, 0x71));
  EXPECT_EQ(screenText(2, 2, 46), std::string(45, ' '));
  EXPECT_EQ(screenText(3, 2, 45), " 1.  Harbor Lights BBS       1-503-555-0142 ");
  // Entry n stands on row n + 2, so rows 3 to 22 hold entries 1 to 20.
  EXPECT_EQ(screenText(22, 2, 45), line(boardLines[19]));
  EXPECT_TRUE(allAttr(2, 2, 22, 46, 0x1F));
  // NAME stands over the name column, NUMBER over the number column.
  EXPECT_EQ(screenText(1, 7, 10), "NAME");
  // Lines begin at column 2: the name at offset 5 falls on column 7, the number at offset 29 on
  // column 31.
  EXPECT_EQ(screenText(1, 31, 36), "NUMBER");
}

TEST_F(BoardDirectory, WritingPastTheEndExtendsTheFileWithZeros) {
  showMainScreen();
  readBoard(20);  // past the end: a blank entry
  EXPECT_STREQ(boardRecord.name, "");
  std::strcpy(boardRecord.name, "Far Away");
  EXPECT_TRUE(writeBoard());
  const std::string bytes = fileBytes("KESTRIN.DAT");
  ASSERT_EQ(bytes.size(), 20u * 159);
  // Entries 14 to 19, the gap between the 13 default records and the new entry 20.
  EXPECT_EQ(bytes.substr(13 * 159, 6 * 159), std::string(6 * 159, '\0'));
  EXPECT_STREQ(bytes.c_str() + 19 * 159 + 136, "Far Away");
  buildBoardList();
  EXPECT_EQ(line(boardLines[13]), " 14. " + std::string(38, ' ') + " ");
  EXPECT_EQ(line(boardLines[19]).substr(0, 13), " 20. Far Away");
}

TEST_F(BoardDirectory, APartRecordIsABlankEntryAndFieldsWithoutNulsEndAtTheirWidth) {
  // Odd length and no NULs: fields are read to their ends, nothing beyond a record is touched.
  writeBytes("KESTRIN.DAT", std::string(159 + 40, 'Z'));
  showMainScreen();
  EXPECT_EQ(line(boardLines[0]), " 1.  " + std::string(23, 'Z') + " " + std::string(15, 'Z') + " ");
  EXPECT_EQ(line(boardLines[1]), " 2.  " + std::string(38, ' ') + " ");  // its 40 bytes mix no boards
  EXPECT_EQ(fileBytes("KESTRIN.DAT").size(), 199u);
  EXPECT_EQ(readEntry(2), BoardRead::Blank);
  EXPECT_EQ(std::string(boardRecord.number, 15), std::string(15, '\0'));
}

TEST_F(BoardDirectory, AFileThatCannotBeReadIsReportedAndShowsNoBoards) {
  std::filesystem::create_directory(directory + "/KESTRIN.DAT");
  EXPECT_NE(openWindow(0, 0, 24, 79, 3, 0x71, 0x1F), 0);
  EXPECT_THROW(createMissingBoardFile(), HeadlessKeysExhausted);  // the box waits for its key
  EXPECT_EQ(screenText(5, 20, 60), "               KESTRIN.DAT               ");
  EXPECT_EQ(screenText(6, 20, 60), "           Could not be read.            ");
  EXPECT_EQ(screenText(7, 22, 51), "Please check your directories.");
  EXPECT_TRUE(allAttr(5, 35, 5, 45, 0x4F));
  EXPECT_TRUE(allAttr(3, 19, 3, 61, 0x4E));  // the red border
  closeWindow();
  headlessKeys({keyEsc});
  createMissingBoardFile();
  buildBoardList();
  for (const DisplayLine& l : boardLines) EXPECT_EQ(line(l).substr(5), std::string(39, ' '));
  headlessKeys({keyEsc});
  EXPECT_FALSE(readBoard(1));  // an operation on it is reported and ends
  EXPECT_NE(headlessOutput().find('\a'), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(directory + "/KESTRIN.DAT"));
}

TEST_F(BoardDirectory, AFileThatCannotBeWrittenShowsItsBoardsAndReportsEachSave) {
  // Read-only to the user (as root the check runs as another user).
  const std::string mine = record("Mine", "1-111-111-1111") + record("Yours", "2-222-222-2222");
  writeBytes("KESTRIN.DAT", mine);
  // The mode bits alone do not stop root, hence the change of user around the checks.
  chmod((directory + "/KESTRIN.DAT").c_str(), 0444);
  asUserWhoCannotWrite([&] {
    showMainScreen();
    EXPECT_EQ(line(boardLines[0]).substr(0, 9), " 1.  Mine");
    EXPECT_EQ(line(boardLines[1]).substr(0, 10), " 2.  Yours");
    readBoard(1);
    std::strcpy(boardRecord.name, "Changed");
    headlessKeys({keyEsc});
    EXPECT_FALSE(writeBoard());
    EXPECT_NE(headlessOutput().find('\a'), std::string::npos);
    buildBoardList();
    // boardRecord still says "Changed" after the failed save, so this shows that the rebuild reads
    // the file and not the record in memory.
    EXPECT_EQ(line(boardLines[0]).substr(0, 9), " 1.  Mine");  // the list as it is on disk
    EXPECT_EQ(line(boardLines[1]).substr(0, 10), " 2.  Yours");
  });
  EXPECT_EQ(fileBytes("KESTRIN.DAT"), mine);
}

TEST_F(BoardDirectory, LowerCaseHostFileIsTheBoardFile) {
  const std::string mine = record("Lower", "5");
  writeBytes("kestrin.dat", mine);
  showMainScreen();
  EXPECT_EQ(line(boardLines[0]).substr(5, 5), "Lower");
  // The file is used under the name it has, and no second one in capitals appears beside it.
  EXPECT_FALSE(std::filesystem::exists(directory + "/KESTRIN.DAT"));
}

TEST_F(BoardDirectory, ManyRebuildsKeepOneWindowAndOneHandle) {
  showMainScreen();
  const int windows = openWindowCount();
  // A window or descriptor left behind by a rebuild would add up to 50 here. The one descriptor
  // counted below is the board file, which stays open between reads.
  for (int i = 0; i < 50; ++i) buildBoardList();
  EXPECT_EQ(openWindowCount(), windows);
  EXPECT_EQ(openDescriptorsOf(directory + "/KESTRIN.DAT"), 1);
}

TEST_F(BoardDirectory, PickBoardShowsItsTitleAndRestoresTheListAfterEsc) {
  showMainScreen();
  const ScreenCells before = screenCells;
  headlessKeys({keyDown, keyDown});
  EXPECT_THROW(pickBoard(BoardPickKind::FetchFiles), HeadlessKeysExhausted);
  EXPECT_EQ(screenText(1, 1, 47), "╒═══ Pelko Files from Who? [ESC] to Abort ════╕");
  EXPECT_TRUE(allAttr(1, 5, 1, 42, 0x4E));
  EXPECT_TRUE(allAttr(5, 2, 5, 45, selectionBar));  // the bar on entry 3
  closeWindow();  // the pick list's window, left open by the stopped script
  headlessKeys({keyEsc});
  EXPECT_EQ(pickBoard(BoardPickKind::GetList), std::nullopt);  // nothing picked
  EXPECT_EQ(screenCells, before);
}

TEST_F(BoardDirectory, CtrlCInAPickerEndsTheProgram) {
  // The binding startUp makes in a normal run, set by hand for this test.
  bindHotKey(keyCtrlC, exitProgram);
  showMainScreen();
  headlessKeys({keyDown, keyCtrlC});
  EXPECT_THROW(pickBoard(BoardPickKind::GetList), ProgramEnded);
  EXPECT_EQ(openWindowCount(), 0);
  // Exactly the banner: exitProgram adds an error text only when toolkitStatus is not statusOk.
  EXPECT_EQ(headlessOutput(), exitBanner);
}

TEST_F(BoardDirectory, PickBoardReturnsTheEntryNumberFromTheWholeList) {
  showMainScreen();
  // End reaches entry 30 although the file holds 13 records. The second pick starts from entry 1
  // again, so one step down gives 2.
  headlessKeys({keyEnd, keyEnter});
  EXPECT_EQ(pickBoard(BoardPickKind::Configure), 30);
  headlessKeys({keyDown, keyEnter});
  EXPECT_EQ(pickBoard(BoardPickKind::Configure), 2);
}

TEST_F(BoardDirectory, RetryPickerWidensTheListAndNarrowsItBack) {
  writeBytes("KESTRIN.DAT", record("Board", "1-2", "FILES.ZIP"));
  showMainScreen();
  const ScreenCells before = screenCells;
  EXPECT_THROW(pickRetryBoard(), HeadlessKeysExhausted);
  EXPECT_EQ(charAt(1, 78), 0xB8);
  EXPECT_EQ(screenText(1, 26, 53), " Retry Which [ESC] to Abort ");
  EXPECT_EQ(screenText(3, 2, 77), line(retryLines[0]));
  EXPECT_TRUE(allAttr(3, 2, 3, 77, selectionBar));
  closeWindow();
  headlessKeys({keyEsc});
  EXPECT_EQ(pickRetryBoard(), std::nullopt);
  EXPECT_EQ(screenCells, before);
  headlessKeys({keyDown, keyEnter});
  EXPECT_EQ(pickRetryBoard(), 2);
  EXPECT_EQ(screenCells, before);
}
}  // namespace
