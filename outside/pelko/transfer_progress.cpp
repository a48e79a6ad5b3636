/*
 * Turns byte counts and the caller's clock into a progress line, and limits how often it is drawn.
 * The start time and start count are kept for the rate, the time of the last showing for the
 * limit.
 */
#include "transfer_progress.h"

#include <cstdio>

#include "transcript.h"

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
  // The last showing is set 250 ms back, so the first update is drawn at once.
  progress = TransferProgress{what, total, nowMs, nowMs - showEveryMs, bytes};
}

std::string progressLine(const TransferProgress& progress, long long bytes, long long nowMs) {
  std::string line = "  " + progress.what + ": " + std::to_string(bytes);
  if (progress.total >= 0) {
    line += " of " + std::to_string(progress.total) + " bytes";
    // A total of 0 gets no percentage, which would divide by zero.
    if (progress.total > 0) line += ", " + std::to_string(bytes * 100 / progress.total) + " %";
  } else {
    line += " bytes";
  }
  const long long elapsed = nowMs - progress.startedMs;
  // Only bytes moved in this call count: resumed at 102400 and now at 204800 after 2000 ms gives
  // 50.0 KB/s.
  if (elapsed > 0) line += ", " + rate(static_cast<double>(bytes - progress.startBytes) * 1000 / static_cast<double>(elapsed));
  return line;
}

void updateProgress(TransferProgress& progress, long long bytes, long long nowMs) {
  if (progress.what.empty() || nowMs - progress.shownMs < showEveryMs) return;
  if (progress.total >= 0 && bytes > progress.total) bytes = progress.total;  // a sender's count holds ZMODEM's own bytes
  progress.shownMs = nowMs;
  showProgress(progressLine(progress, bytes, nowMs));
}
