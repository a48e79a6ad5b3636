// Turns the bytes a terminal sends into BIOS key codes: legacy bytes, CSI and SS3 sequences,
// the extended key reports (CSI cp;m u and CSI 27;m;cp ~) and SGR mouse reports.
// It is fed bytes as they arrive; a sequence cut short waits for more, and the caller
// calls decoderTimeout when no byte followed within the Esc delay.
#pragma once
#include <array>
#include <cstddef>
#include <vector>

struct KeyDecoder {
  std::array<unsigned char, 64> pending{};
  size_t pendingLength = 0;
  bool discarding = false;  // dropping the tail of an overlong sequence up to its final byte
  int mouseRow = -1;  // last pointer cell reported, -1 before the first report
  int mouseColumn = -1;
};

// Decodes what it can of the bytes and appends the keys to out; keeps an unfinished tail.
void decoderFeed(KeyDecoder& decoder, const unsigned char* bytes, size_t length, std::vector<int>& out);
// No byte came within the Esc delay: a lone Esc is the Esc key; any other unfinished sequence
// is dropped.
void decoderTimeout(KeyDecoder& decoder, std::vector<int>& out);
bool decoderWaiting(const KeyDecoder& decoder);
void decoderReset(KeyDecoder& decoder);
