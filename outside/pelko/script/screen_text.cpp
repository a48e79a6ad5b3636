#include "script/screen_text.h"

#include <algorithm>

#include "platform/dos/cp437.h"
#include "platform/terminal/utf8.h"

namespace {
enum DecoderState { inText, afterEscape, inCsi, inString, inStringEscape };
constexpr unsigned char ESC = 0x1B, BEL = 0x07;
// Bounds against a board that sends no end: a row's width, a CSI's parameters, the rows kept.
constexpr size_t widest = 1024, parametersMost = 64, screenRows = 24;

void endLine(ScreenText& screen) {
  screen.ended = screen.row.substr(std::min(screen.taken, screen.row.size()));
  screen.screenful.push_back(screen.row);
  if (screen.screenful.size() > screenRows) screen.screenful.pop_front();
  screen.row.clear();
  screen.column = screen.taken = 0;
  ++screen.screenRow;
}

// The row ends where the cursor leaves it for another, or the screen is cleared: a line end
// when it holds text.
TextChange leaveRow(ScreenText& screen) {
  if (screen.row.empty()) {
    screen.column = screen.taken = 0;
    return TextChange::none;
  }
  endLine(screen);
  return TextChange::lineEnded;
}

// The screen cleared: the row ends, and nothing drawn before shows any more.
TextChange clearScreen(ScreenText& screen) {
  const TextChange change = leaveRow(screen);
  screen.screenful.clear();
  return change;
}

TextChange put(ScreenText& screen, char c) {
  if (screen.column >= widest) return TextChange::none;
  screen.taken = std::min(screen.taken, screen.column);  // drawn again from here: not matched yet
  if (screen.row.size() < screen.column) screen.row.resize(screen.column, ' ');
  screen.appended = screen.column == screen.row.size();
  if (screen.appended) screen.row += c;
  else screen.row[screen.column] = c;
  ++screen.column;
  return TextChange::wrote;
}

// The CSI's first parameter, or `otherwise` when it has none.
int firstParameter(const std::string& parameters, int otherwise) {
  int value = 0;
  size_t i = 0;
  for (; i < parameters.size() && parameters[i] >= '0' && parameters[i] <= '9' && value < 10000; ++i) value = value * 10 + (parameters[i] - '0');
  return i == 0 ? otherwise : value;
}
int secondParameter(const std::string& parameters, int otherwise) {
  const size_t semicolon = parameters.find(';');
  return semicolon == std::string::npos ? otherwise : firstParameter(parameters.substr(semicolon + 1), otherwise);
}

TextChange moveTo(ScreenText& screen, int row, size_t column) {
  TextChange change = TextChange::none;
  if (row != screen.screenRow) change = leaveRow(screen);
  screen.screenRow = row;
  screen.column = std::min(column, widest);
  return change;
}

TextChange eraseInLine(ScreenText& screen, int how) {
  if (how == 0) screen.row.resize(std::min(screen.row.size(), screen.column));
  else if (how == 1) std::fill_n(screen.row.begin(), std::min(screen.row.size(), screen.column + 1), ' ');
  else screen.row.clear();
  screen.taken = std::min(screen.taken, screen.row.size());
  return TextChange::none;
}

// A CSI's end: the cursor moves and erases that change what the row reads; colours and modes
// change nothing of the text.
TextChange csi(ScreenText& screen, unsigned char final) {
  const std::string& p = screen.parameters;
  const int n = std::max(1, firstParameter(p, 1));
  switch (final) {
    case 'C': screen.column = std::min(screen.column + static_cast<size_t>(n), widest); return TextChange::none;
    case 'D': screen.column -= std::min(screen.column, static_cast<size_t>(n)); return TextChange::none;
    case 'G':
    case '`': screen.column = std::min(static_cast<size_t>(n - 1), widest); return TextChange::none;
    case 'K': return eraseInLine(screen, firstParameter(p, 0));
    case 'J':
      if (firstParameter(p, 0) == 0) return eraseInLine(screen, 0);
      return clearScreen(screen);
    case 'H':
    case 'f': return moveTo(screen, n - 1, static_cast<size_t>(std::max(1, secondParameter(p, 1)) - 1));
    case 'd': return moveTo(screen, n - 1, screen.column);
    case 'A': return moveTo(screen, screen.screenRow - n, screen.column);
    case 'B': return moveTo(screen, screen.screenRow + n, screen.column);
    case 'E': return moveTo(screen, screen.screenRow + n, 0);
    case 'F': return moveTo(screen, screen.screenRow - n, 0);
    default: return TextChange::none;
  }
}

TextChange control(ScreenText& screen, unsigned char byte) {
  switch (byte) {
    case '\r': screen.column = 0; return TextChange::none;
    case '\n':
    case 0x0B: endLine(screen); return TextChange::lineEnded;
    case 0x0C: return clearScreen(screen);  // a form feed clears the screen
    case 0x08:
      if (screen.column > 0) --screen.column;
      return TextChange::none;
    case '\t': return put(screen, '\t');
    case ESC: screen.state = afterEscape; return TextChange::none;
    default: return TextChange::none;  // NUL, BEL and the other controls show nothing
  }
}

TextChange character(ScreenText& screen, unsigned char byte) {
  if (!screen.utf8 || (byte < 0x80 && screen.character.empty())) return put(screen, static_cast<char>(byte));
  screen.character += static_cast<char>(byte);
  const Utf8Char decoded = decodeUtf8Char(screen.character.data(), screen.character.size());
  if (decoded.kind == Utf8Char::Short) return TextChange::none;
  std::string rest;
  if (decoded.kind == Utf8Char::Broken) rest = screen.character.substr(decoded.length);
  screen.character.clear();
  const int cp437 = decoded.kind == Utf8Char::Whole ? unicodeToCp437(decoded.codePoint) : -1;
  TextChange change = put(screen, cp437 > 0 ? static_cast<char>(cp437) : '?');
  for (const char c : rest) {
    if (character(screen, static_cast<unsigned char>(c)) == TextChange::wrote) change = TextChange::wrote;
  }
  return change;
}
}  // namespace

