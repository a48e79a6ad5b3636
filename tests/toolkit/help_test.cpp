// The help window on small help files: pages, markers, cross-references and messages.
#include "toolkit/help.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/terminal/key_codes.h"
#include "platform/windows/menu.h"
#include "platform/windows/screen_state.h"
#include "platform/windows/status.h"
#include "platform/windows/window.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/form.h"

namespace {
// Shows help from a small file built in memory and checks the window cell by cell. helpFileBytes
// turns a list of topics into the bytes of a help file, and the fixture writes that file and
// registers it with defineHelp. A test then sets currentHelpCategory, scripts its keys and calls
// showHelp. When the keys run out, the call throws with the window still open, so its page, marker
// and reference colours can be read; after Esc it returns normally. The last tests reach help
// through a form and a menu instead.
struct Topic {
  int number;
  std::string name;
  std::string text;  // lines ended by line feeds, with *P and *E lines
};

// Lays out the header, one 36-byte index record for each topic, a closing record and then the
// texts. A record holds the number at byte 0, the name from byte 2 and the file offset of the text
// at byte 32. With the 8-byte default header and two topics the texts start at 8 + 3 * 36 = 116;
// if the first is 15 bytes long, the second has offset 131.
std::string helpFileBytes(const std::vector<Topic>& topics, const std::string& header = "*I test\n") {
  std::string index, texts;
  // One record more than there are topics, for the closing one.
  const size_t start = header.size() + (topics.size() + 1) * 36;
  for (const Topic& t : topics) {
    char record[36] = {};
    const int16_t number = static_cast<int16_t>(t.number);
    const int32_t offset = static_cast<int32_t>(start + texts.size());
    std::memcpy(record, &number, 2);
    // At most 29 bytes are copied, so byte 31 stays zero and ends even the longest name.
    std::memcpy(record + 2, t.name.c_str(), std::min<size_t>(t.name.size(), 29));
    std::memcpy(record + 32, &offset, 4);
    index.append(record, 36);
    texts += t.text;
  }
  char end[36] = {};
  const int32_t minusOne = -1;
  // Offset -1 marks the end of the index.
  std::memcpy(end + 32, &minusOne, 4);
  index.append(end, 36);
  return header + index + texts;
}

struct Help : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    // In the order given: 0x4E is the border and its marker, 0x40 the text, 0x4F a reference and
    // 0x1F the reference under the bar.
    defineHelp("kestrin.hlp", keyF1, 0x4E, 0x40, 0x4F, 0x1F, addShadow);
    writeBytes("KESTRIN.HLP", helpFileBytes({
        {1, "One", "First topic\n*E\n"},
        {3, "Three", "Page one\n*P\nPage two\n*p\nPage three\n*E\n"},
        {4, "Empty", "*E\nnot shown\n"},
        {5, "Carets", "a^^b\n*E\n"},
        {6, "Refs", "123456789^Onex^12345^Three^.\n*E\n"},
        {7, "Seven", "Seventh\n"},
        {8, "Lost", "first page\n*P\nsee ^Nowhere^ now\n*E\n"},
        {9, "Chooser", "go to ^one^ or ^three^\n*E\n"},
        {11, "Rows", "^a long reference of 30 chars.^\n"
                     "^ab^          ^cdefgh^\n"
                     "              ^y^\n*E\n"},
        {12, "Long", std::string(79, 'x') + "\n^One^\n*E\n"},
        {10, "Full", [] {
           std::string t;
           for (int i = 1; i <= 17; ++i) t += "line " + std::to_string(i) + (i == 17 ? " ^One^\n" : "\n");
           return t + "*E\n";
         }()},
    }));
  }
  std::string marker() { return screenText(21, 60, 68); }
  // The inside is 62 columns wide, 9 to 70, and its first row is screen row 4.
  std::string insideRow(int r) { return screenText(4 + r, 9, 70); }
};

