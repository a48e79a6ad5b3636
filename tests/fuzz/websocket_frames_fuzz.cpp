// Fuzzes the WebSocket frame reader with what a board may send after the handshake: whole or
// cut anywhere into pieces, it reads the same; it never holds more than its bound, answers
// every ping, and once the board broke the protocol it takes nothing more.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "transport/websocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  for (const bool base64 : {false, true}) {
    WebSocketReader whole;
    whole.base64 = base64;
    const bool wholeKept = readWebSocketFrames(whole, input);
    WebSocketReader pieces;
    pieces.base64 = base64;
    const size_t step = size == 0 ? 1 : bytes[0] % 7 + 1;
    bool piecesKept = true;
    for (size_t at = 0; at < size && piecesKept; at += step) piecesKept = readWebSocketFrames(pieces, input.substr(at, step));
    if (wholeKept != piecesKept || (wholeKept && (whole.data != pieces.data || whole.replies != pieces.replies))) abort();
    if (whole.message.size() > webSocketMessageMost || whole.input.size() > size) abort();
    if (!wholeKept && (whole.fault.empty() || readWebSocketFrames(whole, "\x82\x01x"))) abort();
  }
  // What Pelko frames, read back by the same rules once its mask is taken off.
  std::string frame = webSocketFrame(2, input, 0x12345678);
  const size_t head = frame.size() - size - 4;
  frame[1] = static_cast<char>(frame[1] & 0x7F);
  const char key[4] = {0x12, 0x34, 0x56, 0x78};
  std::string unmasked = frame.substr(0, head);
  for (size_t i = 0; i < size; ++i) unmasked += static_cast<char>(frame[head + 4 + i] ^ key[i % 4]);
  WebSocketReader back;
  if (size <= webSocketMessageMost && (!readWebSocketFrames(back, unmasked) || back.data != input)) abort();
  return 0;
}
