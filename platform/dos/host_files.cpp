#include "platform/dos/host_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

long long hostFileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

std::string temporaryPattern(const std::string& prefix) { return prefix + std::to_string(getpid()) + "-XXXXXX"; }

bool madeByEndedProcess(std::string_view rest) {
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || rest.size() != dash + 7 ||
      rest.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  const pid_t maker = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
  return maker != getpid() && kill(maker, 0) != 0 && errno == ESRCH;
}

bool moveWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat info{};
  if (lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && rename(from.c_str(), to.c_str()) == 0;
}

bool setNewFileMode(int fd) {
  const mode_t mask = umask(0);
  umask(mask);
  // A filesystem without modes (FAT) refuses the change: its files have the mode it gives them.
  return fchmod(fd, 0666 & ~mask) == 0 || errno == ENOSYS || errno == EPERM || errno == ENOTSUP;
}
