#include "transport/proxy.h"

#include <arpa/inet.h>

#include <algorithm>

#include "exit_codes.h"
#include "platform/terminal/clock.h"
#include "transport/address.h"
#include "transport/tcp_stream.h"

namespace {
constexpr unsigned char version = 5, noLogin = 0, userAndPassword = 2, noneAcceptable = 0xFF;
constexpr unsigned char connectCommand = 1, ipv4 = 1, domainName = 3, ipv6 = 4;

// What the proxy's reply codes say (RFC 1928, 6).
const char* replyMeaning(unsigned char code) {
  switch (code) {
    case 1: return "the proxy failed (general SOCKS server failure)";
    case 2: return "the proxy's rules do not allow a connection to the board";
    case 3: return "the proxy could not reach the board: network unreachable";
    case 4: return "the proxy could not reach the board: host unreachable";
    case 5: return "the proxy could not reach the board: connection refused";
    case 6: return "the proxy could not reach the board: TTL expired";
    case 7: return "the proxy does not take CONNECT requests (command not supported)";
    case 8: return "the proxy does not take the board's address type";
    default: return "the proxy refused the call with a code SOCKS5 does not know";
  }
}

// Exactly `count` bytes from the proxy by the deadline; false with why.
bool readExactly(Stream& stream, std::string& into, size_t count, long long deadline, const std::string& proxyName, std::string& why) {
  into.clear();
  while (into.size() < count) {
    char bytes[512];
    long got = 0;
    const long long left = deadline - monotonicMilliseconds();
    const ReadResult result =
        streamRead(stream, bytes, std::min(sizeof bytes, count - into.size()), got, static_cast<int>(std::max(0LL, left)));
    if (result == ReadResult::closed) {
      why = "the proxy " + proxyName + " closed the connection";
      return false;
    }
    if (result == ReadResult::timeout) {
      why = "the proxy " + proxyName + " did not answer in time";
      return false;
    }
    into.append(bytes, static_cast<size_t>(got));
  }
  return true;
}

bool sendToProxy(Stream& stream, const std::string& bytes, long long deadline, const std::string& proxyName, std::string& why) {
  if (streamWrite(stream, bytes, static_cast<int>(std::max(0LL, deadline - monotonicMilliseconds()))) == WriteResult::sent) return true;
  why = "the proxy " + proxyName + " took nothing that Pelko sent";
  return false;
}

// The board's address as SOCKS5 names it: an IP address as one, any name as a name.
std::string addressField(const std::string& host) {
  unsigned char binary[16];
  if (inet_pton(AF_INET, host.c_str(), binary) == 1) return std::string{static_cast<char>(ipv4)} + std::string(reinterpret_cast<char*>(binary), 4);
  if (inet_pton(AF_INET6, host.c_str(), binary) == 1) return std::string{static_cast<char>(ipv6)} + std::string(reinterpret_cast<char*>(binary), 16);
  return std::string{static_cast<char>(domainName), static_cast<char>(host.size())} + host;
}

// The login the proxy chose; the exit code.
int logIn(Stream& stream, const Proxy& proxy, long long deadline, const std::string& name, std::string& why) {
  const bool hasLogin = !proxy.user.empty();
  std::string greeting{static_cast<char>(version), static_cast<char>(hasLogin ? 2 : 1), static_cast<char>(noLogin)};
  if (hasLogin) greeting += static_cast<char>(userAndPassword);
  std::string answer;
  if (!sendToProxy(stream, greeting, deadline, name, why) || !readExactly(stream, answer, 2, deadline, name, why)) return exitNoConnection;
  const auto method = static_cast<unsigned char>(answer[1]);
  if (static_cast<unsigned char>(answer[0]) != version) {
    why = "the proxy " + name + " answered what no SOCKS5 proxy says";
    return exitNoConnection;
  }
  if (method == noLogin) return exitSuccess;
  if (method == userAndPassword && hasLogin) {
    if (proxy.user.size() > 255 || proxy.password.size() > 255) {  // RFC 1929 gives each one byte of length
      why = "the proxy's user name and password in the password file may be 255 bytes each at most";
      return exitConfigError;
    }
    const std::string login = std::string{1, static_cast<char>(proxy.user.size())} + proxy.user +
                              static_cast<char>(proxy.password.size()) + proxy.password;
    if (!sendToProxy(stream, login, deadline, name, why) || !readExactly(stream, answer, 2, deadline, name, why)) return exitNoConnection;
    if (answer[1] == 0) return exitSuccess;
    why = "the proxy " + name + " refused the user name and password of proxy= in the password file";
    return exitLoginRefused;
  }
  why = method == noneAcceptable && !hasLogin
            ? "the proxy " + name + " wants a user name and password: put proxy=USER:PASSWORD in the password file"
            : "the proxy " + name + " takes none of the logins Pelko offers";
  return method == noneAcceptable && !hasLogin ? exitLoginRefused : exitNoConnection;
}

// CONNECT to the board; the exit code.
int connectThrough(Stream& stream, const BoardAddress& address, long long deadline, const std::string& name, std::string& why) {
  if (address.host.size() > 255) {
    why = "the board's name is longer than a SOCKS5 proxy takes (255 bytes)";
    return exitNoConnection;
  }
  const std::string request = std::string{static_cast<char>(version), static_cast<char>(connectCommand), 0} +
                              addressField(address.host) + static_cast<char>(address.port >> 8) +
                              static_cast<char>(address.port & 0xFF);
  std::string reply;
  if (!sendToProxy(stream, request, deadline, name, why) || !readExactly(stream, reply, 4, deadline, name, why)) return exitNoConnection;
  if (static_cast<unsigned char>(reply[0]) != version) {
    why = "the proxy " + name + " answered what no SOCKS5 proxy says";
    return exitNoConnection;
  }
  if (reply[1] != 0) {
    why = replyMeaning(static_cast<unsigned char>(reply[1]));
    return exitNoConnection;
  }
  // The address it bound, and its port, are read and passed over.
  const auto type = static_cast<unsigned char>(reply[3]);
  size_t rest = type == ipv4 ? 4 : type == ipv6 ? 16 : 0;
  if (type == domainName) {
    if (!readExactly(stream, reply, 1, deadline, name, why)) return exitNoConnection;
    rest = static_cast<unsigned char>(reply[0]);
  } else if (rest == 0) {
    why = "the proxy " + name + " answered what no SOCKS5 proxy says";
    return exitNoConnection;
  }
  return readExactly(stream, reply, rest + 2, deadline, name, why) ? exitSuccess : exitNoConnection;
}
}  // namespace

