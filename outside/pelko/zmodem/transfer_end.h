// The end of the board's side of a ZMODEM transfer, in the stream it sends.
#pragma once
#include <string>

// Finds where the board's side of a transfer ends in the stream it sends: for a board that
// sends, just after the "OO" that follows its ZFIN; for a board that receives, after its ZFIN
// header's line end. Fed chunk by chunk. A sending board whose program flushed its terminal
// output as it ended (sz does) may have lost its "OO": whatever else follows its ZFIN line
// ends its side there, and rz is owed the "O"s it waits for.
struct TransferEnd {
  bool receiving = true;
  int matched = 0;  // characters of the ZFIN header's start matched so far
  bool finSeen = false;
  int afterFin = 0;  // bytes since the ZFIN header's start
  int os = 0;        // "O"s since the ZFIN header's line
  int owedOs = 0;    // "O"s the board never sent, for rz
  // The offset in chunk just past the end, or npos.
  size_t scan(const std::string& chunk);
};
