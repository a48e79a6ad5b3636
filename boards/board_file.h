// KESTRIN.DAT, the board directory: 159-byte records read into and written from one working
// record through one handle that stays open for the whole run. A failure to read or write it
// is shown in the error box; an entry that the file does not hold whole reads as blank.
#pragma once
#include <array>
#include <cstddef>

#include "platform/platform.h"

struct BoardRecord {
  char number[15];
  char lastRequest[121];
  char name[23];
};
static_assert(sizeof(BoardRecord) == 159 && offsetof(BoardRecord, lastRequest) == 15 &&
              offsetof(BoardRecord, name) == 136);

constexpr int boardCount = 30;
constexpr int defaultBoardCount = 13;
constexpr const char* boardFileName = "KESTRIN.DAT";

extern BoardRecord boardRecord;  // the working record
extern FileHandle boardFile;
extern long long recordOffset;   // the byte offset of the entry read last

struct DefaultBoard {
  const char* name;
  const char* number;
};
// The three named boards of a new directory (the Pelko stand-in simulates the same three).
extern const std::array<DefaultBoard, 3> defaultBoards;

// Creates KESTRIN.DAT with its 13 default records when it is missing, whole or not at all; a
// file that cannot be created is reported and its defaults serve from memory for this run. A
// file that exists but cannot be read is reported.
void createMissingBoardFile();

enum class BoardRead {
  Whole,       // the entry's record, as the file holds it
  Blank,       // past the end of the file, or a part record: the working record is all zeros
  Unreadable,  // the file cannot be read at all: the working record is all zeros
};
// Reads entry n (1 to 30) into the working record through boardFile.
BoardRead readEntry(int n);
// The same for an operation on the entry picked, from the file that KESTRIN.DAT names now (the
// handle is opened again if the file was removed or replaced); a file that cannot be read is
// reported and the result is false: the operation ends.
bool readBoard(int n);
// Writes the working record back to the entry read last; false, with the error box, when the
// file does not take it whole.
bool writeBoard();
// Opens KESTRIN.DAT (read-write where it may be written, else read-only) into boardFile,
// closing the old handle first. A file that has gone is reported and created afresh.
void openBoardFile();
void closeBoardFile();
// True when KESTRIN.DAT on disk is no longer the file the board list was built from.
bool boardFileChanged();
// Remembers the file on disk as the one the board list shows.
void noteBoardFileShown();
// The state of a program that has not yet touched the file (tests, restarts).
void resetBoardFile();
