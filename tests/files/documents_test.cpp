// The Misc. sub-menu: credits, documents and the error box.
#include "files/documents.h"
#include "toolkit/error_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "files/credits_image.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/keyboard.h"
#include "platform/windows/screen_state.h"
#include "platform/windows/window.h"
#include "shell/main_menu.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/palette.h"

namespace {
// The fixture supplies the default configuration and an executable List, the configured viewer,
// which logs its arguments instead of showing anything. Menu tests script their keys first;
// runKestrin() returns -1 once it waits with none left, and the screen and VIEWS.TXT are read
// then.
struct Documents : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    // Without KESTRIN.CFG the program would open the first-start form, which would take the keys
    // meant for the menu.
    writeDefaultConfig();
    writeBytes("List", "#!/bin/sh\necho \"$*\" >> VIEWS.TXT\n");
    chmod((directory + "/List").c_str(), 0755);
  }
};

TEST_F(Documents, ErrorBoxShowsTheNameAndItsTextsInPlace) {
  struct Case {
    const char* name;
    int column;
  };
  // The name is centred in the 41 columns inside the frame, 20 to 60, rounding down: Pelko.Doc has
  // 9 characters, so (41 - 9) / 2 = 16 and it starts at 36; Up.Lst has 6, giving 17 and 37.
  for (const Case& c : {Case{"Pelko.Doc", 36}, Case{"Kestrin.Doc", 35}, Case{"Up.Lst", 37}}) {
    // The exception leaves the last box waiting and its beep in the output, which is compared
    // whole, so each name needs a fresh start.
    freshToolkit();
    EXPECT_THROW(showNotFound(c.name), HeadlessKeysExhausted);  // read while it waits for its key
    EXPECT_EQ(headlessOutput(), "\a");
    EXPECT_EQ(screenText(3, 19, 61), "╔═══════════════[ ERROR ! ]═══════════════╗");
    EXPECT_EQ(screenText(5, c.column, c.column + static_cast<int>(std::strlen(c.name)) - 1), c.name);
    EXPECT_EQ(screenText(6, 33, 46), "Was not found.");
    EXPECT_EQ(screenText(7, 22, 51), "Please check your directories.");
    EXPECT_EQ(screenText(9, 29, 51), "Hit Any Key to Continue");
    EXPECT_EQ(screenText(4, 20, 60), std::string(41, ' '));
    EXPECT_EQ(screenText(8, 20, 60), std::string(41, ' '));
    EXPECT_TRUE(allAttr(6, 33, 6, 46, 0x4F));
    EXPECT_TRUE(allAttr(4, 20, 4, 60, 0x4E));
    EXPECT_EQ(attrAt(10, 19), 0x4E);
  }
}

TEST_F(Documents, MissingDocumentBeepsShowsTheBoxAndAKeyReturnsToTheMenu) {
  std::filesystem::create_directory(directory + "/PELKO.DOC");  // a directory counts as missing
  headlessType("mp");
  headlessKeys({0x2D78});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_NE(headlessOutput().find('\a'), std::string::npos);
  EXPECT_EQ(fileBytes("VIEWS.TXT"), "");
  EXPECT_EQ(screenText(10, 55, 69), "View File List ");
  EXPECT_TRUE(allAttr(16, 55, 16, 69, selectionBar));  // the bar on Misc.
  EXPECT_EQ(openWindowCount(), 3);
}

TEST_F(Documents, DocumentsAreShownThroughTheViewer) {
  writeBytes("pelko.doc", "pelko\n");
  writeBytes("KESTRIN.DOC", "kestrin\n");
  // The second m is read at the main menu, so the first view must have come back there.
  headlessType("mp");
  headlessType("mk");
  EXPECT_EQ(runKestrin(), -1);
  // PELKO.DOC names the host pelko.doc; KESTRIN.DOC is there as typed and passes unchanged.
  EXPECT_EQ(fileBytes("VIEWS.TXT"), directory + "/pelko.doc\nKESTRIN.DOC\n");
  EXPECT_EQ(lastChoice, 'M');
}

TEST_F(Documents, SubMenuShowsItsDescriptionsAndTakesTheMainMenuOff) {
  headlessType("m");
  headlessKeys({keyRight});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(10, 23, 57), " Credits  Pelko Docs  Kestrin Docs ");
  EXPECT_EQ(screenText(11, 28, 46), "Pelko Documentation");
  EXPECT_TRUE(allAttr(10, 33, 10, 42, selectionBar));
}

TEST_F(Documents, CreditsShowTheImageAndGiveTheScreenBackExactly) {
  showMainScreen();
  EXPECT_THROW(showCredits(), HeadlessKeysExhausted);  // read while it waits for its key
  EXPECT_EQ(screenText(0, 0, 18), "Hit Key to Continue");
  EXPECT_EQ(attrAt(0, 0), creditsImage[1]);
  // The image holds a character and an attribute per cell, 160 bytes a row: byte 162 is row 1,
  // column 1. Row 0 is left out because the prompt is written over it.
  for (int i = 160; i < 4000; i += 2) ASSERT_EQ(charAt(i / 160, (i % 160) / 2), creditsImage[static_cast<size_t>(i)]);
  EXPECT_EQ(screenCursor.row, 1);
  EXPECT_EQ(screenCursor.column, 0);
  TearDown();
  SetUp();
  showMainScreen();
  const ScreenCells main = screenCells;
  // F2 should only end the wait; if it still reached its hot key, this handler would fail the
  // test.
  bindHotKey(keyF2, [] { FAIL() << "hot keys do not act in the credits"; });
  headlessKeys({keyF2});
  showCredits();
  EXPECT_EQ(screenCells, main);
}

TEST(CreditsImage, FirstRowIsBlankAndTheImageNamesTheProgram) {
  for (int i = 0; i < 160; i += 2) EXPECT_EQ(creditsImage[static_cast<size_t>(i)], ' ');
  std::string text;
  for (int i = 0; i < 4000; i += 2) text += static_cast<char>(creditsImage[static_cast<size_t>(i)]);
  EXPECT_NE(text.find("Kestrin v1.6b"), std::string::npos);
  EXPECT_NE(text.find("Mara Lindqvist"), std::string::npos);
  EXPECT_NE(text.find("Fido 1:343/72"), std::string::npos);
  EXPECT_NE(text.find("\xC9\xCD\xCD"), std::string::npos);  // the double-line box
  EXPECT_NE(text.find("Info-ZIP"), std::string::npos);
}
}  // namespace
