#include "transport/telnet.h"

#include <sys/socket.h>

#include <cstring>
#include <memory>

#include "exit_codes.h"
#include "platform/terminal/clock.h"
#include "transport/proxy.h"

namespace {
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char optBinary = 0, optEcho = 1, optSga = 3, optTtype = 24, optNaws = 31;
constexpr unsigned char ttypeIs = 0, ttypeSend = 1;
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


// The board's data comes as NVT text: CR NUL is a bare CR.
bool nvtFromBoard(const Telnet& link) { return !link.remote[optBinary] && !link.eightBitFromBoard; }

// The length of the run of plain data at the start of the bytes: up to the next IAC, or on an
// NVT line the next CR too (its NUL is dropped). Found with memchr, as nearly every byte of a
// transfer is plain.
size_t plainDataRun(std::string_view bytes, bool nvt) {
  const void* iac = std::memchr(bytes.data(), IAC, bytes.size());
  size_t run = iac == nullptr ? bytes.size() : static_cast<size_t>(static_cast<const char*>(iac) - bytes.data());
  if (nvt) {
    const void* cr = std::memchr(bytes.data(), '\r', run);
    if (cr != nullptr) run = static_cast<size_t>(static_cast<const char*>(cr) - bytes.data());
  }
  return run;
}
}  // namespace

std::string telnetOpening(Telnet& link) {
  std::string asks;
  command(asks, WILL, optBinary);
  command(asks, DO, optBinary);
  command(asks, DO, optSga);
  link.localAsked[optBinary] = link.remoteAsked[optBinary] = link.remoteAsked[optSga] = true;
  return asks;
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

std::string telnetEncode(const Telnet& link, std::string_view data, LineText kind) {
  std::string out;
  out.reserve(data.size() + 16);
  const bool nvt = !link.local[optBinary];
  for (size_t i = 0; i < data.size(); ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    out += data[i];
    if (c == IAC) out += data[i];
    // On an NVT line CR LF is a line end and CR NUL a bare CR: a file's every CR is a bare one.
    if (c == '\r' && nvt && (kind == LineText::bytes || i + 1 == data.size() || data[i + 1] != '\n')) out += '\0';
  }
  return out;
}
void telnetTransferStarts(Telnet& link) {
  if (link.remoteAsked[optBinary]) link.eightBitFromBoard = true;
}

namespace {
Telnet& telnetOf(const Link& link) { return *static_cast<Telnet*>(link.protocolState.get()); }

void decodeOnLink(Link& link, std::string_view received, std::string& data, std::string& replies) {
  telnetDecode(telnetOf(link), received, data, replies);
}
std::string encodeOnLink(const Link& link, std::string_view data, LineText kind) { return telnetEncode(telnetOf(link), data, kind); }
void transferStartsOnLink(Link& link) { telnetTransferStarts(telnetOf(link)); }

constexpr LineProtocol telnetProtocol{decodeOnLink, encodeOnLink, transferStartsOnLink};

int connectTelnet(Link& link, const BoardAddress& address, const ConnectOptions& options, int timeoutSeconds, std::string& why) {
  const long long deadline = monotonicMilliseconds() + timeoutSeconds * 1000LL;
  if (const int reached = reachBoard(link.stream, address, options.proxy, deadline, timeoutSeconds, why); reached != exitSuccess) {
    return reached;
  }
  // The Synch's IAC comes as urgent data: taken in line it reaches the decoder with its DM, which
  // carries no data.
  const int on = 1;
  setsockopt(link.stream.socket, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
  return telnetOver(link, timeoutSeconds, why);
}
}  // namespace

int telnetOver(Link& link, int timeoutSeconds, std::string& why) {
  auto telnet = std::make_shared<Telnet>();
  const std::string asks = telnetOpening(*telnet);
  link.protocol = &telnetProtocol;
  link.protocolState = telnet;
  if (streamWrite(link.stream, asks, timeoutSeconds * 1000) == WriteResult::sent) return exitSuccess;
  why = "the board took nothing that Pelko sent";
  return exitNoConnection;
}

extern const Transport telnetTransport{"", 23, false, connectTelnet, nullptr, nullptr, false};
// telnet://HOST[:PORT], the same as a bare HOST[:PORT].
extern const Transport telnetSchemeTransport{"telnet://", 23, false, connectTelnet, nullptr, nullptr, false};
