// Building Pelko's command lines for a picked board.
#include "runs/downloader_operations.h"

#include "boards/board_file.h"
#include "boards/board_list.h"
#include "shell/main_menu.h"

void getNewList() {
  lastChoice = 'G';
  readBoard(pickBoard(BoardPickKind::GetList));
}
