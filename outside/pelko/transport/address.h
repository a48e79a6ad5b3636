// Where a board is: its ADDRESS= as "host[:port]" (telnet), or a transport's scheme before it
// ("ssh://host[:port]"), an IPv6 host in brackets; read once, when PELKO.CFG is.
#pragma once
#include <string>
#include <string_view>

struct Transport;

struct BoardAddress {
  const Transport* transport = nullptr;  // null until an address is parsed
  std::string host;
  int port = 0;
  std::string path;  // for a transport that takes one: "/" when none is given
};

// The forms an address takes, for a message: "host[:port] or ssh://host[:port]" with the
// last joined by `last` (" or ", " nor ").
std::string addressForms(std::string_view last);
// False (and parsed left empty) for a bad address.
bool parseBoardAddress(std::string_view address, BoardAddress& parsed);
