// The bytes the terminal writer sends for changes of the cell array.
#include "platform/terminal/frame_writer.h"

#include <gtest/gtest.h>

namespace {
struct Frames : testing::Test {
  FrameWriter writer;
  ScreenCells cells{};
  CursorState hidden{0, 0, CursorShape::Hidden};

  std::string frame(const CursorState& cursor) {
    std::string out;
    renderFrame(writer, cells, cursor, out);
    return out;
  }
  void SetUp() override {
    cells.fill(Cell{' ', 0x1F});
    frame(hidden);  // the first frame paints everything
  }
  Cell& at(int row, int column) { return cells[static_cast<size_t>(row * 80 + column)]; }
};

TEST_F(Frames, FirstFrameRepaintsEveryCell) {
  FrameWriter fresh;
  std::string out;
  renderFrame(fresh, cells, hidden, out);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(out.find("\x1b[97;44m"), std::string::npos);
  size_t blanks = 0;
  for (char c : out) blanks += c == ' ';
  EXPECT_EQ(blanks, 2000u);
}

TEST_F(Frames, NothingChangedSendsNothing) { EXPECT_EQ(frame(hidden), ""); }

TEST_F(Frames, OneCellSendsOneMoveAndOneCharacter) {
  at(24, 76) = Cell{'7', 0x1F};
  EXPECT_EQ(frame(hidden), "\x1b[25;77H7");
}

TEST_F(Frames, ColourIsSentOnlyWhereItDiffers) {
  at(3, 5) = Cell{'A', 0x4E};
  at(3, 6) = Cell{'B', 0x4E};
  at(3, 9) = Cell{'C', 0x4F};
  EXPECT_EQ(frame(hidden), "\x1b[4;6H\x1b[93;41mAB\x1b[2C\x1b[97mC");
  // The colour state is kept for the next frame.
  at(3, 20) = Cell{'D', 0x4F};
  EXPECT_EQ(frame(hidden), "\x1b[21GD");
}

TEST_F(Frames, PcColoursMapToAnsiAndBlinkIsKept) {
  at(0, 0) = Cell{'x', 0x93};  // blinking cyan on blue
  EXPECT_EQ(frame(hidden), "\x1b[1;1H\x1b[36;5mx");
  at(0, 1) = Cell{'y', 0x64};  // red on brown
  EXPECT_EQ(frame(hidden), "\x1b[31;43;25my");
}

TEST_F(Frames, Cp437IsSentAsUtf8) {
  at(1, 1) = Cell{0xC9, 0x1F};
  at(1, 2) = Cell{0xCD, 0x1F};
  EXPECT_EQ(frame(hidden), "\x1b[2;2H\xe2\x95\x94\xe2\x95\x90");
}

TEST_F(Frames, LinuxConsoleShowsBrightAsBold) {
  FrameWriter linux;
  linux.boldForBright = true;
  std::string out;
  renderFrame(linux, cells, hidden, out);
  EXPECT_NE(out.find("\x1b[1;37;44m"), std::string::npos);
}

TEST_F(Frames, CursorShapeAndPositionFollowTheScreenCursor) {
  EXPECT_EQ(frame(CursorState{5, 10, CursorShape::Underline}), "\x1b[6;11H\x1b[4 q\x1b[?25h");
  EXPECT_EQ(frame(CursorState{5, 10, CursorShape::Block}), "\x1b[2 q");
  EXPECT_EQ(frame(CursorState{5, 10, CursorShape::Hidden}), "\x1b[?25l");
}

TEST_F(Frames, TheCursorComesBackAfterTheTooSmallNotice) {
  const CursorState underline{9, 23, CursorShape::Underline};
  EXPECT_NE(frame(underline).find("\x1b[?25h"), std::string::npos);
  for (const CursorShape shape : {CursorShape::Underline, CursorShape::Block}) {
    std::string notice;
    renderTooSmall(writer, 70, 20, notice);
    EXPECT_NE(notice.find("\x1b[?25l"), std::string::npos);  // the notice hides the cursor
    const std::string back = frame(CursorState{9, 23, shape});
    EXPECT_NE(back.find("\x1b[?25h"), std::string::npos);  // and the frame after it shows it again
    EXPECT_NE(back.find(shape == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q"), std::string::npos);
    EXPECT_EQ(back.substr(back.size() - 6), "\x1b[?25h");
    EXPECT_NE(back.find("\x1b[10;24H"), std::string::npos);
  }
}

TEST_F(Frames, EveryClockUpdateCostsAtMostTwelveBytes) {
  // The clock at row 24, columns 69 to 76, in white on red: each second, minute and hour change.
  auto show = [&](const char* time) {
    for (int i = 0; i < 8; ++i) at(24, 69 + i) = Cell{static_cast<unsigned char>(time[i]), 0x4F};
    return frame(hidden);
  };
  show("11:59:58");
  for (const char* time : {"11:59:59", "12:00:00", "12:00:01", "12:00:59", "12:01:00", "12:59:59", "13:00:00"}) {
    const std::string bytes = show(time);
    EXPECT_LE(bytes.size(), 12u) << time << ": " << bytes;
  }
  EXPECT_EQ(show("13:00:01"), "\b1");  // one changed digit: a backspace from after the clock, one byte
}

TEST_F(Frames, MovesTakeTheShortestWay) {
  struct Case {
    int fromRow, fromColumn, row, column;
    const char* bytes;
  };
  for (const Case& c : {Case{5, 10, 5, 8, "\b\b"}, Case{5, 10, 5, 0, "\r"}, Case{5, 10, 5, 2, "\x1b[3G"},
                        Case{5, 10, 5, 12, "  "}, Case{5, 10, 5, 16, "\x1b[6C"}, Case{5, 10, 6, 10, "\n"}, Case{5, 10, 7, 0, "\n\n\r"},
                        Case{5, 10, 20, 10, "\x1b[15B"}, Case{5, 10, 4, 10, "\x1b[1A"}, Case{5, 10, 20, 40, "\x1b[21;41H"}}) {
    at(c.fromRow, c.fromColumn - 1) = Cell{'a', 0x1F};
    frame(hidden);  // the cursor is after the a; unchanged blanks on the way may be written again
    at(c.row, c.column) = Cell{'b', 0x1F};
    EXPECT_EQ(frame(hidden), std::string(c.bytes) + "b") << c.row << "," << c.column;
    at(c.fromRow, c.fromColumn - 1) = at(c.row, c.column) = Cell{' ', 0x1F};
    frame(hidden);
  }
}

TEST_F(Frames, WhereTheTerminalErasesInItsBackgroundBlanksAreErased) {
  for (int column = 0; column < 80; ++column) at(0, column) = Cell{' ', 0x70};  // a grey bar
  at(0, 2) = Cell{'F', 0x70};
  at(5, 5) = Cell{'x', 0x1F};
  FrameWriter erasing;
  erasing.erasesWithBackground = true;
  std::string out;
  renderFrame(erasing, cells, hidden, out);
  // The screen erased in the commonest background, blue; the bar's blanks erased in grey.
  EXPECT_EQ(out, "\x1b[0m\x1b[44m\x1b[2J\x1b[1;1H\x1b[30;47m  F\x1b[K\x1b[6;6H\x1b[97;44mx\x1b[?25l");
  // A row of blanks that changes colour is one erase.
  for (int column = 0; column < 80; ++column) at(0, column) = Cell{' ', 0x40};
  out.clear();
  renderFrame(erasing, cells, hidden, out);
  EXPECT_EQ(out, "\x1b[5A\r\x1b[41m\x1b[K");
}

TEST_F(Frames, BlanksSendOnlyTheirBackground) {
  at(6, 10) = Cell{'x', 0x1E};  // yellow on blue
  at(6, 11) = Cell{' ', 0x17};  // a blank in grey on blue: no colour change for it
  at(6, 12) = Cell{'y', 0x1E};
  EXPECT_EQ(frame(hidden), "\x1b[7;11H\x1b[93mx y");
}

TEST_F(Frames, AFullRepaintOfAnEightyColumnTerminalWrapsInsteadOfMoving) {
  FrameWriter eighty;
  eighty.wrapsAtScreenEdge = true;
  std::string out;
  renderFrame(eighty, cells, hidden, out);
  size_t moves = 0;
  for (size_t at = out.find("H"); at != std::string::npos; at = out.find("H", at + 1)) ++moves;
  EXPECT_EQ(moves, 1u);  // the first cell's; every row after it follows by auto-wrap
  EXPECT_LE(out.size(), static_cast<size_t>(2000 * 1.05));
  // On a wider terminal the next row is moved to, as before.
  FrameWriter wide;
  std::string wideOut;
  renderFrame(wide, cells, hidden, wideOut);
  EXPECT_GT(wideOut.size(), out.size() + 24 * 4);
}

TEST_F(Frames, AfterTheLastColumnTheNextCellMovesExplicitly) {
  at(2, 79) = Cell{'a', 0x1F};
  at(3, 0) = Cell{'b', 0x1F};
  EXPECT_EQ(frame(hidden), "\x1b[3;80Ha\x1b[4;1Hb");
}
}  // namespace
