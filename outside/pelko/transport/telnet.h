// A small telnet client (RFC 854): the options a BBS session needs, and the data stream with
// IAC doubled on the way out and undoubled on the way in. The codec never touches a socket:
// bytes in, data and answers out; the telnet transport (telnet.cpp) puts it over a TCP stream.
//
// Options: BINARY both ways (asked for at once, as ZMODEM needs a clean 8-bit line),
// SUPPRESS-GO-AHEAD both ways, ECHO from the board, TERMINAL-TYPE answered "ANSI", and NAWS
// answered 80 x 25. Every other option is refused.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "transport/link.h"

struct Telnet {
  // Option states, [option] for ours (WILL) and the board's (DO).
  std::array<bool, 256> local{}, remote{}, localAsked{}, remoteAsked{};
  // Where the decoder stands inside a command that a read split.
  int state = 0;
  unsigned char verb = 0;
  std::string subnegotiation;
  bool lastWasCr = false;
  // The board never answered the request for BINARY of its side (neither WILL nor WONT) and a
  // transfer started: it sends 8-bit data as it is (busybox's telnetd does), so a CR NUL it
  // sends is two bytes of a file, not NVT's bare CR.
  bool eightBitFromBoard = false;
};

// Puts telnet over the link's connected stream (TCP, TLS, a WebSocket) and asks for its
// options; the exit code (3 when the board takes nothing), with the reason in why.
int telnetOver(Link& link, int timeoutSeconds, std::string& why);
// What a call opens with: BINARY both ways and no go-aheads, asked for (and noted as asked).
std::string telnetOpening(Telnet& link);
// A transfer starts: a board that has not answered the request for BINARY by now is taken for
// one that sends 8 bits as they are (one that refused it with WONT keeps NVT's CR NUL).
void telnetTransferStarts(Telnet& link);
// Bytes received to data, with the answers to option commands appended to replies.
void telnetDecode(Telnet& link, std::string_view received, std::string& data, std::string& replies);
// Data as telnet sends it: IAC doubled, and on a line that is not BINARY a bare CR of a
// script's text, and every CR of a file's bytes, as CR NUL.
std::string telnetEncode(const Telnet& link, std::string_view data, LineText kind);
