#include "files/secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_paths.h"
#include "files/text_file.h"

namespace {
constexpr size_t passwordFileMost = 1 << 20;

// A path as the shell takes it, in single quotes unless it needs none.
std::string forShell(const std::string& path) {
  if (path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") == std::string::npos) return path;
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
}  // namespace

std::string ownersOnlyFault(const std::string& what, const std::string& host, uid_t owner, mode_t mode) {
  if (owner != geteuid()) return what + " belongs to someone else; it must be yours alone.";
  if ((mode & 077) == 0) return "";
  char bits[8];
  std::snprintf(bits, sizeof bits, "%04o", static_cast<unsigned>(mode & 07777));
  return what + " may be read by others (mode " + bits + "); refusing to use it.  Fix it with: chmod 600 " + forShell(host);
}

bool readPassword(const std::string& dosPath, const std::string& number, std::string& password, std::string& why,
                  bool* absent) {
  why.clear();  // a reason left from an earlier read is not this one's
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
  } else if (const std::string refused = ownersOnlyFault("The password file " + host, host, info.st_uid, info.st_mode);
             !refused.empty()) {
    why = refused;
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
