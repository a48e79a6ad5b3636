// ZMODEM through lrzsz: rz or sz started with its standard input and output relayed through
// the line to the board, its messages shown as transcript text, and the board's file offers checked.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "files/downloads.h"
#include "transport/link.h"

struct ZmodemTransfer {
  std::vector<std::string> program;  // rz or sz and its arguments
  std::string directory;             // where it runs
  bool receiving = true;
  int idleSeconds = 60;  // the most time without new file data
  // For a receiving transfer: the reason a file the board offers is refused (empty when it is
  // taken); a refused offer is skipped and the batch goes on.
  std::function<std::string(const std::string& name)> refusal;
  // For a sending transfer: its files and their bytes, for the progress shown.
  long long sendingBytes = -1;
  int files = 0;
  // ZMODEM's frames are read (offers, file data, the end of the board's side); a block
  // protocol's (YMODEM, XMODEM) are not: its progress is the bytes that move, its end the
  // program's.
  bool zmodem = true;
  // For a block protocol's sender: how the write with which it ends starts, and its length
  // (XMODEM's EOT; YMODEM's header block with no name): the board's ACK to it ends the board's
  // side, and what follows is the script's.
  std::string lastWords = "";
  size_t lastWordsLength = 0;
};

// How a transfer ended, why when it failed, and how many of the board's offers went on to rz.
enum class RelayEnd { done, programFailed, hungUp, stalled, stopped };
struct RelayReport {
  RelayEnd end = RelayEnd::done;
  std::string why;
  std::vector<Offer> offersTaken;     // in the order they came
  std::vector<std::string> tooLarge;  // the board's names of offers too large for ZMODEM
};

// Runs the transfer, feeding the program first what `pending` holds. It ends when the program
// does; what the board sent after its end of the transfer (after the sender's "OO", or after
// the receiver's closing ZFIN) is left in `pending` for the script. Not done, with the reason,
// when the program failed, the board hung up, no new file data came for idleSeconds, or a stop
// signal came. At most a fixed backlog is held for either side.
RelayReport relayZmodem(Link& link, std::string& pending, const ZmodemTransfer& transfer);
