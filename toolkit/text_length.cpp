// Padding, cutting and copying of fixed-width texts.
#include "toolkit/text_length.h"

#include <cstring>

// Pads, cuts and copies fixed-width texts; fieldText finds where a field's text ends, and trimming
// works back from there.
void padRight(std::string& text, size_t n) {
  if (text.size() < n) text.append(n - text.size(), ' ');
}

void setLength(std::string& text, size_t n) { text.resize(n, ' '); }

std::string_view fieldText(const char* field, size_t width) {
  const void* end = std::memchr(field, 0, width);
  return std::string_view(field, end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - field) : width);
}

void copyToField(char* field, size_t width, std::string_view text) {
  // One byte is kept for the NUL, so "ABCDE" in a field of width 5 becomes "ABCD"; the width must
  // be at least 1.
  const size_t length = text.size() < width ? text.size() : width - 1;
  std::memcpy(field, text.data(), length);
  field[length] = 0;
}

void trimTrailingBlanks(char* field, size_t width) {
  size_t length = fieldText(field, width).size();
  while (length > 0 && field[length - 1] == ' ') --length;
  // A full field with no NUL and no blank at its end has no room for one and stays as it is.
  if (length < width) field[length] = 0;
}
