#include "files/work_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>

#include "platform/dos/dos_files.h"
#include "platform/dos/host_files.h"
#include "files/text_file.h"

namespace {
constexpr char prefix[] = ".pelko-";
// What earlier versions of Pelko named their temporaries: a list's "NAME.pelko-part".
constexpr char oldPartSuffix[] = ".pelko-part";
constexpr char resumePrefix[] = ".pelko-resume-";
// The request whose parts a resume directory holds, in a name no board can send (rz refuses
// hidden names, and so does Pelko).
constexpr char requestFile[] = ".request";

// Left by a Pelko that no longer runs: a .pelko-PID-XXXXXX whose process has ended, an earlier
// version's .pelko-XXXXXX (its maker unknown) or NAME.pelko-part.
bool stale(const std::string& name) {
  const size_t length = name.size(), suffix = std::strlen(oldPartSuffix);
  if (length > suffix && name.compare(length - suffix, suffix, oldPartSuffix) == 0) return true;
  if (name.rfind(prefix, 0) != 0) return false;
  const std::string_view rest = std::string_view(name).substr(std::strlen(prefix));
  return madeByEndedProcess(rest) || (rest.size() == 6 && rest.find('-') == std::string_view::npos);
}

// A board's tree inside a work directory is not followed deeper than this.
constexpr int depthMost = 64;

void removeWork(int parent, const std::string& name, int depth);

void removeEntries(int directory, int depth) {
  DIR* dir = fdopendir(directory);
  if (dir == nullptr) {
    close(directory);
    return;
  }
  std::string names;  // read whole first: removing while reading may skip entries
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names += std::string(entry->d_name) + '\0';
  }
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) removeWork(dirfd(dir), names.c_str() + at, depth + 1);
  closedir(dir);
}

// Removes the entry: a file or link itself, a directory with all it holds (following no link).
void removeWork(int parent, const std::string& name, int depth) {
  struct stat info;
  if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    const int inside = depth < depthMost ? openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (inside >= 0) removeEntries(inside, depth);
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
  } else {
    unlinkat(parent, name.c_str(), 0);
  }
}
}  // namespace

bool replaceWholeFile(const std::string& host, const std::string& bytes) {
  const size_t slash = host.rfind('/');
  std::string temporary = temporaryPattern((slash == std::string::npos ? std::string() : host.substr(0, slash + 1)) + prefix);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = setNewFileMode(fd) && writeFile(fd, bytes.data(), bytes.size()) == bytes.size();
  written = fsync(fd) == 0 && written;
  written = close(fd) == 0 && written && rename(temporary.c_str(), host.c_str()) == 0;
  if (!written) unlink(temporary.c_str());
  return written;
}

void removeStaleWork(const std::string& directory) {
  const int parent = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  if (DIR* dir = fdopendir(dup(parent))) {
    std::string found;
    while (dirent* entry = readdir(dir)) {
      if (stale(entry->d_name)) found += std::string(entry->d_name) + '\0';
    }
    closedir(dir);
    for (size_t at = 0; at < found.size(); at = found.find('\0', at) + 1) removeWork(parent, found.c_str() + at, 0);
  }
  close(parent);
}

void removeWorkDirectory(const std::string& directory) {
  const size_t slash = directory.rfind('/');
  const int parent = open(directory.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return;
  removeWork(parent, directory.substr(slash + 1), 0);
  close(parent);
}

namespace {
std::string resumePath(const std::string& directory, const std::string& board) {
  std::string name = resumePrefix;
  for (const char c : board) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
  return directory + "/" + name;
}
}  // namespace

bool holdsOnlyParts(const std::string& directory, const std::function<bool(const std::string& name)>& wanted) {
  DIR* dir = opendir(directory.c_str());
  bool sound = dir != nullptr;
  while (dirent* entry = sound ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    struct stat info;
    if (name == "." || name == ".." || name == requestFile) continue;
    sound = fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) && name[0] != '.' &&
            wanted(name);
  }
  if (dir != nullptr) closedir(dir);
  return sound;
}

void removeExecution(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
    struct stat info;
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH | S_ISUID | S_ISGID | S_ISVTX)) != 0) {
      fchmodat(dirfd(dir), entry->d_name, info.st_mode & 0666, 0);
    }
  }
  if (dir != nullptr) closedir(dir);
}

bool holdsParts(const std::string& directory) {
  bool found = false;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) found = found || entry->d_name[0] != '.';
    closedir(dir);
  }
  return found;
}

void forgetOtherParts(const std::string& directory, const std::string& board, const std::string& request) {
  const std::string path = resumePath(directory, board);
  std::string kept, why;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return;
  if (request.empty() || !S_ISDIR(info.st_mode) || !readText(path + "/" + requestFile, kept, why, 4096) || kept != request) {
    removeWorkDirectory(path);
  }
}

std::string resumeDirectory(const std::string& directory, const std::string& board, const std::string& request,
                            const std::function<bool(const std::string& name)>& wanted) {
  forgetOtherParts(directory, board, request);
  const std::string path = resumePath(directory, board);
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && holdsOnlyParts(path, wanted)) return path;
  removeWorkDirectory(path);
  if (mkdir(path.c_str(), 0700) != 0) return "";
  const int fd = open((path + "/" + requestFile).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const bool written = fd >= 0 && write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size());
  if (fd >= 0) close(fd);
  if (!written) {
    removeWorkDirectory(path);
    return "";
  }
  return path;
}
