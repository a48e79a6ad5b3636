#include "zmodem/transfer_progress.h"

#include <cstdio>
#include <vector>

#include "files/transcript.h"

namespace {
constexpr long long showEveryMs = 250;

std::string rate(double bytesPerSecond) {
  char text[32];
  if (bytesPerSecond >= 1024 * 1024) std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024 * 1024));
  else std::snprintf(text, sizeof text, "%.1f KB/s", bytesPerSecond / 1024);
  return text;
}
}  // namespace

void startProgress(TransferProgress& progress, const std::string& what, long long total, long long bytes, long long nowMs) {
  progress = TransferProgress{what, total, nowMs, nowMs - showEveryMs, bytes};
}

namespace {
// Where each character of a UTF-8 text starts.
std::vector<size_t> characterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) starts.push_back(at);
  }
  return starts;
}

// The text cut in its middle to at most `most` characters, "..." where it was cut.
std::string cutInTheMiddle(const std::string& text, size_t most) {
  const std::vector<size_t> starts = characterStarts(text);
  if (starts.size() <= most) return text;
  const size_t kept = most > 3 ? most - 3 : 0, head = (kept + 1) / 2, tail = kept - head;
  return text.substr(0, starts[head]) + "..." + (tail == 0 ? "" : text.substr(starts[starts.size() - tail]));
}

// The text's first `most` characters.
std::string firstCharacters(const std::string& text, size_t most) {
  const std::vector<size_t> starts = characterStarts(text);
  return starts.size() <= most ? text : text.substr(0, starts[most]);
}
}  // namespace

std::string progressLine(const TransferProgress& progress, long long bytes, long long nowMs, size_t width) {
  std::string rest = ": " + std::to_string(bytes);
  if (progress.total >= 0) {
    rest += " of " + std::to_string(progress.total) + " bytes";
    if (progress.total > 0) rest += ", " + std::to_string(bytes * 100 / progress.total) + " %";
  } else {
    rest += " bytes";
  }
  const long long elapsed = nowMs - progress.startedMs;
  if (elapsed > 0) rest += ", " + rate(static_cast<double>(bytes - progress.startBytes) * 1000 / static_cast<double>(elapsed));
  // One row less a column, so the terminal never wraps it: what is moved cut to fit (and on a
  // very narrow terminal the end of the line too).
  constexpr size_t whatLeast = 12;
  const size_t room = width > rest.size() + 3 + whatLeast ? width - rest.size() - 3 : whatLeast;
  return firstCharacters("  " + cutInTheMiddle(terminalText(masked(progress.what)), room) + rest, width > 1 ? width - 1 : 1);
}

void updateProgress(TransferProgress& progress, long long bytes, long long nowMs) {
  if (progress.what.empty() || nowMs - progress.shownMs < showEveryMs) return;
  if (progress.total >= 0 && bytes > progress.total) bytes = progress.total;  // a sender's count holds ZMODEM's own bytes
  progress.shownMs = nowMs;
  showProgress(progressLine(progress, bytes, nowMs, terminalColumns()));
}
