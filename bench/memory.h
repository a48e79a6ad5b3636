// Memory figures of the benchmark's own process as the kernel keeps them: the resident size
// now and its high-water mark (VmHWM), which can be reset to the size now, so that a peak is the
// measured work's and not of what ran before it (getrusage's ru_maxrss cannot be reset).
#pragma once
#include <fstream>
#include <string>

inline long statusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

inline long residentKib() { return statusKib("VmRSS:"); }
inline long peakKib() { return statusKib("VmHWM:"); }
// The high-water mark set back to the resident size now.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
