#include "transport/address.h"

#include "transport/transport.h"

namespace {
// Splits "host[:port]" (an IPv6 host in brackets, defaultPort when none is given); false for a
// bad port or an empty host.
bool splitAddress(std::string_view address, std::string& host, int& port, int defaultPort) {
  size_t colon = address.rfind(':');
  if (!address.empty() && address[0] == '[') {
    const size_t close = address.find(']');
    if (close == std::string_view::npos) return false;
    host = std::string(address.substr(1, close - 1));
    colon = close + 1 < address.size() && address[close + 1] == ':' ? close + 1 : std::string_view::npos;
    if (colon == std::string_view::npos && close + 1 != address.size()) return false;
  } else {
    if (colon != std::string_view::npos && address.find(':') != colon) return false;  // IPv6 needs brackets
    host = std::string(address.substr(0, colon));
  }
  port = defaultPort;
  if (colon != std::string_view::npos) {
    const std::string_view digits = address.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    port = std::stoi(std::string(digits));
    if (port < 1 || port > 65535) return false;
  }
  return !host.empty() && host.find_first_of(" \t") == std::string::npos;
}
}  // namespace

bool parseBoardAddress(std::string_view address, BoardAddress& parsed) {
  BoardAddress read{transports().front(), "", 0, ""};
  for (const Transport* transport : transports()) {
    if (!transport->scheme.empty() && address.substr(0, transport->scheme.size()) == transport->scheme) {
      read.transport = transport;
      address.remove_prefix(transport->scheme.size());
      break;
    }
  }
  if (read.transport->takesPath) {
    const size_t slash = address.find('/');
    read.path = slash == std::string_view::npos ? "/" : std::string(address.substr(slash));
    address = address.substr(0, slash);
    if (read.path.find_first_of(" \t\r\n") != std::string::npos) return parsed = BoardAddress{}, false;
  }
  // A transport with no default port (raw) needs one given.
  const bool good = splitAddress(address, read.host, read.port, read.transport->defaultPort) && read.port > 0 &&
                    read.host.find('/') == std::string::npos;
  parsed = good ? read : BoardAddress{};
  return good;
}

std::string addressForms(std::string_view last) {
  std::string forms;
  const auto all = transports();
  for (size_t i = 0; i < all.size(); ++i) {
    forms += std::string(i == 0 ? "" : i + 1 == all.size() ? last : ", ") + std::string(all[i]->scheme) + (all[i]->defaultPort > 0 ? "host[:port]" : "host:port");
  }
  return forms;
}
