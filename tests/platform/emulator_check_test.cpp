// The frame writer checked against an emulator we did not write: a whole session of the real
// program runs on the headless console, every frame it presents is turned into terminal bytes
// and fed to libvterm, and after each frame every cell libvterm shows (glyph, colours, blink)
// and the cursor must be what the program meant to show. Once as on xterm (bright colours as
// 90-97), once with blanks erased in the background (libvterm erases as xterm does), once as on
// the Linux console (bright as bold).
#include <vterm.h>

#include <filesystem>

#include "platform/dos/cp437.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/key_codes.h"
#include "support/headless.h"
#include "support/program_test.h"

namespace {
struct Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  FrameWriter writer;
  int frames = 0;
  std::string firstDifference;
};
Emulator* emulator = nullptr;

std::string describe(int row, int column, const char* what) {
  return "frame " + std::to_string(emulator->frames) + ", row " + std::to_string(row) + ", column " +
         std::to_string(column) + ": " + what;
}

// The ANSI palette index a PC colour is shown in.
int shownIndex(int pcColour, bool bright) { return ansiColour(pcColour & 7) + (bright ? 8 : 0); }

void compareFrame(const ScreenCells& cells, const CursorState& cursor) {
  std::string bytes;
  renderFrame(emulator->writer, cells, cursor, bytes);
  vterm_input_write(emulator->vt, bytes.data(), bytes.size());
  ++emulator->frames;
  if (!emulator->firstDifference.empty()) return;
  for (int row = 0; row < screenRows; ++row) {
    for (int column = 0; column < screenColumns; ++column) {
      const Cell cell = cells[static_cast<size_t>(row * screenColumns + column)];
      VTermScreenCell shown{};
      vterm_screen_get_cell(emulator->screen, VTermPos{row, column}, &shown);
      const char32_t glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
      const char32_t meant = cell.character == 0 ? U' ' : cp437Glyphs[cell.character];
      const bool blank = meant == U' ' || meant == 0xA0;
      const int foreground = cell.attribute & 0x0F, background = (cell.attribute >> 4) & 0x07;
      const bool boldForBright = emulator->writer.boldForBright;
      const int fgIndex = boldForBright ? shownIndex(foreground, false) : shownIndex(foreground, foreground & 8);
      if (glyph != meant) {
        emulator->firstDifference = describe(row, column, "glyph");
      } else if (!VTERM_COLOR_IS_INDEXED(&shown.bg) || shown.bg.indexed.idx != shownIndex(background, false)) {
        emulator->firstDifference = describe(row, column, "background");
      } else if (!blank && (!VTERM_COLOR_IS_INDEXED(&shown.fg) || shown.fg.indexed.idx != fgIndex)) {
        emulator->firstDifference = describe(row, column, "foreground");
      } else if (!blank && boldForBright && shown.attrs.bold != ((foreground & 8) != 0)) {
        emulator->firstDifference = describe(row, column, "bold");
      } else if (!blank && shown.attrs.blink != ((cell.attribute & 0x80) != 0)) {
        emulator->firstDifference = describe(row, column, "blink");
      }
      if (!emulator->firstDifference.empty()) return;
    }
  }
  if (cursor.shape != CursorShape::Hidden) {
    VTermPos at{};
    vterm_state_get_cursorpos(vterm_obtain_state(emulator->vt), &at);
    if (at.row != cursor.row || at.col != cursor.column) emulator->firstDifference = describe(cursor.row, cursor.column, "cursor");
  }
}

struct EmulatorCheck : ProgramTest {
  void SetUp() override {
    ProgramTest::SetUp();
    writeDefaultConfig();
    std::filesystem::copy_file(KESTRIN_HELP_FILE, directory + "/KESTRIN.HLP");
    std::filesystem::create_directories(directory + "/PELKO");
    for (const char* name : {"NEWFILES.TXT", "OLD.LST", "longer name.txt"}) writeBytes(std::string("PELKO/") + name, "x\n");
    script("List", "#!/bin/sh\nexit 0\n");
  }
  void TearDown() override {
    setHeadlessFrameHook(nullptr);
    ProgramTest::TearDown();
  }
};

// A session through the main screen, menus, the form, help, a picker, the file picker, the
// sub-menus, an error box and an outside run.
void typeSession() {
  headlessKeys({keyDown, keyDown, keyDown, keyUp});
  headlessType("ct");
  headlessKeys({keyCtrlU});
  headlessType("View");
  headlessKeys({keyTab, keyIns, keyF1, keyPgDn, keyRight, keyEsc, keyEsc});
  headlessType("g");
  headlessKeys({keyDown, keyDown, keyEnd, keyHome, keyEsc});
  headlessType("r");
  headlessKeys({keyDown, keyEsc});
  headlessType("v");
  headlessKeys({keyEnter, keyDown, keyDown, keyRight, keyEsc});
  headlessType("t");
  headlessKeys({keyRight});
  headlessType("v");  // View Tags: no list yet, the red box
  headlessKeys({keyEsc});
  headlessType("m");
  headlessKeys({keyRight, keyRight, keyLeft, keyEsc, keyF2});
}

TEST_F(EmulatorCheck, EveryFrameOfASessionShowsInLibvtermAsMeant) {
  struct Terminal {
    bool linuxConsole, erasesWithBackground;
  };
  for (const auto [linuxConsole, erasesWithBackground] : {Terminal{false, false}, Terminal{false, true}, Terminal{true, false}}) {
    TearDown();
    SetUp();
    Emulator check;
    check.vt = vterm_new(25, 80);
    vterm_set_utf8(check.vt, 1);
    check.screen = vterm_obtain_screen(check.vt);
    vterm_screen_reset(check.screen, 1);
    check.writer.wrapsAtScreenEdge = true;
    check.writer.boldForBright = linuxConsole;
    check.writer.erasesWithBackground = erasesWithBackground;
    emulator = &check;
    setHeadlessFrameHook(compareFrame);
    typeSession();
    EXPECT_EQ(runKestrin(), -1);
    EXPECT_GT(check.frames, 30) << linuxConsole;
    EXPECT_EQ(check.firstDifference, "") << (linuxConsole ? "TERM=linux" : "xterm") << erasesWithBackground;
    setHeadlessFrameHook(nullptr);
    vterm_free(check.vt);
    emulator = nullptr;
  }
}
}  // namespace
