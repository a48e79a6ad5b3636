#include <openssl/evp.h>

#include <algorithm>

#include "transport/websocket.h"

namespace {
enum Opcode : unsigned char { continuation = 0, text = 1, binary = 2, close = 8, ping = 9, pong = 10 };

bool fail(WebSocketReader& reader, std::string why) {
  reader.fault = std::move(why);
  return false;
}

// A message's payload as the line's data: as it is, or base64 decoded.
bool deliver(WebSocketReader& reader, std::string_view payload) {
  if (!reader.base64) {
    reader.data.append(payload);
    return true;
  }
  std::string clean;
  for (const char c : payload) {
    if (c != '\r' && c != '\n' && c != ' ') clean += c;
  }
  if (clean.size() % 4 != 0) return fail(reader, "a base64 message that is no base64");
  std::string decoded(clean.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                     reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
  if (length < 0) return fail(reader, "a base64 message that is no base64");
  const size_t padding = clean.empty() ? 0 : (clean.back() == '=') + (clean.size() > 1 && clean[clean.size() - 2] == '=');
  reader.data.append(decoded, 0, static_cast<size_t>(length) - padding);
  return true;
}

// One whole frame: its opcode, whether it ends its message, and its payload.
bool take(WebSocketReader& reader, unsigned char opcode, bool last, std::string_view payload) {
  switch (opcode) {
    case ping: reader.replies += webSocketFrame(pong, payload, 0x5a5a5a5a); return true;
    case pong: return true;
    case close:
      if (!reader.closed) reader.replies += webSocketFrame(close, payload.substr(0, 2), 0x5a5a5a5a);
      reader.closed = true;
      return true;
    case continuation:
    case text:
    case binary: {
      if ((opcode == continuation) != reader.inMessage) {
        return fail(reader, opcode == continuation ? "a continuation frame with no message begun" : "a message begun inside another");
      }
      if (opcode != continuation && last) return deliver(reader, payload);  // the common case: one frame, one message
      if (reader.message.size() + payload.size() > webSocketMessageMost) {
        return fail(reader, "a message of more than " + std::to_string(webSocketMessageMost >> 20) + " MB");
      }
      reader.message.append(payload);
      reader.inMessage = !last;
      if (!last) return true;
      std::string whole;
      whole.swap(reader.message);
      return deliver(reader, whole);
    }
    default: return fail(reader, "a frame of the unknown opcode " + std::to_string(opcode));
  }
}
}  // namespace

bool readWebSocketFrames(WebSocketReader& reader, std::string_view bytes) {
  if (!reader.fault.empty()) return false;
  reader.input.append(bytes);
  size_t at = 0;
  for (;;) {
    const std::string_view rest = std::string_view(reader.input).substr(at);
    if (rest.size() < 2) break;
    const auto first = static_cast<unsigned char>(rest[0]), second = static_cast<unsigned char>(rest[1]);
    if ((first & 0x70) != 0) return fail(reader, "a frame with reserved bits set");
    if ((second & 0x80) != 0) return fail(reader, "a masked frame (a server's frames are never masked)");
    const unsigned char opcode = first & 0x0F;
    uint64_t length = second & 0x7F;
    size_t head = 2;
    if (length >= 126) {
      head += length == 126 ? 2 : 8;
      if (rest.size() < head) break;
      length = 0;
      for (size_t i = 2; i < head; ++i) length = length << 8 | static_cast<unsigned char>(rest[i]);
    }
    if (opcode >= close && (length > 125 || !(first & 0x80))) return fail(reader, "a control frame longer than 125 bytes or in pieces");
    if (length > webSocketMessageMost) {
      return fail(reader, "a frame of " + std::to_string(length) + " bytes, more than the " + std::to_string(webSocketMessageMost >> 20) +
                              " MB Pelko takes");
    }
    if (rest.size() < head + length) break;
    if (!take(reader, opcode, (first & 0x80) != 0, rest.substr(head, static_cast<size_t>(length)))) return false;
    at += head + static_cast<size_t>(length);
  }
  reader.input.erase(0, at);
  return true;
}

std::string webSocketFrame(unsigned char opcode, std::string_view payload, uint32_t mask) {
  std::string frame{static_cast<char>(0x80 | opcode)};
  if (payload.size() < 126) {
    frame += static_cast<char>(0x80 | payload.size());
  } else if (payload.size() <= 0xFFFF) {
    frame += {static_cast<char>(0x80 | 126), static_cast<char>(payload.size() >> 8), static_cast<char>(payload.size() & 0xFF)};
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(static_cast<uint64_t>(payload.size()) >> shift & 0xFF);
  }
  const char key[4] = {static_cast<char>(mask >> 24), static_cast<char>(mask >> 16), static_cast<char>(mask >> 8), static_cast<char>(mask)};
  frame.append(key, 4);
  const size_t start = frame.size();
  frame.append(payload);
  for (size_t i = 0; i < payload.size(); ++i) frame[start + i] = static_cast<char>(frame[start + i] ^ key[i % 4]);
  return frame;
}
