// Fuzzes masks and forms: the first part of the input is a mask (and a starting text), the
// rest a stream of keys typed into a form of two fields under it. The buffers must keep their
// width and their terminator, and nothing may be read or written outside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/key_codes.h"
#include "platform/windows/window.h"
#include "support/headless.h"
#include "toolkit/field_mask.h"
#include "toolkit/form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t maskEnd = std::min(bytes.find('\n'), bytes.size());
  std::string mask = bytes.substr(0, std::min<size_t>(maskEnd, 200));
  mask.resize(std::min(mask.find('\0'), mask.size()));  // a mask is a C string
  ParsedMask parsed;
  const bool valid = parseMask(mask, parsed);
  for (const MaskPosition& p : parsed.positions) {
    for (int c = 0; c < 256; c += 17) positionAccepts(p, static_cast<unsigned char>(c));
  }
  startHeadlessConsole();
  while (openWindowCount() > 0) closeWindow();
  if (openWindow(2, 0, 22, 79, 3, 0x6E, 0x1F) == 0) abort();
  beginForm(0x30, 0x4F);
  std::vector<char> first(parsed.positions.size() + 1, 0), second(parsed.positions.size() + 1, 0);
  const std::string start = bytes.substr(std::min(maskEnd + 1, bytes.size()), 16);
  std::memcpy(first.data(), start.data(), std::min(start.size(), first.size() - 1));
  if (valid) {
    defineField(0, 0, first, mask.c_str(), static_cast<char>(data[0] % 3 == 0 ? 'M' : 0), data[0] & 1, nullptr, 1);
    defineField(2, 1, second, mask.c_str(), 'U', BlankField, nullptr, 2);
  }
  static constexpr int keys[] = {keyEnter, keyCtrlEnter, keyTab, keyShiftTab, keyUp, keyDown, keyLeft, keyRight,
                                 keyHome, keyEnd, keyCtrlHome, keyCtrlEnd, keyCtrlLeft, keyCtrlRight, keyIns,
                                 keyDel, keyBackspace, keyCtrlBackspace, keyCtrlT, keyCtrlU, keyCtrlY, keyCtrlR};
  for (size_t i = maskEnd + 17; i < size; ++i) {
    const unsigned char b = data[i];
    headlessKeys({b < 0x60 ? keys[b % (sizeof keys / sizeof keys[0])] : keyForCharacter(static_cast<unsigned char>(b & 0x7F))});
  }
  headlessKeys({keyEsc});
  readForm();
  if (valid && (first.back() != 0 || second.back() != 0 || std::strlen(first.data()) != parsed.positions.size())) abort();
  return 0;
}
