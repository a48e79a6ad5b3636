// Decoding terminal input into BIOS key codes: a switch for each kind of sequence (CSI by its
// final byte, SS3, Esc with a key, control bytes, UTF-8), with the modifier arithmetic shared.
#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/dos/cp437.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/utf8.h"

namespace {
constexpr unsigned char esc = 0x1B;
constexpr size_t needMore = 0;
constexpr size_t longestSequence = 48;  // a CSI longer than this without its final byte is garbage

// A navigation or function key and what Shift, Ctrl and Alt make of it.
struct ModifiedKey {
  int plain, shift, ctrl, alt;
};

constexpr ModifiedKey upKey{keyUp, keyUp, 0x8D00, 0x9800};
constexpr ModifiedKey downKey{keyDown, keyDown, 0x9100, keyAltDown};
constexpr ModifiedKey rightKey{keyRight, keyRight, keyCtrlRight, 0x9D00};
constexpr ModifiedKey leftKey{keyLeft, keyLeft, keyCtrlLeft, 0x9B00};
constexpr ModifiedKey homeKey{keyHome, keyHome, keyCtrlHome, 0x9700};
constexpr ModifiedKey endKey{keyEnd, keyEnd, keyCtrlEnd, 0x9F00};
constexpr ModifiedKey insKey{keyIns, keyIns, 0x9200, 0xA200};
constexpr ModifiedKey delKey{keyDel, keyDel, 0x9300, 0xA300};
constexpr ModifiedKey pgUpKey{keyPgUp, keyPgUp, 0x8400, 0x9900};
constexpr ModifiedKey pgDnKey{keyPgDn, keyPgDn, 0x7600, 0xA100};

// F1 to F12: index 0 to 11.
ModifiedKey functionKey(int index) {
  if (index < 10) {
    return ModifiedKey{0x3B00 + index * 256, 0x5400 + index * 256, 0x5E00 + index * 256,
                       0x6800 + index * 256};
  }
  const int i = index - 10;
  return ModifiedKey{0x8500 + i * 256, 0x8700 + i * 256, 0x8900 + i * 256, 0x8B00 + i * 256};
}

// The xterm modifier parameter m: m - 1 adds Shift 1, Alt 2, Ctrl 4 (lock bits ignored).
int withModifiers(const ModifiedKey& key, int modifierParameter) {
  const int mods = modifierParameter > 1 ? (modifierParameter - 1) & 7 : 0;
  if (mods & 4) return key.ctrl;
  if (mods & 2) return key.alt;
  if (mods & 1) return key.shift;
  return key.plain;
}

// A key given by its Unicode code point and modifiers (kitty's CSI u and xterm's CSI 27;m;cp ~).
int extendedKey(long codePoint, int modifierParameter) {
  const int mods = modifierParameter > 1 ? (modifierParameter - 1) & 7 : 0;
  const bool shift = mods & 1, alt = mods & 2, ctrl = mods & 4;
  switch (codePoint) {
    case 13: return ctrl ? keyCtrlEnter : alt ? 0x1C00 : keyEnter;
    case 9: return shift ? keyShiftTab : ctrl ? 0x9400 : alt ? 0xA500 : keyTab;
    case 8:
    case 127: return ctrl ? keyCtrlBackspace : alt ? 0x0E00 : keyBackspace;
    case 27: return keyEsc;
    case 32: return 0x3920;
    default: break;
  }
  if ((codePoint >= 'a' && codePoint <= 'z') || (codePoint >= 'A' && codePoint <= 'Z')) {
    const unsigned char lower = static_cast<unsigned char>(codePoint | 0x20);
    if (ctrl) return ctrlLetterKey(lower);
    if (alt) return lower == 'm' ? keyCtrlM : keyForCharacter(lower) & 0xFF00;
    return keyForCharacter(shift ? static_cast<unsigned char>(lower - 32) : lower);
  }
  if (ctrl || alt) return 0;
  if (codePoint > 32 && codePoint < 127) return keyForCharacter(static_cast<unsigned char>(codePoint));
  if (codePoint >= 128 && codePoint < 0xE000) {
    const int byte = unicodeToCp437(static_cast<char32_t>(codePoint));
    if (byte >= 128) return byte;
  }
  return 0;
}

struct Csi {
  unsigned char marker = 0;  // '<', '>', '?' or '=' right after the bracket, or 0
  unsigned char final = 0;
  long params[8] = {};
  int count = 0;
};

void parseParameters(const unsigned char* p, size_t n, Csi& csi) {
  long value = 0;
  bool inSubParameter = false;
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (c >= '0' && c <= '9') {
      if (!inSubParameter && value < 1000000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ':') {
      inSubParameter = true;
    } else if (c == ';') {
      if (csi.count < 8) csi.params[csi.count++] = value;
      value = 0;
      inSubParameter = false;
      any = true;
    }
  }
  if (any && csi.count < 8) csi.params[csi.count++] = value;
}

long parameter(const Csi& csi, int index, long fallback) {
  return index < csi.count && csi.params[index] != 0 ? csi.params[index] : fallback;
}

void decodeMouse(KeyDecoder& decoder, const Csi& csi, std::vector<int>& out) {
  if (csi.count < 3) return;
  const long buttons = csi.params[0];
  const int column = static_cast<int>(std::clamp(csi.params[1], 1L, 1000L)) - 1;
  const int row = static_cast<int>(std::clamp(csi.params[2], 1L, 1000L)) - 1;
  const bool press = csi.final == 'M';
  if (buttons & 64) {  // the wheel moves the bar like the pointer does
    if ((buttons & 3) < 2) out.push_back(((buttons & 1) ? keyDown : keyUp) | keyMouseMotion);
    return;
  }
  if (buttons & 32) {
    if (decoder.mouseRow >= 0) {
      const int dy = std::clamp(row - decoder.mouseRow, -25, 25);
      const int dx = std::clamp(column - decoder.mouseColumn, -80, 80);
      for (int i = 0; i < std::abs(dy); ++i) out.push_back((dy < 0 ? keyUp : keyDown) | keyMouseMotion);
      for (int i = 0; i < std::abs(dx); ++i) out.push_back((dx < 0 ? keyLeft : keyRight) | keyMouseMotion);
    }
  } else if (press && (buttons & 3) == 0) {
    out.push_back(keyEnter);
  } else if (press && (buttons & 3) == 2) {
    out.push_back(keyEsc);
  }
  decoder.mouseRow = row;
  decoder.mouseColumn = column;
}

void decodeCsi(KeyDecoder& decoder, const Csi& csi, std::vector<int>& out) {
  if (csi.marker == '<') {
    if (csi.final == 'M' || csi.final == 'm') decodeMouse(decoder, csi, out);
    return;
  }
  if (csi.marker != 0) return;  // replies to queries, never keys
  const int m = static_cast<int>(parameter(csi, 1, 1));
  int key = 0;
  switch (csi.final) {
    case 'A': key = withModifiers(upKey, m); break;
    case 'B': key = withModifiers(downKey, m); break;
    case 'C': key = withModifiers(rightKey, m); break;
    case 'D': key = withModifiers(leftKey, m); break;
    case 'H': key = withModifiers(homeKey, m); break;
    case 'F': key = withModifiers(endKey, m); break;
    case 'P': case 'Q': case 'R': case 'S':
      key = withModifiers(functionKey(csi.final - 'P'), m);
      break;
    case 'Z': key = keyShiftTab; break;
    case 'u': key = extendedKey(parameter(csi, 0, 0), m); break;
    case '~':
      switch (parameter(csi, 0, 0)) {
        case 1: case 7: key = withModifiers(homeKey, m); break;
        case 2: key = withModifiers(insKey, m); break;
        case 3: key = withModifiers(delKey, m); break;
        case 4: case 8: key = withModifiers(endKey, m); break;
        case 5: key = withModifiers(pgUpKey, m); break;
        case 6: key = withModifiers(pgDnKey, m); break;
        case 11: case 12: case 13: case 14: case 15:
          key = withModifiers(functionKey(static_cast<int>(csi.params[0]) - 11), m);
          break;
        case 17: case 18: case 19: case 20: case 21:
          key = withModifiers(functionKey(static_cast<int>(csi.params[0]) - 12), m);
          break;
        case 23: case 24:
          key = withModifiers(functionKey(static_cast<int>(csi.params[0]) - 13), m);
          break;
        case 27: key = extendedKey(parameter(csi, 2, 0), m); break;
        default: break;
      }
      break;
    default: break;
  }
  if (key != 0) out.push_back(key);
}

// ESC [ ...: returns the bytes used, or needMore.
size_t decodeCsiSequence(KeyDecoder& decoder, const unsigned char* p, size_t n, std::vector<int>& out) {
  if (n >= 3 && p[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A to ESC [ [ E
    if (n < 4) return needMore;
    if (p[3] >= 'A' && p[3] <= 'E') out.push_back(keyF1 + (p[3] - 'A') * 256);
    return 4;
  }
  size_t i = 2;
  Csi csi;
  if (i < n && p[i] >= 0x3C && p[i] <= 0x3F) csi.marker = p[i++];
  const size_t parametersStart = i;
  while (i < n && p[i] >= 0x20 && p[i] <= 0x3F) ++i;
  const size_t parametersEnd = i;
  while (i < n && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
  if (i >= n) {
    if (n <= longestSequence) return needMore;
    decoder.discarding = true;  // the rest of it is dropped as it arrives
    return n;
  }
  if (p[i] < 0x40 || p[i] > 0x7E) return i;  // broken off by a byte that is no part of it: drop
  // Overlong, though whole in this read: dropped, as it is when its tail arrives later.
  if (i > longestSequence) return i + 1;
  csi.final = p[i];
  parseParameters(p + parametersStart, parametersEnd - parametersStart, csi);
  decodeCsi(decoder, csi, out);
  return i + 1;
}

size_t decodeSs3(const unsigned char* p, size_t n, std::vector<int>& out) {
  if (n < 3) return needMore;
  switch (p[2]) {
    case 'A': out.push_back(keyUp); break;
    case 'B': out.push_back(keyDown); break;
    case 'C': out.push_back(keyRight); break;
    case 'D': out.push_back(keyLeft); break;
    case 'H': out.push_back(keyHome); break;
    case 'F': out.push_back(keyEnd); break;
    case 'M': out.push_back(keyEnter); break;
    case 'P': case 'Q': case 'R': case 'S': out.push_back(keyF1 + (p[2] - 'P') * 256); break;
    default: break;
  }
  return 3;
}

size_t decodeEscape(KeyDecoder& decoder, const unsigned char* p, size_t n, std::vector<int>& out) {
  if (n < 2) return needMore;
  const unsigned char next = p[1];
  if (next == '[') return decodeCsiSequence(decoder, p, n, out);
  if (next == 'O') return decodeSs3(p, n, out);
  if (next == 'm' || next == 'M') {  // Alt-M: Ctrl-M on terminals that send Ctrl-M as CR
    out.push_back(keyCtrlM);
    return 2;
  }
  if (next > 0x20 && next < 0x7F) return 2;  // Alt with another key: no meaning here
  out.push_back(keyEsc);                      // Esc followed by a key of its own
  return 1;
}

size_t decodeUtf8(const unsigned char* p, size_t n, std::vector<int>& out) {
  const Utf8Char c = decodeUtf8Char(p, n);
  if (c.kind == Utf8Char::Short) return needMore;
  if (c.kind == Utf8Char::Broken) return c.length;  // not a lead byte, or broken: drop what came of it
  const int byte = unicodeToCp437(c.codePoint);
  if (byte >= 128) out.push_back(byte);
  return c.length;
}

size_t decodeControl(unsigned char c, std::vector<int>& out) {
  switch (c) {
    case 0x0D: out.push_back(keyEnter); break;
    case 0x0A: out.push_back(keyCtrlEnter); break;
    case 0x09: out.push_back(keyTab); break;
    case 0x08: out.push_back(keyCtrlBackspace); break;
    case 0x7F: out.push_back(keyBackspace); break;
    case 0x00: out.push_back(0x0300); break;
    case 0x1C: out.push_back(0x2B1C); break;
    case 0x1D: out.push_back(0x1B1D); break;
    case 0x1E: out.push_back(0x071E); break;
    case 0x1F: out.push_back(0x0C1F); break;
    default: out.push_back(ctrlLetterKey(static_cast<unsigned char>('a' + c - 1))); break;
  }
  return 1;
}

size_t decodeOne(KeyDecoder& decoder, const unsigned char* p, size_t n, std::vector<int>& out) {
  const unsigned char c = p[0];
  if (c == esc) return decodeEscape(decoder, p, n, out);
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(keyForCharacter(c));
    return 1;
  }
  if (c >= 0x80) return decodeUtf8(p, n, out);
  return decodeControl(c, out);
}

void consumePending(KeyDecoder& decoder, std::vector<int>& out) {
  size_t start = 0;
  while (start < decoder.pendingLength) {
    const size_t used = decodeOne(decoder, decoder.pending.data() + start, decoder.pendingLength - start, out);
    if (used == needMore) break;
    start += used;
  }
  std::memmove(decoder.pending.data(), decoder.pending.data() + start, decoder.pendingLength - start);
  decoder.pendingLength -= start;
}
}  // namespace

void decoderFeed(KeyDecoder& decoder, const unsigned char* bytes, size_t length, std::vector<int>& out) {
  for (size_t i = 0; i < length; ++i) {
    if (decoder.pendingLength == decoder.pending.size()) consumePending(decoder, out);
    if (decoder.discarding) {
      const unsigned char c = bytes[i];
      if (c >= 0x20 && c <= 0x7E) {
        decoder.discarding = c < 0x40;  // its final byte ends the overlong sequence
        continue;
      }
      decoder.discarding = false;
    }
    // Still full: an endless broken sequence, dropped whole.
    if (decoder.pendingLength == decoder.pending.size()) decoder.pendingLength = 0;
    decoder.pending[decoder.pendingLength++] = bytes[i];
  }
  consumePending(decoder, out);
}

void decoderTimeout(KeyDecoder& decoder, std::vector<int>& out) {
  if (decoder.pendingLength == 1 && decoder.pending[0] == esc) out.push_back(keyEsc);
  decoder.pendingLength = 0;
}

bool decoderWaiting(const KeyDecoder& decoder) { return decoder.pendingLength > 0; }

void decoderReset(KeyDecoder& decoder) { decoder = KeyDecoder{}; }
