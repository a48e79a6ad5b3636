// What every stream under a board's line must do, checked for each kind alike: the bytes a
// board sends are all shown to a relay that reads only when a poll or hasBuffered says so,
// writes take what they can and give up at their deadline, a read with nothing coming waits
// its time and no longer, a hang-up is seen, and close lets the descriptor go.
//
// TCP, raw, RLogin and a stream through a SOCKS5 proxy run against a loopback socket of the
// test's own (which takes the RLogin handshake or plays the proxy). SSH runs against a real sshd when the
// server test that starts one says where (CONTRACT_BOARD, the board's number in the PELKO.CFG
// of the current directory, and CONTRACT_PASSWORD); otherwise it is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/terminal/clock.h"
#include "session.h"
#include "settings.h"
#include "transport/link.h"
#include "transport/tcp_stream.h"

namespace {
// The other end of a stream, as each kind's test drives it.
struct Board {
  std::function<void(size_t)> sends;  // sends so many bytes 'y'
  std::function<void()> stopsReading;
  std::function<void()> hangsUp;
};

// Reads in small pieces, as a relay does: only when a poll of the socket or hasBuffered shows
// bytes. Every 'y' must come without a wait of more than two seconds.
void everyByteIsShown(Stream& stream, Board& board) {
  constexpr size_t count = 300000;
  board.sends(count);
  size_t seen = 0;
  long long quietSince = monotonicMilliseconds();
  while (seen < count && monotonicMilliseconds() - quietSince < 2000) {
    pollfd readable{stream.socket, POLLIN, 0};
    if (!stream.ops->hasBuffered(stream) && poll(&readable, 1, 100) <= 0) continue;
    char piece[100];
    long got = 0;
    ASSERT_NE(streamRead(stream, piece, sizeof piece, got, 0), ReadResult::closed);
    for (long i = 0; i < got; ++i) seen += piece[i] == 'y';
    if (got > 0) quietSince = monotonicMilliseconds();
  }
  EXPECT_EQ(seen, count) << "bytes that came were neither polled nor shown as buffered";
}

void writesArePartialAndKeepTheirDeadline(Stream& stream, Board& board) {
  board.stopsReading();
  const std::string lots(64 << 20, 'w');
  const long taken = stream.ops->writeSome(stream, lots);
  EXPECT_GE(taken, 0);
  EXPECT_LT(taken, static_cast<long>(lots.size())) << "a board that does not read took everything";
  const long long started = monotonicMilliseconds();
  EXPECT_EQ(streamWrite(stream, lots, 1000), WriteResult::timeout);
  const long long took = monotonicMilliseconds() - started;
  EXPECT_GE(took, 1000);
  EXPECT_LT(took, 1800);
}

void readsKeepTheirDeadline(Stream& stream) {
  char piece[100];
  long got = 0;
  // What the board says on its own at the start (a prompt) is read first.
  while (streamRead(stream, piece, sizeof piece, got, 500) == ReadResult::data) {
  }
  const long long started = monotonicMilliseconds();
  EXPECT_EQ(streamRead(stream, piece, sizeof piece, got, 700), ReadResult::timeout);
  const long long took = monotonicMilliseconds() - started;
  EXPECT_GE(took, 700);
  EXPECT_LT(took, 1200);
}

void aHangUpIsSeenAndCloseLetsGo(Stream& stream, Board& board) {
  board.hangsUp();
  char piece[4096];
  long got = 0;
  ReadResult result = ReadResult::data;
  const long long started = monotonicMilliseconds();
  while (result != ReadResult::closed && monotonicMilliseconds() - started < 5000) {
    result = streamRead(stream, piece, sizeof piece, got, 500);
  }
  EXPECT_EQ(result, ReadResult::closed);
  EXPECT_TRUE(stream.closed);
  const int socket = stream.socket;
  streamClose(stream);
  EXPECT_EQ(fcntl(socket, F_GETFD), -1) << "close left the socket open";
  EXPECT_EQ(stream.socket, -1);
}

// A loopback listener of the test's own and a TCP stream connected to it; peer is the board's
// end.
// A listener on 127.0.0.1 at the port given (0: any free one); the port it listens on.
int loopbackListener(int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof address;
  EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(listen(listener, 1), 0);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

void tcpPair(Stream& stream, int& peer) {
  int port = 0;
  const int listener = loopbackListener(port);
  std::string why;
  ASSERT_TRUE(tcpConnect(stream, "127.0.0.1", port, monotonicMilliseconds() + 5000, 5, why)) << why;
  peer = accept(listener, nullptr, nullptr);
  close(listener);
}

// Exactly `count` bytes from the peer's socket.
std::string received(int peer, size_t count) {
  std::string bytes;
  char c = 0;
  while (bytes.size() < count && recv(peer, &c, 1, 0) == 1) bytes += c;
  return bytes;
}

// What the far end of each stream does before it is a plain board: nothing (TCP, raw), the
// RLogin handshake taken and answered, or a SOCKS5 proxy's greeting and CONNECT.
void noHandshake(int) {}
void rloginHandshake(int peer) {
  std::string handshake;
  char c = 0;
  while (std::count(handshake.begin(), handshake.end(), '\0') < 4 && recv(peer, &c, 1, 0) == 1) handshake += c;
  send(peer, "", 1, 0);
  const char request = static_cast<char>(0x80);  // the window size asked for, as urgent data: never
  send(peer, &request, 1, MSG_OOB);              // seen as a byte of the data
}
// A WebSocket server's side of the opening handshake: the key answered, "binary" chosen.
void webSocketHandshake(int peer) {
  std::string request;
  char c = 0;
  while (request.find("\r\n\r\n") == std::string::npos && recv(peer, &c, 1, 0) == 1) request += c;
  const size_t at = request.find("Sec-WebSocket-Key: ") + 19;
  const std::string accepted = request.substr(at, request.find("\r\n", at) - at) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(accepted.data()), accepted.size(), digest);
  char encoded[64] = {};
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded), digest, sizeof digest);
  const std::string answer = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n") +
                             "Sec-WebSocket-Accept: " + encoded + "\r\nSec-WebSocket-Protocol: binary\r\n\r\n";
  send(peer, answer.data(), answer.size(), 0);
}
void socksHandshake(int peer) {
  EXPECT_EQ(received(peer, 3), std::string("\5\1\0", 3));
  send(peer, "\5\0", 2, 0);
  const std::string head = received(peer, 5);
  received(peer, static_cast<unsigned char>(head[4]) + 2u);  // the board's name and port
  send(peer, "\5\0\0\1\0\0\0\0\0\0", 10, 0);
}

