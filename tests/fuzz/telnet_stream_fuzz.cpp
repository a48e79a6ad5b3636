// Fuzzes the telnet decoder with what a board may send: the same bytes must give the same data
// and the same option answers however the reads split them, a subnegotiation never grows past
// its bound, and data encoded on a BINARY line decodes to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "telnet.h"

namespace {
void decodeInChunks(std::string_view bytes, size_t seed, std::string& data, std::string& replies) {
  Telnet link;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t n = std::min(1 + (seed = seed * 1103515245 + 12345) % 40, bytes.size() - at);
    telnetDecode(link, bytes.substr(at, n), data, replies);
    if (link.subnegotiation.size() > 256) abort();
    at += n;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  Telnet link;
  std::string data, replies;
  telnetDecode(link, input, data, replies);
  std::string chunkedData, chunkedReplies;
  decodeInChunks(input, size == 0 ? 0 : bytes[0], chunkedData, chunkedReplies);
  if (chunkedData != data || chunkedReplies != replies) abort();

  Telnet binary;
  binary.local[0] = binary.remote[0] = true;
  std::string back, ignored;
  telnetDecode(binary, telnetEncode(binary, input), back, ignored);
  if (back != input || !ignored.empty()) abort();
  return 0;
}
