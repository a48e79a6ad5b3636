// Code page 437 glyphs: the bytes of the screen as UTF-8 for the terminal, and back.
#pragma once
#include <string_view>

char32_t cp437Glyph(unsigned char byte);
std::string_view cp437ToUtf8(unsigned char byte);
// The CP437 byte that shows a Unicode code point, or -1 when none does.
int unicodeToCp437(char32_t codePoint);
