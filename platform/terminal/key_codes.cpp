// Scan codes of the printable ASCII characters on a US keyboard.
#include "platform/terminal/key_codes.h"

#include <array>

namespace {
constexpr std::array<unsigned char, 128> buildScanCodes() {
  std::array<unsigned char, 128> scan{};
  const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  const unsigned char starts[] = {0x02, 0x10, 0x1E, 0x2C};
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; rows[r][i] != 0; ++i) {
      scan[static_cast<unsigned char>(rows[r][i])] = static_cast<unsigned char>(starts[r] + i);
      scan[static_cast<unsigned char>(shifted[r][i])] = static_cast<unsigned char>(starts[r] + i);
    }
  }
  scan['\\'] = scan['|'] = 0x2B;
  scan[' '] = 0x39;
  return scan;
}
constexpr std::array<unsigned char, 128> scanCodes = buildScanCodes();
}  // namespace

int keyForCharacter(unsigned char character) {
  if (character >= 128) return character;
  if (character == '\r') return keyEnter;
  if (character == '\t') return keyTab;
  if (character == 0x1B) return keyEsc;
  if (character == 0x08) return keyBackspace;
  if (character >= 1 && character <= 26) return ctrlLetterKey(static_cast<unsigned char>('a' + character - 1));
  if (character < 32 || character == 127) return 0;
  return scanCodes[character] * 256 + character;
}

int ctrlLetterKey(unsigned char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<unsigned char>(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z') return 0;
  return scanCodes[letter] * 256 + (letter - 'a' + 1);
}
