// The board entry editor: name and number of one board after another, until Esc in its picker.
#pragma once

void editBoards();