TEST_F(Help, OnePageShowsThePlainBorderAsMarker) {
  currentHelpCategory = 1;
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  std::string line;
  for (int i = 0; i < 27; ++i) line += "─";
  EXPECT_EQ(screenText(3, 8, 71), "┌" + line + "[ Help ]" + line + "┐");
  EXPECT_EQ(insideRow(0).substr(0, 11), "First topic");
  EXPECT_TRUE(allAttr(4, 9, 4, 19, 0x40));
  EXPECT_EQ(marker(), "─────────");
  EXPECT_TRUE(allAttr(21, 60, 21, 68, 0x4E));
}

TEST_F(Help, ThreePagesShowTheirMarkersAndPageKeysStopAtTheEnds) {
  currentHelpCategory = 3;
  headlessKeys({keyPgUp});  // on the first page: nothing
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 8), "Page one");
  EXPECT_EQ(marker(), "─────PgDn");
  closeAllWindows();
  headlessKeys({keyPgDn});
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 8), "Page two");
  // The row below the text is blank: the *p line that ends the page is not shown.
  EXPECT_EQ(insideRow(1), std::string(62, ' '));
  EXPECT_EQ(marker(), "PgUp/PgDn");
  closeAllWindows();
  // One PgDn more than there are pages to go to, which must leave page three in place.
  headlessKeys({keyPgDn, keyPgDn, keyPgDn});
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 10), "Page three");
  EXPECT_EQ(marker(), "─────PgUp");
  closeAllWindows();
  headlessKeys({keyPgDn, keyPgDn, keyPgUp});
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 8), "Page two");
}

TEST_F(Help, EscClosesAndPutsEverythingBack) {
  showMainScreen();
  const ScreenCells before = screenCells;
  currentHelpCategory = 3;
  int f2 = 0;
  bindHotKey(keyF2, [&] { ++f2; });
  headlessKeys({keyF2, keyF1, keyEsc});  // F1 and F2 do nothing while help is up
  showHelp();
  // The whole screen is compared, so the shadow and the cells under the window must be restored
  // too.
  EXPECT_EQ(screenCells, before);
  EXPECT_EQ(f2, 0);
  EXPECT_EQ(currentHelpCategory, 3);
  EXPECT_TRUE(hotKeyBound(keyF2));
  EXPECT_TRUE(hotKeyBound(keyF1));
  EXPECT_EQ(openWindowCount(), 2);
}

TEST_F(Help, AFullPageOfSeventeenLinesStaysWholeWithItsReferenceInPlace) {
  currentHelpCategory = 10;
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 7), "line 1 ");
  EXPECT_EQ(insideRow(16).substr(0, 11), "line 17 One");
  EXPECT_TRUE(allAttr(20, 17, 20, 19, 0x1F));
}

TEST_F(Help, CategoryThatStartsWithEndShowsAnEmptyPage) {
  currentHelpCategory = 4;
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0), std::string(62, ' '));
  EXPECT_EQ(marker(), "─────────");
}

TEST_F(Help, TwoCaretsShowOneAndMakeNoReference) {
  currentHelpCategory = 5;
  headlessKeys({keyEnter});  // no menu: Enter is just a key
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 4), "a^b ");
  EXPECT_TRUE(allAttr(4, 9, 4, 11, 0x40));
}

TEST_F(Help, ReferencesStandAtTheirColumnsInTheSelectColours) {
  currentHelpCategory = 6;
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 25), "123456789Onex12345Three. ");
  EXPECT_TRUE(allAttr(4, 18, 4, 21, 0x1F));  // the bar on the first, at column 9
  EXPECT_TRUE(allAttr(4, 27, 4, 31, 0x4F));  // the second at column 18
  EXPECT_TRUE(allAttr(4, 9, 4, 17, 0x40));
}

// A stored line is read in pieces of 79 bytes: 79 characters and their line feed are two lines
// (the second empty), so a reference on the line after them is placed on the third.
TEST_F(Help, ALineLongerThanAStoredLineCountsAsTwoForTheReferencesBelowIt) {
  currentHelpCategory = 12;
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  // 79 characters wrap as 62 + 17 and so fill two rows, which agrees with the two lines counted
  // for them. The bar and the word of the reference therefore meet on the third row.
  EXPECT_EQ(insideRow(0), std::string(62, 'x'));
  EXPECT_EQ(insideRow(1), std::string(17, 'x') + std::string(45, ' '));  // wrapped onto the next row
  EXPECT_EQ(insideRow(2).substr(0, 4), "One ");
  EXPECT_TRUE(allAttr(6, 9, 6, 11, 0x1F));  // the bar on its word
  EXPECT_TRUE(allAttr(5, 9, 5, 11, 0x40));
}

