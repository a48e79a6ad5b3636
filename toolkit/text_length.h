// Fixed-width texts: padding and cutting to a length, and reading a field that may lack its NUL.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Appends blanks while the text is shorter than n characters; a longer text stays whole.
void padRight(std::string& text, size_t n);
// Makes the text exactly n characters long, cutting it or appending blanks.
void setLength(std::string& text, size_t n);
// The text of a fixed-width field: up to its first NUL, or the whole field when it has none.
std::string_view fieldText(const char* field, size_t width);
// Copies a text into a fixed-width field with its NUL (cut to width - 1); bytes after the NUL
// are left as they were.
void copyToField(char* field, size_t width, std::string_view text);
// Removes the blanks at the end of a NUL-terminated field.
void trimTrailingBlanks(char* field, size_t width);
