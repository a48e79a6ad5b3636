// Fuzzes the key decoder: any bytes, fed in one read and again in chunks whose sizes come from
// the input, then the Esc delay. The same bytes must give the same keys however the reads split
// them, and every key must be a BIOS code (with at most the mouse-motion mark).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal/key_codes.h"
#include "platform/terminal/key_decoder.h"

namespace {
std::vector<int> decodeInChunks(const uint8_t* data, size_t size, size_t seed) {
  KeyDecoder decoder;
  std::vector<int> keys;
  size_t at = 0;
  while (at < size) {
    const size_t n = std::min(1 + (seed = seed * 1103515245 + 12345) % 70, size - at);
    decoderFeed(decoder, data + at, n, keys);
    at += n;
  }
  decoderTimeout(decoder, keys);
  if (decoderWaiting(decoder)) abort();
  return keys;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  std::vector<int> keys;
  decoderFeed(decoder, data, size, keys);
  decoderTimeout(decoder, keys);
  if (decoderWaiting(decoder)) abort();
  for (int key : keys) {
    if (key < 0 || (key & ~(0xFFFF | keyMouseMotion)) != 0) abort();
  }
  const size_t seed = size == 0 ? 0 : data[0];
  if (decodeInChunks(data, size, seed) != keys || decodeInChunks(data, size, 1) != keys) abort();
  return 0;
}
