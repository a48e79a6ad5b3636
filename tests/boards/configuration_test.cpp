// KESTRIN.CFG: defaults and the first-start form, the form's fields, saving, and bad files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "boards/config_file.h"
#include "boards/status_line_text.h"
#include "platform/terminal/clock.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/window.h"
#include "shell/main_menu.h"
#include "shell/status_lines.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/palette.h"

namespace {
using Configuration = ProgramTest;

TEST_F(Configuration, FirstStartWritesTheDefaultsAndOpensTheFormAtOnce) {
  EXPECT_EQ(runKestrin(), -1);  // waiting in the form
  EXPECT_EQ(fileBytes("KESTRIN.CFG"), defaultConfigBytes());
  EXPECT_EQ(screenText(7, 8, 69), "╒════════════════════════[ F1 = HELP ]═══════════════════════╕");
  EXPECT_EQ(screenText(9, 12, 24), "LIST UTILITY>");
  EXPECT_EQ(screenText(9, 32, 39), "List    ");
  EXPECT_TRUE(allAttr(9, 32, 9, 39, formFieldEditing));   // the field being edited
  EXPECT_EQ(screenText(10, 32, 66), "C:\\PELKO\\" + std::string(26, ' '));
  EXPECT_TRUE(allAttr(10, 32, 10, 66, formField));
  EXPECT_EQ(screenText(16, 12, 30), "Description for F4>");
  EXPECT_EQ(screenText(16, 32, 39), "Empty   ");
  EXPECT_EQ(openWindowCount(), 2);  // the form over the background, before the board list
}

TEST_F(Configuration, EscInTheFirstFormKeepsTheDefaultsAndUserKeysAndClockAreStill) {
  headlessKeys({keyF2, keyF3, keyF4});
  headlessPause(3000);
  headlessKeys({0x1E61});
  EXPECT_EQ(runKestrin(), -1);  // still in the form
  EXPECT_EQ(headlessChildRuns(), 0);
  EXPECT_EQ(screenText(24, 69, 76), "════════");  // no clock yet
  TearDown();
  SetUp();
  headlessKeys({keyEsc});
  EXPECT_EQ(runKestrin(), -1);  // now at the main menu
  EXPECT_EQ(fileBytes("KESTRIN.CFG"), defaultConfigBytes());
  EXPECT_EQ(screenText(24, 63, 67), "TIME:");
}

TEST_F(Configuration, SavedTextsLoseTrailingBlanksButDescriptionsKeepThem) {
  writeDefaultConfig();
  drawStatusLines();  // loads the record the form edits
  headlessKeys({keyCtrlU});
  headlessType("less");
  headlessKeys({keyTab, keyCtrlU});
  headlessType("C:\\DL");  // no final backslash: stored as typed
  headlessKeys({keyTab, keyCtrlU});
  headlessType("ls -l   ");
  headlessKeys({keyTab, keyCtrlU});
  headlessType("dir");
  headlessKeys({keyCtrlEnter});
  EXPECT_NE(openWindow(0, 0, 24, 79, 3, 0x71, 0x1F), 0);
  editConfiguration();
  const std::string bytes = fileBytes("KESTRIN.CFG");
  ASSERT_EQ(bytes.size(), 147u);
  EXPECT_STREQ(bytes.c_str(), "less");
  EXPECT_EQ(bytes.substr(9, 9), std::string("Dir     ") + '\0');  // mixed case, 8 long
  EXPECT_STREQ(bytes.c_str() + 36, "ls -l");
  EXPECT_STREQ(bytes.c_str() + 111, "C:\\DL");
  EXPECT_STREQ(bytes.c_str() + 61, "Empty");
  // The status lines were redrawn from the file.
  EXPECT_EQ(screenText(0, 15, 26), "F2> Dir     ");
  EXPECT_EQ(screenText(24, 2, 25), "Default Directory> C:\\DL");
}

TEST_F(Configuration, EscWritesNothingAndTheStoredValuesComeBack) {
  writeDefaultConfig();
  headlessKeys({keyCtrlU});
  headlessType("other");
  headlessKeys({keyEsc});
  EXPECT_NE(openWindow(0, 0, 24, 79, 3, 0x71, 0x1F), 0);
  editConfiguration();
  EXPECT_EQ(fileBytes("KESTRIN.CFG"), defaultConfigBytes());
  EXPECT_STREQ(configRecord.listUtility, "List");
  EXPECT_EQ(screenText(0, 71, 78), "List    ");
}

TEST_F(Configuration, ShortLongAndGarbageFilesAreReadWithinTheRecord) {
  writeDefaultConfig();
  const std::string garbage(300, '\x7f');
  writeBytes("KESTRIN.CFG", garbage);
  EXPECT_NE(openWindow(0, 0, 24, 79, 3, 0x71, 0x1F), 0);
  headlessKeys({keyEsc});
  editConfiguration();
  EXPECT_EQ(fileBytes("KESTRIN.CFG"), garbage);  // nothing written
  EXPECT_EQ(charAt(0, 79), 0xB8);                // the status lines keep off the corners
  EXPECT_EQ(charAt(24, 79), 0xBE);
  writeBytes("KESTRIN.CFG", "Vw");  // short: only its two bytes are read over the record
  headlessKeys({keyEsc});
  editConfiguration();
  EXPECT_EQ(std::string(configRecord.listUtility, 2), "Vw");
  EXPECT_EQ(fileBytes("KESTRIN.CFG"), "Vw");
}

TEST_F(Configuration, ConfigureMenuOffersItsThreeItems) {
  writeDefaultConfig();
  headlessType("c");
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(10, 29, 50), " BBS's  Things  Pelko ");
  EXPECT_TRUE(allAttr(10, 30, 10, 34, selectionBar));
  EXPECT_EQ(lastChoice, 'C');
}

TEST_F(Configuration, PelkoItemRunsPelkosOwnConfiguration) {
  writeDefaultConfig();
  writeBytes("pelko", "#!/bin/sh\necho \"$@\" > ARGS.TXT\n");
  chmod((directory + "/pelko").c_str(), 0755);
  headlessType("cp");
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("ARGS.TXT"), "config\n");
}
}  // namespace
