// Binary file access by DOS name on the host file system.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <strings.h>

namespace {
std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

// The entry of a host directory whose name equals the given one without regard to case:
// the exact name first, then the first match in byte order, so the choice is stable.
std::string findEntry(const std::string& directory, const std::string& name) {
  struct stat info{};
  const std::string exact = directory + "/" + name;
  if (lstat(exact.c_str(), &info) == 0) return name;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0 && (found.empty() || found > entry->d_name)) found = entry->d_name;
  }
  closedir(dir);
  return found;
}
}  // namespace

std::string hostPath(std::string_view dosName) {
  if (dosName.empty() || dosName.find('/') != std::string_view::npos || dosName.find('\0') != std::string_view::npos) return {};
  const std::string name(dosName);
  const std::string found = findEntry(".", name);
  return found.empty() ? upperCase(name) : found;
}

FileHandle openFile(std::string_view dosName, OpenMode mode) {
  const std::string path = hostPath(dosName);
  if (path.empty()) return noFile;
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::ReadOnly: flags |= O_RDONLY; break;
    case OpenMode::CreateReadWrite: flags |= O_RDWR | O_CREAT; break;
    case OpenMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return noFile;
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {  // directories and devices are no files
    close(fd);
    return noFile;
  }
  return fd;
}

size_t readFile(FileHandle file, void* into, size_t length) {
  if (file == noFile) return 0;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = read(file, static_cast<char*>(into) + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t writeFile(FileHandle file, const void* from, size_t length) {
  if (file == noFile) return 0;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(file, static_cast<const char*>(from) + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool seekFile(FileHandle file, long long offset) {
  return file != noFile && lseek(file, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

void closeFile(FileHandle& file) {
  if (file != noFile) close(file);
  file = noFile;
}

bool removeFile(std::string_view dosName) {
  const std::string path = hostPath(dosName);
  return !path.empty() && unlink(path.c_str()) == 0;
}
