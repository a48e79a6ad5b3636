// Reading, writing and creating the board directory file.
#include "boards/board_file.h"

#include <cstring>

#include "toolkit/error_box.h"
#include "toolkit/text_length.h"

BoardRecord boardRecord{};
FileHandle boardFile = noFile;
long long recordOffset = 0;

const std::array<DefaultBoard, 3> defaultBoards = {{
    {"Harbor Lights BBS", "1-503-555-0142"},
    {"Cedar Ridge Exchange", "1-206-555-0187"},
    {"Night Owl Data Line", "1-415-555-0123"},
}};

namespace {
constexpr const char* shownFileName = "KESTRIN.DAT";

// The default records, when KESTRIN.DAT could not be created: they serve for this run.
std::array<BoardRecord, defaultBoardCount> defaultRecords{};
bool defaultsInMemory = false;
bool boardFileSeen = false;  // it was there (or made) once this run: its loss is news
FileStamp shownStamp;

// The 13 records of a new file, built in the working record one after another (each over what
// the one before left in it).
void buildDefaultRecords() {
  size_t k = 0;
  for (const DefaultBoard& board : defaultBoards) {
    copyToField(boardRecord.name, sizeof boardRecord.name, board.name);
    copyToField(boardRecord.number, sizeof boardRecord.number, board.number);
    defaultRecords[k++] = boardRecord;
  }
  copyToField(boardRecord.name, sizeof boardRecord.name, "EMPTY");
  copyToField(boardRecord.number, sizeof boardRecord.number, "0-000-000-0000");
  while (k < defaultRecords.size()) defaultRecords[k++] = boardRecord;
}

BoardRead blankEntry(BoardRead why) {
  boardRecord = BoardRecord{};
  return why;
}

// Reads and saves go to the file that the name names now: the open one is reopened when another
// program replaced or removed it since (a save into the unlinked file would be lost).
void reopenIfReplaced() {
  if (!handleNamesFile(boardFile, boardFileName)) openBoardFile();
}
}  // namespace

void createMissingBoardFile() {
  defaultsInMemory = false;
  if (entryExists(boardFileName)) {
    boardFileSeen = true;
    if (!fileExists(boardFileName)) showErrorBox(shownFileName, "Could not be read.");
    return;
  }
  buildDefaultRecords();
  boardFileSeen = createWholeFile(boardFileName, defaultRecords.data(), sizeof defaultRecords);
  if (!boardFileSeen) {
    showErrorBox(shownFileName, "Could not be written.");
    defaultsInMemory = true;
  }
}

BoardRead readEntry(int n) {
  recordOffset = static_cast<long long>(n - 1) * sizeof(BoardRecord);
  if (boardFile == noFile) {
    if (!defaultsInMemory) return blankEntry(BoardRead::Unreadable);
    if (n > defaultBoardCount) return blankEntry(BoardRead::Blank);
    boardRecord = defaultRecords[static_cast<size_t>(n - 1)];
    return BoardRead::Whole;
  }
  BoardRecord record{};
  if (!seekFile(boardFile, recordOffset) || readFile(boardFile, &record, sizeof record) != sizeof record) {
    return blankEntry(BoardRead::Blank);
  }
  boardRecord = record;
  return BoardRead::Whole;
}

bool readBoard(int n) {
  reopenIfReplaced();
  if (readEntry(n) != BoardRead::Unreadable) return true;
  showErrorBox(shownFileName, "Could not be read.");
  return false;
}

bool writeBoard() {
  reopenIfReplaced();
  if (boardFile != noFile && writeRecord(boardFile, recordOffset, &boardRecord, sizeof boardRecord)) return true;
  showErrorBox(shownFileName, "Could not be written.");
  return false;
}

void openBoardFile() {
  closeFile(boardFile);
  if (boardFileSeen && !defaultsInMemory && !entryExists(boardFileName)) {
    showNotFound(shownFileName);
    const BoardRecord working = boardRecord;
    createMissingBoardFile();
    boardRecord = working;
  }
  boardFile = openFile(boardFileName, OpenMode::ReadWrite);
  if (boardFile == noFile) boardFile = openFile(boardFileName, OpenMode::ReadOnly);
  if (boardFile != noFile) boardFileSeen = true;
}

void closeBoardFile() { closeFile(boardFile); }

bool boardFileChanged() { return fileStamp(boardFileName) != shownStamp; }

void noteBoardFileShown() { shownStamp = fileStamp(boardFileName); }

void resetBoardFile() {
  closeBoardFile();
  boardRecord = BoardRecord{};
  recordOffset = 0;
  defaultsInMemory = false;
  boardFileSeen = false;
  shownStamp = FileStamp{};
}
