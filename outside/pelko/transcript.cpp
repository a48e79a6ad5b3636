#include "transcript.h"

#include <cstdio>

namespace {
std::string hidden;
}

void say(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void hideInTranscript(std::string_view secret) { hidden = secret; }

std::string masked(std::string_view text) {
  std::string result(text);
  if (!hidden.empty()) {
    for (size_t at = result.find(hidden); at != std::string::npos; at = result.find(hidden, at + 4)) {
      result.replace(at, hidden.size(), "****");
    }
  }
  return result;
}

std::string shownText(std::string_view text) {
  std::string shown;
  for (unsigned char c : masked(text)) {
    if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n";
    else if (c == '\\') shown += "\\\\";
    else if (c == '"') shown += "\\\"";
    else if (c < 0x20 || c >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}
