// Reading, writing and creating the board directory file.
#include "boards/board_file.h"

#include <cstring>

#include "boards/text_length.h"

BoardRecord boardRecord{};
FileHandle boardFile = noFile;
int currentBoard = 1;
long long recordOffset = 0;

const std::array<DefaultBoard, 3> defaultBoards = {{
    {"Harbor Lights BBS", "1-503-555-0142"},
    {"Cedar Ridge Exchange", "1-206-555-0187"},
    {"Night Owl Data Line", "1-415-555-0123"},
}};

void createMissingBoardFile() {
  FileHandle file = openFile(boardFileName, OpenMode::ReadWrite);
  if (file == noFile) {
    file = openFile(boardFileName, OpenMode::CreateReadWrite);
    long long offset = 0;
    for (const DefaultBoard& board : defaultBoards) {
      copyToField(boardRecord.name, sizeof boardRecord.name, board.name);
      copyToField(boardRecord.number, sizeof boardRecord.number, board.number);
      writeRecord(file, offset, &boardRecord, sizeof boardRecord);
      offset += sizeof boardRecord;
    }
    copyToField(boardRecord.name, sizeof boardRecord.name, "EMPTY");
    copyToField(boardRecord.number, sizeof boardRecord.number, "0-000-000-0000");
    for (int i = 0; i < defaultBoardCount - 3; ++i, offset += sizeof boardRecord) {
      writeRecord(file, offset, &boardRecord, sizeof boardRecord);
    }
  }
  closeFile(file);
}

void readBoard(int n) {
  currentBoard = n;
  recordOffset = static_cast<long long>(n - 1) * sizeof(BoardRecord);
  seekFile(boardFile, recordOffset);
  readFile(boardFile, &boardRecord, sizeof boardRecord);
}

void writeBoard() { writeRecord(boardFile, recordOffset, &boardRecord, sizeof boardRecord); }

void openBoardFile() {
  closeFile(boardFile);
  boardFile = openFile(boardFileName, OpenMode::ReadWrite);
}

void closeBoardFile() { closeFile(boardFile); }
