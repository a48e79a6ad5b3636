// Fuzzes the key decoder: any bytes, fed in chunks whose sizes come from the input, then the
// Esc delay; every key must be a BIOS code (with at most the mouse-motion mark).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/key_codes.h"
#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  std::vector<int> keys;
  size_t at = 0;
  while (at < size) {
    const size_t chunk = 1 + data[at] % 7;
    const size_t n = std::min(chunk, size - at);
    decoderFeed(decoder, data + at, n, keys);
    at += n;
    if (data[at - 1] == 0xFF) decoderTimeout(decoder, keys);
  }
  decoderTimeout(decoder, keys);
  if (decoderWaiting(decoder)) abort();
  for (int key : keys) {
    if (key < 0 || (key & ~(0xFFFF | keyMouseMotion)) != 0) abort();
  }
  return 0;
}