bool parseProxy(std::string_view text, Proxy& proxy) {
  proxy = Proxy{};
  if (text == "none") return true;
  constexpr std::string_view scheme = "socks5://";
  if (text.substr(0, scheme.size()) != scheme || text.find("://", scheme.size()) != std::string_view::npos) return false;
  BoardAddress at;
  // The proxy's address reads as a board's does, but its port must be given.
  if (!parseBoardAddress(text.substr(scheme.size()), at) || text.find(':', scheme.size()) == std::string_view::npos ||
      text.back() == ']') {
    return false;
  }
  proxy.host = at.host;
  proxy.port = at.port;
  return true;
}

int reachBoard(Stream& stream, const BoardAddress& address, const Proxy& proxy, long long deadline, int timeoutSeconds,
               std::string& why, bool reservedPort) {
  if (proxy.host.empty()) {
    return tcpConnect(stream, address.host, address.port, deadline, timeoutSeconds, why, reservedPort) ? exitSuccess : exitNoConnection;
  }
  const std::string name = (proxy.host.find(':') != std::string::npos ? "[" + proxy.host + "]" : proxy.host) + ":" + std::to_string(proxy.port);
  if (!tcpConnect(stream, proxy.host, proxy.port, deadline, timeoutSeconds, why)) {
    why = "the proxy " + name + ": " + why;
    return exitNoConnection;
  }
  int result = logIn(stream, proxy, deadline, name, why);
  if (result == exitSuccess) result = connectThrough(stream, address, deadline, name, why);
  if (result != exitSuccess) streamClose(stream);
  return result;
}
