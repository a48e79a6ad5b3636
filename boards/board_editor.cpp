// Editing the name and phone number of a picked board.
#include "boards/board_editor.h"

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/status.h"
#include "platform/window.h"
#include "toolkit/form.h"
#include "toolkit/text_length.h"
#include "toolkit/help_topics.h"

void editBoards() {
  for (;;) {
    const std::optional<int> n = pickBoard(BoardPickKind::Configure);
    if (!n) return;  // Esc: back to the main menu
    openWindow(8, 14, 16, 66, 3, 0x6E, 0x1F);
    addShadow();
    if (!readBoard(*n)) return;
    setWindowTitle("[ F1 = HELP ]", titleCentred, 0x4E);
    windowCentre(0, "Update BBS Listing.", 0x1E);
    windowPrint(2, 3, "Name >", 0x1F);
    beginForm(0x30, 0x4F);
    defineField(2, 25, boardRecord.name, "??????????????????????", MixedCase, KeepText, nullptr, helpBoardName);
    windowPrint(4, 3, "Number >", 0x1F);
    defineField(4, 25, boardRecord.number, "TTTTTTTTTTTTTT", NoConversion, KeepText, nullptr, helpBoardNumber);
    readForm();
    trimTrailingBlanks(boardRecord.name, sizeof boardRecord.name);
    trimTrailingBlanks(boardRecord.number, sizeof boardRecord.number);
    if (toolkitStatus == statusOk) writeBoard();
    setCursorShape(CursorShape::Hidden);
    closeWindow();
    buildBoardList();
  }
}
