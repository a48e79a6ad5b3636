// The line to a board, whichever transport carries it: a byte stream (stream.h) and, where the
// transport has one, a line protocol over it (telnet's options, later RLogin's requests). The
// session, the script and the ZMODEM relay speak only this; a transport is one file and one
// entry in transports.cpp.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "transport/address.h"
#include "transport/stream.h"
#include "transport/transport.h"

struct Link;

// Lines are a script's text, whose CR LF is a line end; bytes are a file's.
enum class LineText { lines, bytes };

// What a line carries besides the data, and how the data goes out on it.
struct LineProtocol {
  // The bytes received as data, with what the board must be answered appended to replies.
  void (*decode)(Link& link, std::string_view received, std::string& data, std::string& replies);
  std::string (*encode)(const Link& link, std::string_view data, LineText kind);
  // A transfer starts on the line.
  void (*transferStarts)(Link& link);
};

struct Link {
  Stream stream;
  const LineProtocol* protocol = nullptr;  // null: the stream's bytes are the data as they are
  std::shared_ptr<void> protocolState;     // the protocol's own (telnet's option states)
  std::string hostKey;  // the board's key as a connect learnt it ("TYPE SHA256:..."), for trusting
};

// Connects by the address's transport within timeoutSeconds; the exit code, with the reason in
// why when it is not 0.
int linkConnect(Link& link, const BoardAddress& address, const ConnectOptions& options, int timeoutSeconds, std::string& why);
// Appends what arrives within timeoutMs to data (the protocol's answers sent on the way).
ReadResult linkRead(Link& link, std::string& data, int timeoutMs);
// Sends a script's text within timeoutMs; a stop signal ends the wait.
WriteResult linkWrite(Link& link, std::string_view text, int timeoutMs);
bool linkClosed(const Link& link);
void linkClose(Link& link);

// For the relay of a transfer: the descriptor to poll, whether data is waiting that a poll of
// it would not show, a file's bytes as the line carries them, and a send of what the line
// takes now (the bytes taken, 0 for none, -1 when the board hung up).
int linkDescriptor(const Link& link);
bool linkHasBuffered(Link& link);
// A transfer starts on the line (a telnet board that never answered for BINARY is from then on
// taken as 8 bits clean).
void linkTransferStarts(Link& link);
std::string linkEncode(const Link& link, std::string_view bytes);
long linkSendSome(Link& link, std::string_view encoded);
