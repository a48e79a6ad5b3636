// Boards behind a WebSocket (ws://HOST[:PORT]/PATH, port 80; wss://, port 443, over the TLS
// stream): the opening handshake with its key checked in the answer, the subprotocol the
// web-terminal proxies speak ("binary", or "base64" where the server takes only that), then
// telnet over the frames, as the board's web page would speak it.
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/random.h>

#include <algorithm>
#include <cctype>

#include "exit_codes.h"
#include "files/transcript.h"
#include "platform/terminal/clock.h"
#include "transport/link.h"
#include "transport/telnet.h"
#include "transport/tls_stream.h"
#include "transport/websocket.h"

namespace {
constexpr unsigned char binaryOpcode = 2, textOpcode = 1;
// The most of a file a frame from Pelko carries, and how long the end of one may wait for room.
constexpr size_t framePayloadMost = 16384;
constexpr long long frameEndMs = 30000;

struct WebSocket {
  Stream below;
  WebSocketReader reader;
  std::string outgoing;  // the rest of a frame the stream below has not taken yet
};

WebSocket& socketOf(const Stream& stream) { return *static_cast<WebSocket*>(stream.state.get()); }

uint32_t randomWord() {
  uint32_t word = 0;
  if (getrandom(&word, sizeof word, 0) != sizeof word) word = static_cast<uint32_t>(monotonicMilliseconds() * 2654435761u);
  return word;
}

// Sends what the stream below takes now of the frames waiting; false when it has closed.
bool sendOutgoing(WebSocket& socket) {
  while (!socket.outgoing.empty()) {
    const long sent = socket.below.ops->writeSome(socket.below, socket.outgoing);
    if (sent < 0) return false;
    if (sent == 0) return true;
    socket.outgoing.erase(0, static_cast<size_t>(sent));
  }
  return true;
}

long readSome(Stream& stream, char* into, size_t most) {
  WebSocket& socket = socketOf(stream);
  if (socket.reader.data.empty() && !socket.reader.closed) {
    char bytes[65536];
    const long got = socket.below.ops->readSome(socket.below, bytes, sizeof bytes);
    if (got < 0) return -1;
    if (got > 0 && !readWebSocketFrames(socket.reader, std::string_view(bytes, static_cast<size_t>(got)))) {
      say("The board broke the WebSocket protocol: " + socket.reader.fault + ".");
      return -1;
    }
    socket.outgoing += socket.reader.replies;  // pongs, and the answer to a close
    socket.reader.replies.clear();
    if (!sendOutgoing(socket)) return -1;
  }
  if (socket.reader.data.empty()) return socket.reader.closed ? -1 : 0;
  const size_t taken = std::min(most, socket.reader.data.size());
  socket.reader.data.copy(into, taken);
  socket.reader.data.erase(0, taken);
  return static_cast<long>(taken);
}

std::string base64Of(const unsigned char* bytes, size_t length) {
  std::string encoded(4 * ((length + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), bytes, static_cast<int>(length));
  return encoded;
}

// Takes up to a frame's worth of the bytes. A frame the stream below took only in part is
// finished before more is framed; one that ends what was given is finished before the call
// returns, so that no part of it waits for a write that may never come.
long writeSome(Stream& stream, std::string_view bytes) {
  WebSocket& socket = socketOf(stream);
  if (!sendOutgoing(socket)) return -1;
  if (!socket.outgoing.empty()) return 0;
  const size_t taken = std::min(bytes.size(), framePayloadMost);
  const std::string_view piece = bytes.substr(0, taken);
  socket.outgoing = socket.reader.base64
                        ? webSocketFrame(textOpcode, base64Of(reinterpret_cast<const unsigned char*>(piece.data()), piece.size()), randomWord())
                        : webSocketFrame(binaryOpcode, piece, randomWord());
  if (!sendOutgoing(socket)) return -1;
  const long long deadline = monotonicMilliseconds() + frameEndMs;
  while (taken == bytes.size() && !socket.outgoing.empty()) {
    const long long left = deadline - monotonicMilliseconds();
    if (left <= 0) return -1;
    pollfd room{socket.below.socket, socket.below.ops->waitToWrite, 0};
    poll(&room, 1, static_cast<int>(std::min(left, 250LL)));
    if (!sendOutgoing(socket)) return -1;
  }
  return static_cast<long>(taken);
}

// Decoded bytes, or bytes the stream below holds decoded already.
bool hasBuffered(Stream& stream) {
  WebSocket& socket = socketOf(stream);
  return !socket.reader.data.empty() || socket.below.ops->hasBuffered(socket.below);
}

void closeSocket(Stream& stream) {
  WebSocket& socket = socketOf(stream);
  if (!socket.below.closed && !socket.reader.closed) {
    socket.outgoing += webSocketFrame(8, std::string{'\x03', '\xE8'}, randomWord());  // 1000: a normal close
    sendOutgoing(socket);
  }
  streamClose(socket.below);
}

constexpr StreamOps webSocketOps{readSome, writeSome, hasBuffered, nullptr, closeSocket, POLLOUT};

// The value of a header of the answer, its name in any case; empty when it is not there.
std::string headerValue(const std::string& answer, std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (size_t at = answer.find("\r\n"); at != std::string::npos && at + 2 < answer.size(); at = answer.find("\r\n", at + 2)) {
    const size_t colon = answer.find(':', at + 2), end = answer.find("\r\n", at + 2);
    if (colon == std::string::npos || colon > end) continue;
    std::string key = answer.substr(at + 2, colon - at - 2);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key != name) continue;
    std::string value = answer.substr(colon + 1, end - colon - 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(" \t") + 1);
    return value;
  }
  return "";
}

// The opening handshake on the connected stream, by the deadline; the exit code.
int openingHandshake(Stream& stream, WebSocket& socket, const BoardAddress& address, long long deadline, int timeoutSeconds,
                     std::string& why) {
  unsigned char nonce[16];
  for (size_t i = 0; i < sizeof nonce; i += 4) {
    const uint32_t word = randomWord();
    std::copy_n(reinterpret_cast<const unsigned char*>(&word), 4, nonce + i);
  }
  const std::string key = base64Of(nonce, sizeof nonce);
  const bool defaultPort = address.port == address.transport->defaultPort;
  const std::string hostHeader = (address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host) +
                                 (defaultPort ? "" : ":" + std::to_string(address.port));
  const std::string request = "GET " + address.path + " HTTP/1.1\r\nHost: " + hostHeader +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                              "\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: binary, base64\r\n\r\n";
  if (streamWrite(stream, request, timeoutSeconds * 1000) != WriteResult::sent) {
    why = "the board took nothing that Pelko sent";
    return exitNoConnection;
  }
  std::string answer;
  while (answer.find("\r\n\r\n") == std::string::npos) {
    char bytes[4096];
    long got = 0;
    const ReadResult read = streamRead(stream, bytes, sizeof bytes, got, static_cast<int>(std::max(0LL, deadline - monotonicMilliseconds())));
    if (read != ReadResult::data) {
      why = read == ReadResult::closed ? "the board hung up at the WebSocket handshake" : "No answer within " + std::to_string(timeoutSeconds) + " seconds";
      return exitNoConnection;
    }
    answer.append(bytes, static_cast<size_t>(got));
    if (answer.size() > 16384) {
      why = "the board's answer to the WebSocket handshake has no end";
      return exitNoConnection;
    }
  }
  const size_t end = answer.find("\r\n\r\n") + 4;
  const std::string head = answer.substr(0, end);
  if (head.compare(0, 12, "HTTP/1.1 101") != 0) {
    why = "the board did not take the WebSocket: it answered \"" + shownText(head.substr(0, head.find("\r\n"))) + "\"";
    return exitNoConnection;
  }
  const std::string accepted = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(accepted.data()), accepted.size(), digest);
  if (headerValue(head, "Sec-WebSocket-Accept") != base64Of(digest, sizeof digest)) {
    why = "the board's WebSocket answer does not hold the key Pelko sent (Sec-WebSocket-Accept)";
    return exitNoConnection;
  }
  const std::string protocol = headerValue(head, "Sec-WebSocket-Protocol");
  if (!protocol.empty() && protocol != "binary" && protocol != "base64") {
    why = "the board chose the WebSocket subprotocol \"" + shownText(protocol) + "\", which Pelko does not speak";
    return exitNoConnection;
  }
  socket.reader.base64 = protocol == "base64";
  if (!readWebSocketFrames(socket.reader, std::string_view(answer).substr(end))) {
    why = "the board broke the WebSocket protocol: " + socket.reader.fault;
    return exitNoConnection;
  }
  return exitSuccess;
}

