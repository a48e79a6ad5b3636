// Case of 7-bit ASCII letters, as DOS names, hot letters and help names compare them (bytes
// from 128 up have no case here).
#pragma once
#include <string>
#include <string_view>

constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr int asciiLower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

inline std::string asciiUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiUpper(c);
  return out;
}