TEST_F(Help, OnAMonochromeDisplayTheBarIsTheReversedMappedSelectColour) {
  setMonochromeDisplay(true);
  defineHelp("kestrin.hlp", keyF1, 0x4E, 0x40, 0x4F, 0x1F, addShadow);
  currentHelpCategory = 6;
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  // Switched back before the checks, which just read cells that are already drawn; a failing check
  // thus leaves the display setting restored.
  setMonochromeDisplay(false);
  EXPECT_TRUE(allAttr(4, 18, 4, 21, 0x78));  // reverseAttr of 0x0F, the mapped 0x4F
  EXPECT_TRUE(allAttr(4, 27, 4, 31, 0x0F));
  EXPECT_TRUE(allAttr(4, 9, 4, 17, 0x07));
}

TEST_F(Help, UpAndDownGoToTheReferenceNearestInColumn) {
  // From the long reference at column 0, Down goes to "ab" at column 0, not to "cdefgh", whose
  // middle is nearer the long one's middle; from "y" at column 14, Up goes to "cdefgh" (12 to 17).
  currentHelpCategory = 11;
  headlessKeys({keyDown});
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_TRUE(allAttr(5, 9, 5, 10, 0x1F));
  EXPECT_TRUE(allAttr(5, 21, 5, 26, 0x4F));
  closeWindow();
  // End puts the bar on "y", the last reference, so that Up starts from column 14.
  headlessKeys({keyEnd, keyUp});
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_TRUE(allAttr(5, 21, 5, 26, 0x1F));
}

TEST_F(Help, ChoosingAReferenceShowsItsCategoryAndEscClosesAtOnce) {
  currentHelpCategory = 9;
  headlessKeys({keyRight, keyEnter});  // "three", found without case
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 8), "Page one");
  EXPECT_EQ(marker(), "─────PgDn");
  closeAllWindows();
  // Enter follows "one" to its page. The single Esc then closes help altogether instead of going
  // back to the page with the references, and the category current before the call is unchanged.
  headlessKeys({keyEnter, keyEsc});
  showHelp();
  EXPECT_EQ(openWindowCount(), 0);
  EXPECT_EQ(currentHelpCategory, 9);
}

TEST_F(Help, LettersMoveTheBarWithoutChoosing) {
  currentHelpCategory = 9;
  headlessType("t");
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 22), "go to one or three    ");
  EXPECT_TRUE(allAttr(4, 22, 4, 26, 0x1F));
}

TEST_F(Help, MissingReferenceSaysSoThenShowsTheFirstPageAgain) {
  currentHelpCategory = 8;
  headlessKeys({keyPgDn, keyEnter});
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);  // waiting for the key after the message
  EXPECT_EQ(insideRow(1).substr(0, 34), "Help category not found:  Nowhere ");
  EXPECT_EQ(insideRow(2).substr(0, 24), "Press a key to continue.");
  closeAllWindows();
  headlessKeys({keyPgDn, keyEnter});
  // The pause holds the next key back until the message is up; a key that was already waiting
  // would be dropped.
  headlessPause(100);
  headlessKeys({0x2D78});
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  // The reference stood on page two, but the topic starts again from its first page.
  EXPECT_EQ(insideRow(0).substr(0, 10), "first page");
  EXPECT_EQ(marker(), "─────PgDn");
}

