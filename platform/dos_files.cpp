// Binary file access by DOS name on the host file system.
#include "platform/dos_files.h"

#include "platform/dos_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// Maps DOS names to host paths and does binary input and output on plain descriptors. Opening,
// creating and removing go through hostPath, which also gives a path for a missing name, while the
// identity and stamp checks need an entry that exists. readFile and writeFile return the bytes
// done, and callers that need all or nothing compare that count with the length. A record cut
// short is truncated away past the old end; a whole new file is built under a temporary name and
// then moved into place.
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
  // Checked on the open descriptor, so the answer concerns the very file that is returned.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {  // directories and devices are no files
    close(fd);
    return noFile;
  }
  return fd;
}

size_t readFile(FileHandle file, void* into, size_t length) {
  if (file == noFile) return 0;
  size_t done = 0;
  // One read may give fewer bytes than asked, so the loop runs until the length is reached, the
  // file ends or an error comes. An interrupted call is repeated; after another error the bytes
  // already read still count.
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
  // With an old size of 100, a failed write of 20 bytes at 90 could reach 110, so the file is cut
  // back to 100. Bytes 90 to 99 may already be overwritten and are not restored.
  if (offset + static_cast<long long>(length) > info.st_size) {
    (void)!ftruncate(file, std::max<off_t>(info.st_size, 0));
  }
  return false;
}

bool seekFile(FileHandle file, long long offset) {
  return file != noFile && lseek(file, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

// Resetting the handle makes a second call harmless; otherwise it could close a descriptor number
// that has since been reused.
void closeFile(FileHandle& file) {
  if (file != noFile) close(file);
  file = noFile;
}

bool removeFile(std::string_view dosName) {
  const std::string path = hostPath(dosName);
  return !path.empty() && unlink(path.c_str()) == 0;
}
