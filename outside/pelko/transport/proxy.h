// A SOCKS5 proxy (RFC 1928) that a board is called through, Tor's or I2P's say: the board's
// host name goes to the proxy as a name and is never resolved here, which is what makes .onion
// and .i2p names reachable at all (and keeps the lookup from leaking them).
#pragma once
#include <string>
#include <string_view>

#include "transport/stream.h"

struct BoardAddress;

struct Proxy {
  std::string host;  // empty: none, the board is called directly
  int port = 0;
  std::string user, password;  // its login (RFC 1929), from the password file; empty for none
};

// "socks5://HOST:PORT" or "none" (no proxy); false for anything else.
bool parseProxy(std::string_view text, Proxy& proxy);
// The TCP stream to the board, directly or through the proxy, by the monotonic clock's
// deadline. The exit code, with the reason in why: 3 no connection (what the proxy said of
// it), 6 the proxy refused its login, 9 a proxy login too long for SOCKS5. reservedPort as for
// tcpConnect (a direct call only).
int reachBoard(Stream& stream, const BoardAddress& address, const Proxy& proxy, long long deadline, int timeoutSeconds,
               std::string& why, bool reservedPort = false);