// A stream connected by linkConnect to a loopback listener of the test's own, at the address
// given with "PORT" in it for the listener's port; peer is the far end, past its handshake.
void linkedPair(const std::string& address, void (*handshake)(int), Stream& stream, int& peer, bool proxied = false) {
  int listening = 0;
  const int listener = loopbackListener(listening);
  const std::string port = std::to_string(listening);
  std::string text = address;
  text.replace(text.find("PORT"), 4, port);
  BoardAddress board;
  ASSERT_TRUE(parseBoardAddress(text, board)) << text;
  ConnectOptions options;
  options.user = "GUEST";
  if (proxied) {
    ASSERT_TRUE(parseProxy("socks5://127.0.0.1:" + port, options.proxy));
  }
  std::thread far([&] {
    peer = accept(listener, nullptr, nullptr);
    handshake(peer);
  });
  Link link;
  std::string why;
  testing::internal::CaptureStdout();  // what the connect says of itself
  const int connected = linkConnect(link, board, options, 5, why);
  testing::internal::GetCapturedStdout();
  far.join();
  close(listener);
  ASSERT_EQ(connected, 0) << why;
  stream = link.stream;
}

// The checks, on a stream whose far end is a socket of the test's.
// How the far end sends a board's bytes: as they are, or in a WebSocket's binary frames.
std::string asTheyAre(const std::string& bytes) { return bytes; }
std::string inFrames(const std::string& bytes) {
  std::string frames;
  for (size_t at = 0; at < bytes.size(); at += 4096) {
    const std::string piece = bytes.substr(at, 4096);
    frames += std::string{'\x82', '\x7e', static_cast<char>(piece.size() >> 8), static_cast<char>(piece.size() & 0xFF)} + piece;
  }
  return frames;
}