int connectWebSocket(Link& link, const BoardAddress& address, const ConnectOptions& options, int timeoutSeconds, std::string& why) {
  const long long deadline = monotonicMilliseconds() + timeoutSeconds * 1000LL;
  Stream below;
  if (const int reached = reachBoard(below, address, options.proxy, deadline, timeoutSeconds, why); reached != exitSuccess) return reached;
  if (address.transport->trustKey != nullptr) {  // wss: TLS first, its certificate checked
    link.stream = below;
    const int started = tlsStart(link.stream, address.host, address.port, options, deadline, timeoutSeconds, link.hostKey, why);
    if (started != exitSuccess || options.trusting) return started;
    below = link.stream;
  }
  auto socket = std::make_shared<WebSocket>();
  socket->below = below;
  link.stream = Stream{&webSocketOps, below.socket, socket, false};
  if (const int opened = openingHandshake(socket->below, *socket, address, deadline, timeoutSeconds, why); opened != exitSuccess) {
    return opened;
  }
  return telnetOver(link, timeoutSeconds, why);
}

}  // namespace

extern const Transport wsTransport{"ws://", 80, false, connectWebSocket, nullptr, nullptr, true};
extern const Transport wssTransport{"wss://", 443, false, connectWebSocket, tlsTrust, "certificate (SHA-256)", true};