TextChange feedScreenText(ScreenText& screen, unsigned char byte) {
  switch (screen.state) {
    case afterEscape:
      screen.state = inText;
      if (byte == '[') {
        screen.parameters.clear();
        screen.state = inCsi;
      } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
        screen.state = inString;
      } else if (byte == 'E' || byte == 'D') {
        if (byte == 'E') screen.column = 0;
        endLine(screen);
        return TextChange::lineEnded;
      } else if (byte == ESC) {
        screen.state = afterEscape;
      } else if (byte >= 0x20 && byte <= 0x2F) {
        screen.state = afterEscape;  // an intermediate: the final byte comes next
      } else if (byte < 0x20) {
        return control(screen, byte);
      }
      return TextChange::none;
    case inCsi:
      if (byte >= 0x40 && byte <= 0x7E) {
        screen.state = inText;
        return csi(screen, byte);
      }
      if (byte >= 0x20 && byte <= 0x3F) {
        if (screen.parameters.size() < parametersMost) screen.parameters += static_cast<char>(byte);
        return TextChange::none;
      }
      screen.state = inText;  // broken off: a control, or a byte no CSI holds
      return byte < 0x20 ? control(screen, byte) : TextChange::none;
    case inString:
      if (byte == BEL || byte == 0x18 || byte == 0x1A) screen.state = inText;
      else if (byte == ESC) screen.state = inStringEscape;
      return TextChange::none;
    case inStringEscape: screen.state = byte == '\\' ? inText : inString; return TextChange::none;
    default:
      if (byte < 0x20 || byte == 0x7F) return byte == 0x7F ? TextChange::none : control(screen, byte);
      return character(screen, byte);
  }
}

std::string screenfulText(const ScreenText& screen) {
  std::deque<std::string> rows = screen.screenful;
  rows.push_back(screen.row);
  while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) rows.pop_back();
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

std::string shownForm(const std::string& text, bool utf8) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') continue;
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) return "";
    shown += c;
  }
  if (!utf8) return shown;
  ScreenText converter;
  converter.utf8 = true;
  std::string converted;
  for (const char c : shown) {
    if (c == '\n') {
      converted += converter.row + '\n';
      converter.row.clear();
      converter.column = 0;
    } else {
      character(converter, static_cast<unsigned char>(c));
    }
  }
  return converted + converter.row;
}