void keepsTheContract(Stream& stream, int peer, std::string (*framed)(const std::string&) = asTheyAre) {
  std::thread sender;
  Board board{[&](size_t count) {
                sender = std::thread([peer, count, framed] {
                  const std::string bytes = framed(std::string(count, 'y'));
                  for (size_t at = 0; at < bytes.size();) {
                    const ssize_t sent = send(peer, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                    if (sent <= 0) return;
                    at += static_cast<size_t>(sent);
                  }
                });
              },
              [] {}, [&] { shutdown(peer, SHUT_RDWR); }};
  readsKeepTheirDeadline(stream);
  everyByteIsShown(stream, board);
  sender.join();
  writesArePartialAndKeepTheirDeadline(stream, board);
  aHangUpIsSeenAndCloseLetsGo(stream, board);
  close(peer);
}

TEST(StreamContract, Tcp) {
  Stream stream;
  int peer = -1;
  tcpPair(stream, peer);
  keepsTheContract(stream, peer);
}

TEST(StreamContract, Raw) {
  Stream stream;
  int peer = -1;
  linkedPair("raw://127.0.0.1:PORT", noHandshake, stream, peer);
  keepsTheContract(stream, peer);
}

TEST(StreamContract, RLogin) {
  Stream stream;
  int peer = -1;
  linkedPair("rlogin://127.0.0.1:PORT", rloginHandshake, stream, peer);
  keepsTheContract(stream, peer);
}

TEST(StreamContract, WebSocket) {
  Stream stream;
  int peer = -1;
  linkedPair("ws://127.0.0.1:PORT/board", webSocketHandshake, stream, peer);
  keepsTheContract(stream, peer, inFrames);
}

TEST(StreamContract, ThroughASocks5Proxy) {
  Stream stream;
  int peer = -1;
  linkedPair("raw://exampleboard.onion:PORT", socksHandshake, stream, peer, true);
  keepsTheContract(stream, peer);
}

// The TLS stream, through a real server (stunnel) whose far side is a
// listener of this test's: CONTRACT_ADDRESS is the board's address (the server's port), and
// CONTRACT_BACKEND the port the server connects to, where the test listens. Run by the server
// test that starts them; otherwise skipped.
TEST(StreamContract, BehindARealServer) {
  const char* address = std::getenv("CONTRACT_ADDRESS");
  const char* backend = std::getenv("CONTRACT_BACKEND");
  if (address == nullptr || backend == nullptr) GTEST_SKIP() << "run by the test against stunnel";
  int port = std::atoi(backend);
  const int listener = loopbackListener(port);
  BoardAddress board;
  ASSERT_TRUE(parseBoardAddress(address, board)) << address;
  int peer = -1;
  std::thread far([&] { peer = accept(listener, nullptr, nullptr); });
  Link link;
  std::string why;
  ASSERT_EQ(linkConnect(link, board, ConnectOptions{}, 10, why), 0) << why;
  far.join();
  close(listener);
  keepsTheContract(link.stream, peer);
}

TEST(StreamContract, Ssh) {
  const char* number = std::getenv("CONTRACT_BOARD");
  const char* password = std::getenv("CONTRACT_PASSWORD");
  if (number == nullptr || password == nullptr) GTEST_SKIP() << "run by the test against a real sshd";
  Settings settings;
  std::vector<std::string> errors;
  ASSERT_TRUE(loadSettings(settings, errors));
  const PhoneBookEntry* entry = findBoard(settings, number);
  ASSERT_NE(entry, nullptr);
  // Each check on a call of its own: the shell's commands are the board's part.
  const auto called = [&](Link& link) {
    std::string why;
    ConnectOptions options;
    ASSERT_TRUE(connectOptions(settings, *entry, password, "", options, why)) << why;
    ASSERT_EQ(linkConnect(link, entry->location, options, 10, why), 0) << why;
  };
  const auto command = [](Link& link, const std::string& text) {
    ASSERT_EQ(streamWrite(link.stream, text + "\r", 5000), WriteResult::sent);
  };
  Link link;
  Board board{[&](size_t count) { command(link, "head -c " + std::to_string(count) + " /dev/zero | tr '\\000' '\\171'"); },
              [&] { command(link, "sleep 30"); }, [&] { command(link, "exit"); }};
  called(link);
  readsKeepTheirDeadline(link.stream);
  everyByteIsShown(link.stream, board);
  aHangUpIsSeenAndCloseLetsGo(link.stream, board);
  Link writer;
  called(writer);
  Board stuck{nullptr, [&] { command(writer, "sleep 30"); }, nullptr};
  readsKeepTheirDeadline(writer.stream);
  writesArePartialAndKeepTheirDeadline(writer.stream, stuck);
  linkClose(writer);
}
}  // namespace
