#include "files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr size_t quotedMost = 40;
}  // namespace

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool readOpenText(int fd, std::string& text, std::string& why, size_t maxBytes) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
    return false;
  }
  text.clear();
  why.clear();
  char bytes[16384];
  ssize_t got;
  while ((got = read(fd, bytes, sizeof bytes)) > 0 && text.size() <= maxBytes) text.append(bytes, static_cast<size_t>(got));
  if (got < 0) why = std::strerror(errno);
  else if (text.size() > maxBytes) why = "is larger than " + std::to_string(maxBytes) + " bytes";
  return why.empty();
}

bool readText(const std::string& hostPath, std::string& text, std::string& why, size_t maxBytes) {
  const int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ENOENT ? "was not found" : std::strerror(errno);
    return false;
  }
  const bool read = readOpenText(fd, text, why, maxBytes);
  close(fd);
  return read;
}

std::vector<std::string> textLines(std::string_view text) {
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark) text.remove_prefix(byteOrderMark.size());
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    const size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
  return lines;
}

std::string quotedPart(std::string_view text) {
  return text.size() <= quotedMost ? std::string(text) : std::string(text.substr(0, quotedMost)) + "...";
}
