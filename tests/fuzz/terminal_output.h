// For the fuzz targets of Pelko: its standard output caught in a memory file, and the check
// that all it wrote is printable text and line ends, as a terminal must get it.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline int catchStandardOutput() {
  const int file = memfd_create("pelko-output", 0);
  std::fflush(stdout);
  dup2(file, STDOUT_FILENO);
  return file;
}

// Aborts when what was written since the last check holds anything but printable ASCII, UTF-8
// of printable characters and line ends; then forgets it.
inline void checkPrintableOutput(int file) {
  std::fflush(stdout);
  const off_t length = lseek(file, 0, SEEK_END);
  std::string bytes(static_cast<size_t>(length), '\0');
  if (length > 0 && pread(file, bytes.data(), bytes.size(), 0) != length) abort();
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n' || (c >= 0x20 && c < 0x7F)) continue;
    if (c < 0xC2 || c > 0xF4) abort();  // a control byte, or no lead byte of UTF-8
    const size_t length8 = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (c == 0xC2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) abort();  // C1
    for (size_t k = 1; k < length8; ++k) {
      if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) abort();
    }
    i += length8 - 1;
  }
  if (ftruncate(file, 0) != 0) abort();
  lseek(file, 0, SEEK_SET);
}
