// View File List: the mask edit, the picker loop, the view commands and Ctrl-D.
#include "files/file_browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "boards/config_file.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/window.h"
#include "runs/attempts.h"
#include "shell/main_menu.h"
#include "toolkit/operation.h"
#include "support/headless.h"
#include "support/program_test.h"
#include "toolkit/palette.h"

namespace {
// The test directory stands for drive C:, so C:\PELKO\LISTS is pelko/lists here. Both viewers log
// their name and arguments to VIEWS.TXT, which tells a test which one ran and on what.
struct FileBrowser : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
    std::filesystem::create_directories(directory + "/pelko/lists");
    for (const char* f : {"pelko/harbor.txt", "pelko/lists/bbs.zip", "pelko/lists/new.txt", "root.txt"}) writeBytes(f, "x");
    // Viewers that record what they were given.
    script("list", "#!/bin/sh\necho \"list $*\" >> VIEWS.TXT\n");
    script("pkunzip", "#!/bin/sh\necho \"pkunzip $*\" >> VIEWS.TXT\n");
  }
  void setListDirectory(const std::string& text) {
    std::string cfg = fileBytes("KESTRIN.CFG");
    // The list directory starts at byte 111 of the 147-byte record, which leaves 35 characters and
    // the terminating zero. As many bytes are replaced as are written, so the file keeps its size;
    // a longer text would lengthen it.
    cfg.replace(111, text.size() + 1, text + '\0');
    writeBytes("KESTRIN.CFG", cfg);
  }
};

TEST_F(FileBrowser, MaskEditOffersTheListDirectoryWithStarDotStar) {
  headlessType("v");
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(11, 13, 66), "╒═══[ Edit File Mask [C/R] to keep [ESC] to abort]═══╕");
  EXPECT_EQ(screenText(12, 15, 49), "C:\\PELKO\\*.*" + std::string(23, ' '));
  EXPECT_TRUE(allAttr(12, 15, 12, 49, hiddenFieldEditing));
  EXPECT_EQ(lastChoice, 'V');
}

// The directory and *.* are joined with no backslash added, giving C:\PELKO*.*. The last backslash
// is then the one after C:, so the root is listed with the pattern PELKO*.*.
TEST_F(FileBrowser, ListDirectoryWithoutBackslashListsTheRootWithItsPattern) {
  setListDirectory("C:\\PELKO");
  headlessType("v");
  headlessKeys({keyEnter});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_NE(screenText(7, 9, 67).find("─C:\\PELKO*.*─"), std::string::npos);
  EXPECT_NE(screenText(8, 10, 66).find("PELKO\\"), std::string::npos);  // the directory is listed,
  EXPECT_EQ(screenText(8, 10, 66).find("ROOT.TXT"), std::string::npos);  // ROOT.TXT is not
}

// With *.* added the mask would be 38 characters; the field holds 35, so the directory just fits
// and the pattern is lost.
TEST_F(FileBrowser, LongListDirectoryIsCutToTheFieldWidth) {
  setListDirectory("C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\\");  // 35 characters
  headlessType("v");
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(12, 15, 49), "C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\\");
}

TEST_F(FileBrowser, ViewCommandsAndTheZipRule) {
  // viewCommand() takes the viewer from the global record, so the test fills that in directly.
  configRecord = ConfigRecord{};
  std::strcpy(configRecord.listUtility, "List");
  EXPECT_EQ(viewCommand("C:\\PELKO\\LISTS\\BBS.ZIP"), "pkunzip -c C:\\PELKO\\LISTS\\BBS.ZIP | list /s");
  EXPECT_EQ(viewCommand("C:\\PELKO\\LISTS\\BBS.TXT"), "List C:\\PELKO\\LISTS\\BBS.TXT");
  // An upper-case .ZIP in a directory name selects pkunzip too, not just one at the end of the
  // path.
  EXPECT_EQ(viewCommand("C:\\OLD.ZIP\\IN.TXT"), "pkunzip -c C:\\OLD.ZIP\\IN.TXT | list /s");
  EXPECT_EQ(viewCommand("C:\\PELKO\\BBS.zip"), "List C:\\PELKO\\BBS.zip");  // compared exactly
  EXPECT_EQ(directoryMaskOf("C:\\PELKO\\LISTS\\BBS.TXT"), "C:\\PELKO\\LISTS\\*.*");
  EXPECT_EQ(directoryMaskOf("C:\\BBS.TXT"), "C:\\*.*");
}

