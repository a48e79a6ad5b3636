// The line to a board, whichever transport carries it: telnet (telnet.cpp) or SSH (ssh.cpp).
// The session, the script and the ZMODEM relay speak only this; another transport is one more
// file and one more case here.
#pragma once
#include <string>
#include <string_view>

#include "transport/ssh.h"
#include "transport/telnet.h"

enum class Transport { telnet, ssh };

// Where a board is: ADDRESS= as "host[:port]" (telnet, port 23) or "ssh://host[:port]" (port 22),
// an IPv6 host in brackets.
struct BoardAddress {
  Transport transport = Transport::telnet;
  std::string host;
  int port = 23;
};
// False for a bad address.
bool parseBoardAddress(std::string_view address, BoardAddress& parsed);

struct Link {
  Transport transport = Transport::telnet;
  Telnet telnet;
  SshLine ssh;
};

// Connects within timeoutSeconds (for SSH: checks the host key and logs in as `login` says);
// the exit code, with the reason in why when it is not 0.
int linkConnect(Link& link, const BoardAddress& address, const SshLogin& login, int timeoutSeconds, std::string& why);
// Appends what arrives within timeoutMs to data (for telnet, the options answered).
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
