// Binary file access by DOS name on the host file system.
#include "platform/dos/dos_files.h"

#include "platform/dos/dos_paths.h"
#include "platform/dos/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

std::string hostPath(std::string_view dosName) { return resolveForCreation(dosName); }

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

bool writeRecord(FileHandle file, long long offset, const void* from, size_t length) {
  struct stat info{};
  if (file == noFile || fstat(file, &info) != 0 || !seekFile(file, offset)) return false;
  if (writeFile(file, from, length) == length) return true;
  if (offset + static_cast<long long>(length) > info.st_size) {
    (void)!ftruncate(file, std::max<off_t>(info.st_size, 0));
  }
  return false;
}

bool appendRecord(FileHandle file, const void* from, size_t length) {
  struct stat info{};
  return file != noFile && fstat(file, &info) == 0 && writeRecord(file, info.st_size, from, length);
}

bool createWholeFile(std::string_view dosName, const void* from, size_t length) {
  const std::string path = hostPath(dosName);
  if (path.empty() || entryExists(dosName)) return false;
  // "NAME.PID-XXXXXX": one left by a Kestrin that was killed is removed at the next start.
  std::string temporary = temporaryPattern(path + ".");
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool whole = setNewFileMode(fd) && writeFile(fd, from, length) == length && fsync(fd) == 0;
  whole = close(fd) == 0 && whole;
  whole = whole && moveWithoutReplacing(temporary, path);
  if (!whole) unlink(temporary.c_str());
  return whole;
}

void removeStaleTemporaries(std::string_view dosName) {
  const std::string path = hostPath(dosName);
  const size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos) return;
  const std::string directory = path.substr(0, slash == 0 ? 1 : slash), prefix = path.substr(slash + 1) + ".";
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    struct stat info{};
    if (name.substr(0, prefix.size()) == prefix && madeByEndedProcess(name.substr(prefix.size())) &&
        fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

bool handleNamesFile(FileHandle file, std::string_view dosName) {
  struct stat open{}, named{};
  const std::string path = resolveExisting(dosName);
  return file != noFile && !path.empty() && fstat(file, &open) == 0 && stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

FileStamp fileStamp(std::string_view dosName) {
  struct stat info{};
  const std::string path = resolveExisting(dosName);
  if (path.empty() || stat(path.c_str(), &info) != 0) return {};
  return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
          static_cast<long long>(info.st_size),
          static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec};
}

bool fileExists(std::string_view dosName) {
  FileHandle file = openFile(dosName, OpenMode::ReadOnly);
  const bool exists = file != noFile;
  closeFile(file);
  return exists;
}

bool entryExists(std::string_view dosName) { return !resolveExisting(dosName).empty(); }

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
