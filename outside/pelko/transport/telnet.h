// A small telnet client (RFC 854): the connection, the options a BBS session needs, and the
// data stream with IAC doubled on the way out and undoubled on the way in.
//
// Options: BINARY both ways (asked for at once, as ZMODEM needs a clean 8-bit line),
// SUPPRESS-GO-AHEAD both ways, ECHO from the board, TERMINAL-TYPE answered "ANSI", and NAWS
// answered 80 x 25. Every other option is refused.
#pragma once
#include <array>
#include <string>
#include <string_view>

struct Telnet {
  int socket = -1;
  // Option states, [option] for ours (WILL) and the board's (DO).
  std::array<bool, 256> local{}, remote{}, localAsked{}, remoteAsked{};
  // Where the decoder stands inside a command that a read split.
  int state = 0;
  unsigned char verb = 0;
  std::string subnegotiation;
  bool lastWasCr = false;
  bool closed = false;
  // The board never answered the request for BINARY of its side (neither WILL nor WONT) and a
  // transfer started: it sends 8-bit data as it is (busybox's telnetd does), so a CR NUL it
  // sends is two bytes of a file, not NVT's bare CR.
  bool eightBitFromBoard = false;
};

enum class ReadResult { data, timeout, closed };
enum class WriteResult { sent, timeout, stopped, closed };

// Connects to the host's port within timeoutSeconds and asks for the options; false with a
// reason such as "Connection refused".
bool telnetConnect(Telnet& link, const std::string& host, int port, int timeoutSeconds, std::string& why);
// Appends what arrives within timeoutMs to data, having answered any option commands in it.
ReadResult telnetRead(Telnet& link, std::string& data, int timeoutMs);
// Sends a script's text as telnet data: IAC doubled, and a bare CR as CR NUL while the line is
// not BINARY.
// A board that takes nothing for timeoutMs, or a stop signal, ends the wait.
WriteResult telnetWrite(Telnet& link, std::string_view data, int timeoutMs);
void telnetClose(Telnet& link);
// A transfer starts: a board that has not answered the request for BINARY by now is taken for
// one that sends 8 bits as they are (one that refused it with WONT keeps NVT's CR NUL).
void telnetTransferStarts(Telnet& link);
// The stream alone (for reads, writes and the fuzz target): bytes received to data, with the
// answers to option commands appended to replies; and data as telnet sends it.
void telnetDecode(Telnet& link, std::string_view received, std::string& data, std::string& replies);
// Lines are a script's text, whose CR LF is a line end; bytes are a file's, every CR of which
// goes out as CR NUL while the board has not agreed to BINARY.
enum class TelnetText { lines, bytes };
std::string telnetEncode(const Telnet& link, std::string_view data, TelnetText kind);
// Splits "host[:port]" (an IPv6 host in brackets, port 23 when none is given); false for a bad
// port or an empty host.
bool splitAddress(std::string_view address, std::string& host, int& port);
