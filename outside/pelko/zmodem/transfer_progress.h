// What a transfer has moved so far, shown in place on the terminal at most four times a
// second: the file (or files), the bytes of the size announced, the percentage and the rate.
#pragma once
#include <cstddef>
#include <string>

struct TransferProgress {
  std::string what;  // "Receiving NAME", "Sending 2 files"; empty before a transfer starts
  long long total = -1;  // the size announced, -1 when none was
  long long startedMs = 0, shownMs = 0, startBytes = 0;
};

// A new transfer: what it is, its size, and the bytes already there (a part being resumed).
void startProgress(TransferProgress& progress, const std::string& what, long long total, long long bytes, long long nowMs);
// Shows the bytes moved so far, unless the last showing is less than a quarter second old.
void updateProgress(TransferProgress& progress, long long bytes, long long nowMs);
// The line for the bytes moved so far, as it is shown on a terminal `width` columns wide: one
// column short of it at most, what is moved cut in its middle ("...") to fit.
std::string progressLine(const TransferProgress& progress, long long bytes, long long nowMs, size_t width);
