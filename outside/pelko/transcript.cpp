#include "transcript.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "platform/dos_paths.h"

namespace {
constexpr long logLimit = 256 * 1024;
std::string hidden;
std::FILE* callLog = nullptr;
}  // namespace

void say(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (callLog != nullptr) {
    std::fprintf(callLog, "%s\n", masked(line).c_str());
    std::fflush(callLog);
  }
}

bool startCallLog(const std::string& commandLine) {
  const std::string log = resolveForCreation("PELKO.LOG");
  struct stat info;
  if (!log.empty() && stat(log.c_str(), &info) == 0 && info.st_size > logLimit) {
    std::rename(log.c_str(), resolveForCreation("PELKO.OLD").c_str());
  }
  callLog = log.empty() ? nullptr : std::fopen(log.c_str(), "a");
  if (callLog == nullptr) {
    say("(PELKO.LOG cannot be written: this call is not logged.)");
    return false;
  }
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  std::fprintf(callLog, "--- %s pelko %s\n", stamp, masked(commandLine).c_str());
  return true;
}

void hideInTranscript(std::string_view secret) { hidden = secret; }

std::string masked(std::string_view text) {
  std::string result(text);
  if (!hidden.empty()) {
    // The search goes on behind the four stars, so a password made of stars is not found again in
    // its own mask, which would never end.
    for (size_t at = result.find(hidden); at != std::string::npos; at = result.find(hidden, at + 4)) {
      result.replace(at, hidden.size(), "****");
    }
  }
  return result;
}

// Backslash and quote are escaped too, so a real CR (\r) differs from a backslash and an r in the
// text (\\r). Unlike terminalText, this shows UTF-8 characters as hex, byte by byte.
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
