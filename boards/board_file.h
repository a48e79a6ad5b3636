// KESTRIN.DAT, the board directory: 159-byte records read into and written from one working
// record through one handle that stays open for the whole run.
#pragma once
#include <array>
#include <cstddef>

#include "platform/dos_files.h"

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
extern int currentBoard;         // 1 to 30: the entry read last
extern long long recordOffset;   // its byte offset

struct DefaultBoard {
  const char* name;
  const char* number;
};
// The three named boards of a new directory (the Pelko stand-in simulates the same three).
extern const std::array<DefaultBoard, 3> defaultBoards;

// Creates KESTRIN.DAT with its 13 default records when it cannot be opened read-write.
void createMissingBoardFile();
void readBoard(int n);
void writeBoard();
// Opens KESTRIN.DAT read-write (no creation) into boardFile, closing the old handle first.
void openBoardFile();
void closeBoardFile();
