// RLogin boards (RFC 1282, rlogin://HOST[:PORT], port 513): the handshake (the local user, the
// board's user, the terminal "ansi/38400"), the board's NUL that takes it, and then a line
// eight bits clean. The board's requests come only as TCP urgent data, read apart from the data
// (never in line), so no byte of a file is taken for one: 0x80 asks for the window size, which
// is answered 25 x 80; the flow-control requests (0x02, 0x10, 0x20) are taken and change nothing.
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "exit_codes.h"
#include "files/text_file.h"
#include "files/transcript.h"
#include "platform/terminal/clock.h"
#include "transport/link.h"
#include "transport/tcp_stream.h"

namespace {
constexpr unsigned char windowSizeRequest = 0x80;
// How long the answer to a window-size request may take to go out.
constexpr int answerMs = 10000;

// The window size as RFC 1282 gives it: the magic cookie FF FF 's' 's', then rows, columns and
// the pixel sizes (none), each 16 bits in network order.
std::string windowSize() { return std::string{'\xFF', '\xFF', 's', 's', 0, 25, 0, 80, 0, 0, 0, 0}; }

// Takes the board's urgent request, if one has come, before the data is read.
void takeRequest(Stream& stream) {
  char request = 0;
  if (recv(stream.socket, &request, 1, MSG_OOB | MSG_DONTWAIT) != 1) return;  // none (EINVAL) or not yet
  if (static_cast<unsigned char>(request) & windowSizeRequest) streamWrite(stream, windowSize(), answerMs);
}

long readSome(Stream& stream, char* into, size_t most) {
  takeRequest(stream);
  return tcpStreamOps().readSome(stream, into, most);
}
long writeSome(Stream& stream, std::string_view bytes) { return tcpStreamOps().writeSome(stream, bytes); }
bool hasBuffered(Stream& stream) { return tcpStreamOps().hasBuffered(stream); }
void closeSocket(Stream& stream) { tcpStreamOps().close(stream); }

constexpr StreamOps rloginOps{readSome, writeSome, hasBuffered, nullptr, closeSocket, POLLOUT};

// Who calls, as the local user of the handshake.
std::string localUser() {
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? entry->pw_name : "pelko";
}

// The port the call comes from, for the log: a classic server takes only a reserved one.
void sayPort(const Stream& stream, bool proxied) {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  getsockname(stream.socket, reinterpret_cast<sockaddr*>(&local), &length);
  const int port = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                                     : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
  if (proxied) say("RLogin through the proxy: the board sees the proxy's port.");
  else if (port < 1024) say("RLogin from the reserved port " + std::to_string(port) + ".");
  else say("RLogin from port " + std::to_string(port) + " (no reserved port: Pelko may not bind one; boards take any, classic servers only a reserved one).");
}

int connectRlogin(Link& link, const BoardAddress& address, const ConnectOptions& options, int timeoutSeconds, std::string& why) {
  const long long deadline = monotonicMilliseconds() + timeoutSeconds * 1000LL;
  const bool proxied = !options.proxy.host.empty();
  if (const int reached = reachBoard(link.stream, address, options.proxy, deadline, timeoutSeconds, why, true); reached != exitSuccess) {
    return reached;
  }
  link.stream.ops = &rloginOps;
  sayPort(link.stream, proxied);
  const std::string handshake = std::string(1, '\0') + localUser() + '\0' + options.user + '\0' + "ansi/38400" + '\0';
  if (streamWrite(link.stream, handshake, timeoutSeconds * 1000) != WriteResult::sent) {
    why = "the board took nothing that Pelko sent";
    return exitNoConnection;
  }
  char answer[256];
  long got = 0;
  const ReadResult read = streamRead(link.stream, answer, 1, got, static_cast<int>(std::max(0LL, deadline - monotonicMilliseconds())));
  if (read != ReadResult::data) {
    why = read == ReadResult::closed ? "the board hung up at the RLogin handshake" : "No answer within " + std::to_string(timeoutSeconds) + " seconds";
    return exitNoConnection;
  }
  if (answer[0] == '\0') return exitSuccess;
  // A refusal is a message instead of the NUL (after a byte 1, by custom).
  std::string said(answer[0] == '\1' ? "" : std::string(1, answer[0]));
  while (streamRead(link.stream, answer, sizeof answer, got, 1000) == ReadResult::data && said.size() < 200) said.append(answer, static_cast<size_t>(got));
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  why = "the board refused the RLogin handshake: \"" + shownText(quotedPart(said)) + "\"";
  return exitLoginRefused;
}
}  // namespace

extern const Transport rloginTransport{"rlogin://", 513, false, connectRlogin, nullptr, nullptr, false};
