// Editing the name and phone number of a picked board.
#include "boards/board_editor.h"

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "platform/platform.h"
#include "toolkit/form.h"
#include "toolkit/help_topics.h"
#include "toolkit/palette.h"
#include "toolkit/text_length.h"
#include "toolkit/window_open.h"

void editBoards() {
  for (;;) {
    const std::optional<int> n = pickBoard(BoardPickKind::Configure);
    if (!n) return;  // Esc: back to the main menu
    goOnUnlessOpened(openWindow(8, 14, 16, 66, doubleTopAndBottom, dialogFrame, windowText));
    addShadow();
    if (!readBoard(*n)) return;
    setWindowTitle("[ F1 = HELP ]", titleCentred, dialogTitle);
    windowCentre(0, "Update BBS Listing.", dialogHeading);
    windowPrint(2, 3, "Name >", windowText);
    beginForm(formField, formFieldEditing);
    defineField(2, 25, boardRecord.name, "??????????????????????", MixedCase, KeepText, nullptr, helpBoardName);
    windowPrint(4, 3, "Number >", windowText);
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
