// The credits image, written as rows of text with a colour for each row and for the title
// letters and frame lines; a compile-time step turns them into the 4000 bytes of the image.
#include "files/credits_image.h"

#include <string_view>

#include "platform/platform.h"

namespace {
struct ImageRow {
  std::u8string_view text;   // up to 80 characters; the rest of the row is blank
  unsigned char attribute;   // of the row's text and blanks
  unsigned char accent;      // of block, shade and frame characters on the row
};

constexpr unsigned char blue = 0x1F, yellow = 0x1E, cyan = 0x1B, green = 0x1A, grey = 0x17, red = 0x1C;

// 25 rows; the first stays blank for the "Hit Key to Continue" line written over it.
constexpr ImageRow rows[25] = {
    {u8"", yellow, yellow},
    {u8"", blue, blue},
    {u8"                   █   █ █████  ████ █████ ████  █████ █   █", blue, yellow},
    {u8"                   █  █  █     █       █   █   █   █   ██  █", blue, yellow},
    {u8"                   ███   ████   ███    █   ████    █   █ █ █", blue, yellow},
    {u8"                   █  █  █         █   █   █  █    █   █  ██", blue, yellow},
    {u8"                   █   █ █████ ████    █   █   █ █████ █   █", blue, yellow},
    {u8"", blue, blue},
    {u8"         Kestrin v" KESTRIN_RELEASE u8"  ·  the front end for the Pelko auto-downloader", blue, blue},
    {u8"                      by Mara Lindqvist  ·  Fido 1:343/72", grey, grey},
    {u8"", blue, blue},
    {u8"                        ░▒▓  It works together with  ▓▒░", cyan, cyan},
    {u8"      ╔════════════════════════════════════════════════════════════════╗", blue, cyan},
    {u8"      ║  Pelko: telnet, TLS, WebSocket, SSH, RLogin .. Kestrin project ║", blue, cyan},
    {u8"      ║  List viewer and pkunzip (stand-ins) ......... Kestrin project ║", blue, cyan},
    {u8"      ║  less, the pager behind List ................... Mark Nudelman ║", blue, cyan},
    {u8"      ║  UnZip, behind pkunzip .............................. Info-ZIP ║", blue, cyan},
    {u8"      ║  Your terminal and its font .................... their authors ║", blue, cyan},
    {u8"      ╚════════════════════════════════════════════════════════════════╝", blue, cyan},
    {u8"", blue, blue},
    {u8"      Thanks to every sysop who kept a board answering through the night,", green, green},
    {u8"                 and to everyone who ever uploaded a file list.", green, green},
    {u8"", blue, blue},
    {u8"                 Copyright (c) 2026 Lindqvist Labs.  Share it.", grey, grey},
    {u8"", red, red},
};

constexpr bool isAccent(char32_t c) {
  return c == U'█' || c == U'░' || c == U'▒' || c == U'▓' || (c >= 0x2550 && c <= 0x256C);
}

// Decodes one UTF-8 character at text[i] and moves i past it.
constexpr char32_t nextCodePoint(std::u8string_view text, size_t& i) {
  const Utf8Char c = decodeUtf8Char(text.data() + i, text.size() - i);
  i += c.kind == Utf8Char::Short ? text.size() - i : c.length;
  return c.kind == Utf8Char::Whole ? c.codePoint : U' ';
}

constexpr std::array<unsigned char, creditsImageSize> buildImage() {
  std::array<unsigned char, creditsImageSize> image{};
  for (size_t row = 0; row < 25; ++row) {
    const ImageRow& r = rows[row];
    size_t i = 0;
    for (size_t column = 0; column < 80; ++column) {
      const char32_t c = i < r.text.size() ? nextCodePoint(r.text, i) : U' ';
      image[(row * 80 + column) * 2] = cp437ByteOf(c);
      image[(row * 80 + column) * 2 + 1] = isAccent(c) ? r.accent : r.attribute;
    }
  }
  return image;
}
}  // namespace

const std::array<unsigned char, creditsImageSize> creditsImage = buildImage();

void showCreditsImage() { putScreenImage(creditsImage.data()); }
