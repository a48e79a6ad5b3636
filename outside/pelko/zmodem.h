// ZMODEM through lrzsz: rz or sz started with its standard input and output relayed through
// the telnet link.
#pragma once
#include <string>
#include <vector>

#include "telnet.h"

// Runs the program (rz or sz and its arguments) in the directory, feeding it first what
// `pending` holds. The transfer ends when the program does; what the board sent after its end
// of the transfer (after the sender's "OO", or after the receiver's closing ZFIN) is left in
// `pending` for the script. False with the reason when the program failed, the board hung up,
// nothing moved for idleSeconds, or a stop signal came.
bool relayZmodem(Telnet& link, std::string& pending, const std::vector<std::string>& program,
                 const std::string& directory, bool receiving, int idleSeconds, std::string& why);

// Finds where the board's side of a transfer ends in the stream it sends: for a board that
// sends, just after the "OO" that follows its ZFIN; for a board that receives, after its ZFIN
// header's line end. Fed chunk by chunk; end() is npos until found.
struct TransferEnd {
  bool receiving = true;
  int matched = 0;       // characters of the ZFIN header's start matched so far
  bool finSeen = false;
  int afterFin = 0;      // bytes since the ZFIN header's start
  int os = 0;            // "O"s in a row since ZFIN
  // The offset in chunk just past the end, or npos.
  size_t scan(const std::string& chunk);
};