TEST_F(FileBrowser, ViewingRunsTheViewerAndReopensTheFilesDirectory) {
  headlessType("v");
  headlessKeys({keyCtrlU});
  headlessType("  C:\\PELKO\\LISTS\\*.TXT");  // blanks before it are trimmed
  headlessKeys({keyEnter});
  // The mask *.TXT hides BBS.ZIP here, so the b further down finds it only if the picker reopened
  // with the wider mask.
  headlessType("n");
  headlessKeys({keyEnter});  // NEW.TXT through the configured viewer
  headlessType("b");
  headlessKeys({keyEnter});  // the picker came back with *.*: BBS.ZIP through pkunzip
  EXPECT_EQ(runKestrin(), -1);
  // The two stages of the pipe run side by side: their lines may come in either order.
  const std::string views = fileBytes("VIEWS.TXT");
  // rfind() with position 0 matches only at the start: the first viewer's line must be there
  // before the pipe adds its own.
  EXPECT_EQ(views.rfind("list " + directory + "/pelko/lists/new.txt\n", 0), 0u);
  EXPECT_NE(views.find("pkunzip -c " + directory + "/pelko/lists/bbs.zip\n"), std::string::npos);
  EXPECT_NE(views.find("list /s\n"), std::string::npos);
  EXPECT_NE(screenText(7, 9, 67).find("─C:\\PELKO\\LISTS\\*.*─"), std::string::npos);
  EXPECT_EQ(screenText(16, 18, 60), " [ CTRL-D to change drives [ESC] to Abort] ");
  EXPECT_TRUE(allAttr(16, 18, 16, 60, 0x4E));
  EXPECT_EQ(attrAt(17, 69), 0x07);  // the shadow
}

TEST_F(FileBrowser, CtrlDGoesBackToTheMaskEditAndEscReturnsToTheMenu) {
  headlessType("v");
  headlessKeys({keyEnter, keyCtrlD});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(12, 15, 26), "C:\\PELKO\\*.*");  // the default mask again
  EXPECT_EQ(lastChoice, 'V');
  TearDown();
  SetUp();
  headlessType("v");
  headlessKeys({keyEnter, keyAltDown, keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(screenText(10, 55, 69), "View File List ");
  EXPECT_EQ(openWindowCount(), 3);
}

TEST_F(FileBrowser, EscInTheMaskEditLeavesTheModeAlone) {
  // This differs from the mode that V asks for, so a change made before the mask is accepted would
  // show.
  browseMode = TagMode;
  headlessType("v");
  headlessKeys({keyEsc});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(browseMode, TagMode);
  EXPECT_EQ(screenText(10, 55, 69), "View File List ");
}

// To a POSIX shell ; ends a command and $( ) runs one, so a PWNED file would mean that part of a
// name was executed. The first file is viewed, the second only listed.
TEST_F(FileBrowser, HostileFileNamesAreViewedAndRunNothing) {
  writeBytes("pelko/a;touch PWNED", "x");
  writeBytes("pelko/$(touch PWNED2)", "x");
  headlessType("v");
  headlessKeys({keyEnter});
  headlessKeys({keyHome});
  headlessType("a");  // A_TO~8CG
  headlessKeys({keyEnter});
  EXPECT_EQ(runKestrin(), -1);
  EXPECT_EQ(fileBytes("VIEWS.TXT"), "list " + directory + "/pelko/a;touch PWNED\n");
  EXPECT_FALSE(std::filesystem::exists(directory + "/PWNED"));
  EXPECT_FALSE(std::filesystem::exists(directory + "/PWNED2"));
}
}  // namespace

namespace {
// Esc in the file-mask edit backs out as every cancel does: a shutdown asked for is off too.
TEST_F(FileBrowser, EscInTheMaskEditCancelsTheShutdownToo) {
  showMainScreen();
  // Set beforehand, so that the 0 at the end has to come from the cancel.
  quitAfterRun = 1;
  headlessKeys({keyEsc});
  // Called directly, so that the exception which carries the cancel back to the main menu can be
  // seen here.
  EXPECT_THROW(editFileMask(ViewMode), BackToMainMenu);
  EXPECT_EQ(quitAfterRun, 0);
}
}  // namespace
