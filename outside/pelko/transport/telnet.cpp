#include "transport/telnet.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "stop_signals.h"

namespace {
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char optBinary = 0, optEcho = 1, optSga = 3, optTtype = 24, optNaws = 31;
constexpr unsigned char ttypeIs = 0, ttypeSend = 1;
// How long the answers to a board's option commands may take to go out.
constexpr int answerMs = 10000;

enum DecoderState { inData, afterIac, afterVerb, inSub, inSubIac };

bool weWill(unsigned char option) {
  return option == optBinary || option == optSga || option == optTtype || option == optNaws;
}
bool theyMay(unsigned char option) { return option == optBinary || option == optSga || option == optEcho; }

void command(std::string& out, unsigned char verb, unsigned char option) {
  out += static_cast<char>(IAC);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

void windowSize(std::string& out) {
  out += std::string{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(optNaws), 0, 80, 0, 25};
  out += std::string{static_cast<char>(IAC), static_cast<char>(SE)};
}

// One option command, answered so that a state already in force, or the answer to our own
// request, is never answered again (which is what keeps two telnets from looping).
void negotiate(Telnet& link, unsigned char verb, unsigned char option, std::string& replies) {
  switch (verb) {
    case DO:
      if (!weWill(option)) {
        command(replies, WONT, option);
      } else if (!link.local[option]) {
        link.local[option] = true;
        if (!link.localAsked[option]) command(replies, WILL, option);
        if (option == optNaws) windowSize(replies);
      }
      link.localAsked[option] = false;
      break;
    case DONT:
      if (link.local[option]) {
        link.local[option] = false;
        command(replies, WONT, option);
      }
      link.localAsked[option] = false;
      break;
    case WILL:
      if (!theyMay(option)) {
        command(replies, DONT, option);
      } else if (!link.remote[option]) {
        link.remote[option] = true;
        if (!link.remoteAsked[option]) command(replies, DO, option);
      }
      link.remoteAsked[option] = false;
      break;
    default:  // WONT
      if (link.remote[option]) {
        link.remote[option] = false;
        command(replies, DONT, option);
      }
      link.remoteAsked[option] = false;
      break;
  }
}

void subnegotiation(Telnet& link, std::string& replies) {
  const std::string& sub = link.subnegotiation;
  if (sub.size() >= 2 && static_cast<unsigned char>(sub[0]) == optTtype &&
      static_cast<unsigned char>(sub[1]) == ttypeSend) {
    replies += std::string{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(optTtype),
                           static_cast<char>(ttypeIs)};
    replies += "ANSI";
    replies += std::string{static_cast<char>(IAC), static_cast<char>(SE)};
  }
}

// Sends every byte within timeoutMs; a board that stops reading, or a stop signal, ends it.
WriteResult sendAll(int socket, std::string_view bytes, int timeoutMs) {
  const long long deadline = monotonicMilliseconds() + timeoutMs;
  while (!bytes.empty()) {
    if (stopRequested) return WriteResult::stopped;
    const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
      continue;
    }
    if (sent < 0 && errno != EINTR && errno != EAGAIN) return WriteResult::closed;
    const long long left = deadline - monotonicMilliseconds();
    if (left <= 0) return WriteResult::timeout;
    pollfd writable{socket, POLLOUT, 0};
    poll(&writable, 1, static_cast<int>(std::min(left, 250LL)));
  }
  return WriteResult::sent;
}

// A non-blocking connect that gives up after timeoutMs.
int connectWithin(const addrinfo* address, int timeoutMs, int& error) {
  const int s = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
  if (s < 0) {
    error = errno;
    return -1;
  }
  if (connect(s, address->ai_addr, address->ai_addrlen) == 0) return s;
  if (errno == EINPROGRESS) {
    pollfd done{s, POLLOUT, 0};
    const long long deadline = monotonicMilliseconds() + timeoutMs;
    int ready = 0;
    for (long long left = timeoutMs; left > 0 && !stopRequested; left = deadline - monotonicMilliseconds()) {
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

bool splitAddress(std::string_view address, std::string& host, int& port) {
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
  port = 23;
  if (colon != std::string_view::npos) {
    const std::string_view digits = address.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    port = std::stoi(std::string(digits));
    if (port < 1 || port > 65535) return false;
  }
  return !host.empty() && host.find_first_of(" \t") == std::string::npos;
}

bool telnetConnect(Telnet& link, const std::string& host, int port, int timeoutSeconds, std::string& why) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (lookup != 0) {
    why = gai_strerror(lookup);
    return false;
  }
  int error = 0;
  for (const addrinfo* a = found; a != nullptr && link.socket < 0; a = a->ai_next) {
    link.socket = connectWithin(a, timeoutSeconds * 1000, error);
  }
  freeaddrinfo(found);
  if (link.socket < 0) {
    why = error == ETIMEDOUT ? "No answer within " + std::to_string(timeoutSeconds) + " seconds" : std::strerror(error);
    return false;
  }
  // The Synch's IAC comes as urgent data: taken in line it reaches the decoder with its DM, which
  // carries no data. A script's short sends go out at once instead of waiting for an ACK.
  const int on = 1;
  setsockopt(link.socket, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
  setsockopt(link.socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // Binary both ways and no go-aheads, asked for at once.
  std::string asks;
  command(asks, WILL, optBinary);
  command(asks, DO, optBinary);
  command(asks, DO, optSga);
  link.localAsked[optBinary] = link.remoteAsked[optBinary] = link.remoteAsked[optSga] = true;
  if (sendAll(link.socket, asks, timeoutSeconds * 1000) == WriteResult::sent) return true;
  why = "the board took nothing that Pelko sent";
  return false;
}

// The length of the run of plain data at the start of the bytes: up to the next IAC, or on an
// NVT line the next CR too (its NUL is dropped). Found with memchr, as nearly every byte of a
// transfer is plain.
// The board's data comes as NVT text: CR NUL is a bare CR.
bool nvtFromBoard(const Telnet& link) { return !link.remote[optBinary] && !link.eightBitFromBoard; }

size_t plainDataRun(std::string_view bytes, bool nvt) {
  const void* iac = std::memchr(bytes.data(), IAC, bytes.size());
  size_t run = iac == nullptr ? bytes.size() : static_cast<size_t>(static_cast<const char*>(iac) - bytes.data());
  if (nvt) {
    const void* cr = std::memchr(bytes.data(), '\r', run);
    if (cr != nullptr) run = static_cast<size_t>(static_cast<const char*>(cr) - bytes.data());
  }
  return run;
}

void telnetDecode(Telnet& link, std::string_view received, std::string& data, std::string& replies) {
  for (size_t i = 0; i < received.size(); ++i) {
    if (link.state == inData && !link.lastWasCr) {
      const size_t run = plainDataRun(received.substr(i), nvtFromBoard(link));
      data.append(received.substr(i, run));
      if (run > 0) link.lastWasCr = received[i + run - 1] == '\r';  // in binary a CR is plain
      i += run;
      if (i == received.size()) break;
    }
    const char byte = received[i];
    const auto c = static_cast<unsigned char>(byte);
    switch (link.state) {
      case inData:
        if (c == IAC) {
          link.state = afterIac;
        } else if (c == 0 && link.lastWasCr && nvtFromBoard(link)) {
          link.lastWasCr = false;  // CR NUL is a bare CR
        } else {
          data += byte;
          link.lastWasCr = c == '\r';
        }
        break;
      case afterIac:
        if (c == IAC) {
          data += byte;
          link.lastWasCr = false;
          link.state = inData;
        } else if (c >= WILL) {
          link.verb = c;
          link.state = afterVerb;
        } else if (c == SB) {
          link.subnegotiation.clear();
          link.state = inSub;
        } else {
          link.state = inData;  // NOP, GA, AYT and the like carry nothing we need
        }
        break;
      case afterVerb:
        negotiate(link, link.verb, c, replies);
        link.state = inData;
        break;
      case inSub:
        if (c == IAC) link.state = inSubIac;
        else if (link.subnegotiation.size() < 256) link.subnegotiation += byte;
        break;
      case inSubIac:
        if (c == SE) {
          subnegotiation(link, replies);
          link.state = inData;
        } else {
          if (c == IAC && link.subnegotiation.size() < 256) link.subnegotiation += byte;
          link.state = inSub;
        }
        break;
    }
  }
}

std::string telnetEncode(const Telnet& link, std::string_view data, TelnetText kind) {
  std::string out;
  out.reserve(data.size() + 16);
  const bool nvt = !link.local[optBinary];
  for (size_t i = 0; i < data.size(); ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    out += data[i];
    if (c == IAC) out += data[i];
    // On an NVT line CR LF is a line end and CR NUL a bare CR: a file's every CR is a bare one.
    if (c == '\r' && nvt && (kind == TelnetText::bytes || i + 1 == data.size() || data[i + 1] != '\n')) out += '\0';
  }
  return out;
}
ReadResult telnetRead(Telnet& link, std::string& data, int timeoutMs) {
  if (link.closed) return ReadResult::closed;
  const long long deadline = monotonicMilliseconds() + timeoutMs;
  const size_t before = data.size();
  for (;;) {
    // With no time to wait (a relay that has polled already), straight to the read.
    pollfd readable{link.socket, POLLIN, 0};
    if (timeoutMs > 0 && poll(&readable, 1, static_cast<int>(std::max(0LL, deadline - monotonicMilliseconds()))) <= 0) {
      return ReadResult::timeout;  // a signal counts as a timeout: the caller looks
    }
    char bytes[65536];  // a transfer arrives in pieces this large: fewer calls
    const ssize_t got = recv(link.socket, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got < 0 && errno == EAGAIN && timeoutMs <= 0) return ReadResult::timeout;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      link.closed = true;
      return ReadResult::closed;
    }
    std::string replies;
    telnetDecode(link, std::string_view(bytes, static_cast<size_t>(got)), data, replies);
    if (!replies.empty() && sendAll(link.socket, replies, answerMs) != WriteResult::sent) {
      link.closed = true;  // a board that takes no answers is not talking
      return ReadResult::closed;
    }
    if (data.size() > before) return ReadResult::data;
    // Bytes that were only commands (a flood of them as well): the deadline and a stop still
    // end the wait.
    if (timeoutMs <= 0 || stopRequested || monotonicMilliseconds() >= deadline) return ReadResult::timeout;
  }
}

WriteResult telnetWrite(Telnet& link, std::string_view data, int timeoutMs) {
  if (link.closed) return WriteResult::closed;
  const WriteResult result = sendAll(link.socket, telnetEncode(link, data, TelnetText::lines), timeoutMs);
  if (result == WriteResult::closed) link.closed = true;
  return result;
}

void telnetTransferStarts(Telnet& link) {
  if (link.remoteAsked[optBinary]) link.eightBitFromBoard = true;
}

void telnetClose(Telnet& link) {
  if (link.socket >= 0) close(link.socket);
  link.socket = -1;
  link.closed = true;
}
