// WebSocket (RFC 6455) as web-terminal proxies speak it in front of a board's telnet port: the
// frame reader and writer, apart from any socket so that the reader can be fuzzed; the stream
// and the ws:// and wss:// transports are websocket.cpp's.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The most a board's frame, or a message in frames, may hold.
constexpr size_t webSocketMessageMost = 1 << 20;

struct WebSocketReader {
  bool base64 = false;   // the "base64" subprotocol: text frames of base64
  std::string input;     // bytes not yet a whole frame
  std::string message;   // a fragmented message so far
  bool inMessage = false;
  std::string data;      // what the frames carried, for the line to read
  std::string replies;   // frames to send back: pongs, the answer to a close
  bool closed = false;   // the board sent its close frame
  std::string fault;     // how the board broke the protocol; empty while it keeps it
};

// Takes the board's bytes in; false (with fault set) once the board has broken the protocol.
bool readWebSocketFrames(WebSocketReader& reader, std::string_view bytes);
// A frame from Pelko: masked with the mask given, as a client's must be.
std::string webSocketFrame(unsigned char opcode, std::string_view payload, uint32_t mask);
