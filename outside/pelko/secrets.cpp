#include "secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_paths.h"
#include "text_file.h"

namespace {
constexpr size_t passwordFileMost = 1 << 20;

// A path as the shell takes it, in single quotes unless it needs none.
std::string forShell(const std::string& path) {
  if (path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") == std::string::npos) return path;
  std::string quoted = "'";
  // A quote inside the path is closed, escaped and opened again: it's becomes 'it'\''s'.
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
}  // namespace

bool readPassword(const std::string& dosPath, const std::string& number, std::string& password, std::string& why,
                  bool* absent) {
  const std::string host = resolveExisting(dosPath);
  // Never follows a link and never waits on a FIFO: the file must be the user's own.
  const int fd = host.empty() ? -1 : open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const bool link = !host.empty() && errno == ELOOP;
    why = link ? "The password file " + host + " is a symbolic link; refused (it must be a file of its own)."
               : "The password file " + dosPath + " was not found (PASSWORDS= in PELKO.CFG).";
    if (absent != nullptr) *absent = !link;
    return false;
  }
  struct stat info;
  std::string text;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "The password file " + host + " is not a regular file.";
  } else if (info.st_uid != geteuid()) {
    why = "The password file " + host + " belongs to someone else; it must be yours alone.";
  } else if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    why = "The password file " + host + " may be read by others (mode " + mode +
          "); refusing to use it.  Fix it with: chmod 600 " + forShell(host);
  } else if (std::string fault; !readOpenText(fd, text, fault, passwordFileMost)) {
    why = "The password file " + host + " " + fault + "; refusing to use it.";
  }
  close(fd);
  if (!why.empty()) return false;
  for (const std::string& line : textLines(text)) {
    if (line.rfind(number + "=", 0) == 0) {
      password = line.substr(number.size() + 1);
      return true;
    }
  }
  why = "The password file " + dosPath + " has no line " + number + "=...";
  if (absent != nullptr) *absent = true;
  return false;
}
