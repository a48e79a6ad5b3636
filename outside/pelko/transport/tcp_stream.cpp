#include "transport/tcp_stream.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/terminal/clock.h"
#include "stop_signals.h"

namespace {
long readSome(Stream& stream, char* into, size_t most) {
  const ssize_t got = recv(stream.socket, into, most, MSG_DONTWAIT);
  if (got > 0) return static_cast<long>(got);
  return got < 0 && (errno == EAGAIN || errno == EINTR) ? 0 : -1;  // 0 bytes: the board hung up
}

long writeSome(Stream& stream, std::string_view bytes) {
  const ssize_t sent = send(stream.socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent >= 0) return static_cast<long>(sent);
  return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

bool hasBuffered(Stream&) { return false; }

void closeSocket(Stream& stream) {
  if (stream.socket >= 0) close(stream.socket);
}

constexpr StreamOps tcpOps{readSome, writeSome, hasBuffered, nullptr, closeSocket, POLLOUT};

// Binds the socket to a free port from 1023 down to 512; false when none may be bound.
bool bindReservedPort(int s, int family) {
  for (int port = 1023; port >= 512; --port) {
    sockaddr_storage local{};
    socklen_t length = 0;
    if (family == AF_INET6) {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&local);
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(static_cast<uint16_t>(port));
      length = sizeof *v6;
    } else {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&local);
      v4->sin_family = AF_INET;
      v4->sin_port = htons(static_cast<uint16_t>(port));
      length = sizeof *v4;
    }
    if (bind(s, reinterpret_cast<sockaddr*>(&local), length) == 0) return true;
    if (errno == EACCES || errno == EPERM) return false;
  }
  return false;
}

// A non-blocking connect that gives up at the deadline or on a stop signal.
int connectBy(const addrinfo* address, long long deadline, bool reservedPort, int& error) {
  const int s = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
  if (s < 0) {
    error = errno;
    return -1;
  }
  if (reservedPort) bindReservedPort(s, address->ai_family);
  if (connect(s, address->ai_addr, address->ai_addrlen) == 0) return s;
  if (errno == EINPROGRESS) {
    pollfd done{s, POLLOUT, 0};
    int ready = 0;
    for (long long left = deadline - monotonicMilliseconds(); left > 0 && !stopRequested; left = deadline - monotonicMilliseconds()) {
      ready = poll(&done, 1, static_cast<int>(std::min(left, 250LL)));
      if (ready != 0 && !(ready < 0 && errno == EINTR)) break;
    }
    if (stopRequested) ready = -1, errno = EINTR;
    socklen_t length = sizeof error;
    if (ready == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return s;
    if (ready == 0) error = ETIMEDOUT;
    else if (ready < 0) error = errno;
  } else {
    error = errno;
  }
  close(s);
  return -1;
}
}  // namespace

const StreamOps& tcpStreamOps() { return tcpOps; }

bool tcpConnect(Stream& stream, const std::string& host, int port, long long deadline, int timeoutSeconds, std::string& why,
                bool reservedPort) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (lookup != 0) {
    why = gai_strerror(lookup);
    return false;
  }
  int error = 0, socket = -1;
  for (const addrinfo* a = found; a != nullptr && socket < 0; a = a->ai_next) socket = connectBy(a, deadline, reservedPort, error);
  freeaddrinfo(found);
  if (socket < 0) {
    why = error == ETIMEDOUT ? "No answer within " + std::to_string(timeoutSeconds) + " seconds" : std::strerror(error);
    return false;
  }
  // A script's short sends go out at once instead of waiting for an ACK.
  const int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  stream = Stream{&tcpOps, socket, nullptr, false};
  return true;
}