TEST_F(Help, MessagesForNoCategoryNoFileNoEntryAndNoHeader) {
  struct Case {
    std::string file;  // empty: no file at all
    int category;
    std::string first, second;
  };
  // Kept in memory because the loop removes and rewrites the file for each case.
  const std::string good = fileBytes("KESTRIN.HLP");
  const Case cases[] = {
      {good, 0, "No help category defined.", "Press a key to continue."},
      {"", 1, "Help file not found:  KESTRIN.HLP", "Press a key to continue."},
      {good, 33, "Help category not found:  33", "Press a key to continue."},
      {helpFileBytes({{1, "One", "x\n"}}, "Index\n"), 1, "Help category not found:  1", "Press a key to continue."},
  };
  for (const Case& c : cases) {
    // The file is replaced without another defineHelp, so showHelp has to read it anew on each
    // call. The case with an empty string leaves no file behind.
    std::remove((directory + "/KESTRIN.HLP").c_str());
    if (!c.file.empty()) writeBytes("KESTRIN.HLP", c.file);
    currentHelpCategory = c.category;
    EXPECT_THROW(showHelp(), HeadlessKeysExhausted) << c.first;
    EXPECT_EQ(insideRow(0).substr(0, c.first.size()), c.first);
    EXPECT_EQ(insideRow(1).substr(0, c.second.size()), c.second);
    closeAllWindows();
    headlessPause(100);  // keys typed before the message are dropped
    headlessKeys({0x2D78});
    showHelp();  // one key closes it
    EXPECT_EQ(openWindowCount(), 0);
  }
}

TEST_F(Help, TheStackGivesTheCategoryWhenNoneIsCurrent) {
  pushHelpCategory(0);
  pushHelpCategory(7);
  pushHelpCategory(0);  // the stack holds 0, 7, 0 and 0 is current
  EXPECT_EQ(currentHelpCategory, 0);
  EXPECT_THROW(showHelp(), HeadlessKeysExhausted);
  // With 0 current, the category comes from the nearest entry of the stack that is not 0, here 7.
  // The message for no category appears when there is no such entry.
  EXPECT_EQ(insideRow(0).substr(0, 7), "Seventh");
}

TEST_F(Help, StackOverflowAndUnderflowChangeNothing) {
  for (int i = 0; i < 20; ++i) pushHelpCategory(i + 1);
  EXPECT_EQ(toolkitStatus, statusOk);
  pushHelpCategory(99);
  EXPECT_EQ(toolkitStatus, statusHelpOverflow);
  // The refused push has not made 99 current.
  EXPECT_EQ(currentHelpCategory, 20);
  for (int i = 0; i < 20; ++i) popHelpCategory();
  // Twenty pops undo the twenty pushes that were accepted and end at the starting value, so the
  // next pop finds the stack empty.
  EXPECT_EQ(currentHelpCategory, 0);
  popHelpCategory();
  EXPECT_EQ(toolkitStatus, statusHelpUnderflow);
  resetHelpContext();  // help not registered
  setHelpCategory(3);
  EXPECT_EQ(toolkitStatus, statusNoHelp);
}

TEST_F(Help, F1InAFormShowsTheFieldsCategoryAndEditingGoesOn) {
  EXPECT_NE(openWindow(5, 5, 10, 60, 3, 0x6E, 0x1F), 0);
  beginForm(0x30, 0x4F);
  char first[6] = "", second[6] = "";
  defineField(0, 0, first, "?????", NoConversion, BlankField, nullptr, 1);
  defineField(1, 0, second, "?????", NoConversion, BlankField, nullptr, 7);
  headlessType("ab");
  headlessKeys({keyTab, keyF1, keyEsc});  // help on the second field, then on with the form
  headlessType("cd");
  headlessKeys({keyF1, keyEsc, keyEnter});
  readForm();
  EXPECT_STREQ(first, "ab   ");
  EXPECT_STREQ(second, "cd   ");
  EXPECT_EQ(openWindowCount(), 1);
}

TEST_F(Help, F1AtAMenuShowsTheItemUnderTheBar) {
  beginMenu(8, 50, 12, 74, 3, 0x6E, 0x4F, addShadow);
  addMenuItem(1, 4, "First", 'F', 'F', nullptr, 1);
  addMenuItem(2, 4, "Seventh", 'S', 'S', nullptr, 7);
  endMenu('F', menuVertical, 0x4F, 0x4E, 0x30);
  headlessKeys({keyDown, keyF1});
  // The keys run out while help is open on top of the menu, so the inside rows read here belong to
  // the help window. Down has moved the bar to the second item, whose category is 7.
  EXPECT_THROW(runMenu(), HeadlessKeysExhausted);
  EXPECT_EQ(insideRow(0).substr(0, 7), "Seventh");
}
}  // namespace
