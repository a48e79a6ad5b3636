// ZMODEM's frames as rz reads them, for the filter of a board's offers and the progress of a
// transfer: the start of a header, its bytes, the escaped bytes of a subpacket, and the checks.
#pragma once
#include <string>
#include <string_view>

namespace zmodem {
constexpr char ZPAD = '*', ZDLE = 0x18;
constexpr char ZBIN = 'A', ZHEX = 'B', ZBIN32 = 'C';
constexpr unsigned char ZSINIT = 2, ZACK = 3, ZFILE = 4, ZSKIP = 5, ZDATA = 10;
// The frame ends of a subpacket after ZDLE: ZCRCE and ZCRCW end the frame, ZCRCG and ZCRCQ
// go on with another subpacket.
constexpr char ZCRCE = 'h', ZCRCG = 'i', ZCRCQ = 'j', ZCRCW = 'k';

// What a look at the bytes found.
enum class Read { needMore, no, yes, unreadable };

// XON and XOFF, with or without the high bit: rz passes over them wherever they stand.
inline bool lineNoise(unsigned char c) { return (c & 0x7F) == 0x11 || (c & 0x7F) == 0x13; }
// The next pad (ZPAD, with or without the high bit) from `from`, or npos; as fast as memchr,
// since it runs over every byte of a transfer.
size_t findPad(std::string_view text, size_t from);
// How many bytes of the text are XON or XOFF.
size_t countLineNoise(std::string_view text);

// Reads the bytes of a binary header or a subpacket from text[at] as rz does: XON and XOFF are
// passed over, and ZDLE escapes a byte. `end` gets the frame end (ZCRCE to ZCRCW) when one
// comes instead of a byte. An escape that rz would read in a way of its own (CAN after ZDLE
// among them) makes the frame unreadable.
struct EscapedReader {
  std::string_view text;
  size_t at;
  Read next(unsigned char& byte, char* end);
};

// The start of a header at text[0], read as rz reads it: a pad, more pads, ZDLE and the
// format, the high bit of each ignored and XON and XOFF passed over. Its format (ZBIN, ZHEX,
// ZBIN32, or 'D' for a packed header) with `at` just past it; 0 when this is no header, with
// `more` set when the bytes so far could still begin one.
char headerStart(std::string_view text, size_t& at, bool& more);
// The header's five bytes and its check, after its start: `at` moves past them (past what rz
// takes after a hex header too: one byte, and a second one after a CR; `trailer`, when given,
// gets where those begin).
Read headerBytes(std::string_view text, size_t& at, char format, std::string& bytes, size_t* trailer = nullptr);
// True when the check (CRC-16 big-endian, or CRC-32 little-endian) is that of the bytes.
bool checked(std::string_view covered, std::string_view check, bool crc32);
}  // namespace zmodem

unsigned zmodemCrc16(std::string_view bytes, unsigned crc = 0);
unsigned zmodemCrc32(std::string_view bytes, unsigned crc = 0xFFFFFFFFu);
// A hex header of the type with four zero bytes, as a receiver sends it.
std::string zmodemHexHeader(unsigned char type);
