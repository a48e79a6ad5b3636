// The board list window on the left of the main screen, its display lines, and the two board
// pickers that let an operation choose one of the 30 entries.
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "platform/platform.h"

constexpr int displayLineSize = 80;
using DisplayLine = std::array<char, displayLineSize>;

extern std::array<DisplayLine, 30> boardLines;
extern std::array<DisplayLine, 30> retryLines;
extern WindowHandle boardListWindow;

// The list window's title: NAME over the name column and NUMBER over the number column.
extern const std::string_view nameNumberTitle;

enum class BoardPickKind { GetList, FetchFiles, Configure };

// No list window and no lines yet (tests and restarts).
void resetBoardList();
// Reads the 30 entries afresh, builds both sets of lines and draws the list window.
void buildBoardList();
// Builds the list again when KESTRIN.DAT has changed on disk since it was built (another
// program wrote, replaced or removed it), so that no pick is made from stale lines.
void refreshBoardList();
// The board chosen, 1 to 30, or nothing after Esc.
std::optional<int> pickBoard(BoardPickKind kind);
// The same over the retry lines, in the list window widened to show the last requests.
std::optional<int> pickRetryBoard();
