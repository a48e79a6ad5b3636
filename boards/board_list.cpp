// Building and drawing the board list, and picking a board from it.
#include "boards/board_list.h"

#include <string>
#include <vector>

#include "boards/board_file.h"
#include "platform/platform.h"
#include "toolkit/help_context.h"
#include "toolkit/help_topics.h"
#include "toolkit/palette.h"
#include "toolkit/text_length.h"

// Formats the board entries into two sets of text lines and lets the user pick from either.
// buildBoardList reads each entry through the shared working record, fills both sets and draws the
// main one. The pickers first refresh stale lines, then run over one set in the same window and
// turn the zero-based choice into a board number. That window exists only once buildBoardList has
// run.
std::array<DisplayLine, 30> boardLines{};
std::array<DisplayLine, 30> retryLines{};
WindowHandle boardListWindow = 0;

const std::string_view nameNumberTitle =
    "\xCD\xCD\xB5 NAME \xC6\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB5 NUMBER \xC6";

namespace {
void storeLine(DisplayLine& line, const std::string& text) { copyToField(line.data(), line.size(), text); }

// The number part is padded to 5 columns so that names line up: " 7. " gains a blank, " 12. "
// already fills it. With the 24-column name the prefix takes 29.
std::string entryPrefix(int k) {
  std::string prefix = " " + std::to_string(k) + ". ";
  padRight(prefix, 5);
  std::string name(fieldText(boardRecord.name, sizeof boardRecord.name));
  padRight(name, 24);
  return prefix + name;
}

std::string mainLine(int k) {
  std::string number(fieldText(boardRecord.number, sizeof boardRecord.number));
  padRight(number, 14);
  return entryPrefix(k) + number + " ";
}

std::string retryLine(int k) {
  std::string request(fieldText(boardRecord.lastRequest, sizeof boardRecord.lastRequest));
  if (request.empty()) request = "NONE";
  // 29 prefix columns and 47 of request make 76, the room between the borders of the 78-column
  // retry window.
  setLength(request, 47);
  return entryPrefix(k) + request;
}

// The views point into the lines without copying them, so the lines must not be rebuilt while a
// picker uses the views.
std::vector<std::string_view> lineViews(const std::array<DisplayLine, 30>& lines) {
  std::vector<std::string_view> views;
  for (const DisplayLine& line : lines) views.push_back(fieldText(line.data(), line.size()));
  return views;
}

int runBoardPicker(const std::array<DisplayLine, 30>& lines) {
  const std::vector<std::string_view> views = lineViews(lines);
  return pickList(3, 2, 22, -1, noBorder, windowText, windowText, selectionBar, views, 0, nullptr);
}

void putNameNumberTitle() { setWindowTitle(nameNumberTitle, titleLeft, screenFrame); }
}  // namespace

void buildBoardList() {
  openBoardFile();
  for (int k = 1; k <= boardCount; ++k) {
    readEntry(k);
    storeLine(boardLines[static_cast<size_t>(k - 1)], mainLine(k));
    storeLine(retryLines[static_cast<size_t>(k - 1)], retryLine(k));
  }
  noteBoardFileShown();
  if (boardListWindow == 0) {
    boardListWindow = openWindow(1, 1, 23, 47, doubleTopAndBottom, screenFrame, windowText);
  } else {
    activateWindow(boardListWindow);
    clearWindow();
  }
  putNameNumberTitle();
  for (int k = 1; k <= 20; ++k) {
    const DisplayLine& line = boardLines[static_cast<size_t>(k - 1)];
    windowPrint(k, 0, fieldText(line.data(), line.size()), windowText);
  }
}

void refreshBoardList() {
  if (boardFileChanged()) buildBoardList();
}

std::optional<int> pickBoard(BoardPickKind kind) {
  // Indexed by BoardPickKind, so the order must match the enum's.
  static constexpr std::string_view titles[] = {
      " Get List from Who? [ESC] to Abort ",
      " Pelko Files from Who? [ESC] to Abort ",
      " Configure which? [ESC] to Abort ",
  };
  refreshBoardList();
  pushHelpCategory(helpBoardPicker);
  // The list window brings back the category it remembers when it is activated (an earlier
  // tag browse left its own there): the picker's category is set on it once it is on top.
  activateWindow(boardListWindow);
  setHelpCategory(helpBoardPicker);
  setWindowTitle(titles[static_cast<int>(kind)], titleCentred, dialogTitle);
  const int chosen = runBoardPicker(boardLines);
  putNameNumberTitle();
  popHelpCategory();
  if (chosen < 0) return std::nullopt;
  return chosen + 1;
}

std::optional<int> pickRetryBoard() {
  refreshBoardList();
  activateWindow(boardListWindow);
  resizeWindow(23, 78);
  setWindowTitle(" Retry Which [ESC] to Abort ", titleCentred, dialogTitle);
  setHelpCategory(helpBoardPicker);
  const int chosen = runBoardPicker(retryLines);
  // Title and width are put back before the Esc test, so both outcomes leave the list in its usual
  // form.
  putNameNumberTitle();
  resizeWindow(23, 47);
  if (chosen < 0) return std::nullopt;
  return chosen + 1;
}

// The zero handle makes the next buildBoardList open a new window instead of activating the old
// one.
void resetBoardList() {
  boardListWindow = 0;
  boardLines = {};
  retryLines = {};
}
