// What a board's bytes show on a terminal, as text: control sequences (CSI, OSC and the other
// ESC forms) are not text, any mix of CR and LF ends a line once, a row overwritten in place
// reads as it stood last (a prompt erased with CR ESC[K is gone), and cursor moves along one row
// leave it reading as a person sees it. Bytes are CP437 characters, or UTF-8 ones turned into
// CP437 ('?' where CP437 has none). Fed one byte at a time, so that a wait knows the byte at
// which its text came.
#pragma once
#include <deque>
#include <string>

// What a byte did to the text.
enum class TextChange { none, wrote, lineEnded };

struct ScreenText {
  bool utf8 = false;  // the board sends UTF-8
  // The decoder, inside a control sequence or a UTF-8 character that a read split.
  int state = 0;
  std::string parameters;  // a CSI's
  std::string character;   // a UTF-8 character's bytes so far
  // The row being drawn and the cursor on it; the text left of `taken` has been matched already.
  std::string row;
  size_t column = 0, taken = 0;
  int screenRow = 0;  // as far as cursor positions tell
  bool appended = false;  // the last write was at the row's end
  std::string ended;      // the row the last line end finished, from where it was taken
  std::deque<std::string> screenful;  // the last rows ended, for a timeout to show
};

TextChange feedScreenText(ScreenText& screen, unsigned char byte);
// The rows of the screenful and the row being drawn, the empty ones at the end left out.
std::string screenfulText(const ScreenText& screen);
// A script's text as the screen shows it: its CRs dropped (every line end is an LF), and in
// UTF-8 turned into CP437 when the board sends UTF-8. Empty when the text holds a control
// character besides CR, LF and TAB: such a text is matched as bytes.
std::string shownForm(const std::string& text, bool utf8);
