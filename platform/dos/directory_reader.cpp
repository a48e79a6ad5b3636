// Reading a directory in batches, in the background where it is big.
#include "platform/dos/directory_reader.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>

#include "platform/dos/two_threads.h"

namespace {
constexpr size_t batchBytes = 64 * 1024;

// Fills a batch from the directory; false once it has no more entries.
bool fill(DIR* dir, EntryBatch& batch) {
  batch.names.clear();
  batch.directories.clear();
  const int fd = dirfd(dir);
  while (batch.names.size() < batchBytes) {
    const dirent* d = readdir(dir);
    if (d == nullptr) return false;
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = d->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat info{};
      if (fstatat(fd, d->d_name, &info, 0) != 0) continue;  // broken links and loops
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type != DT_DIR && type != DT_REG) continue;
    batch.names.append(name).push_back('\0');
    batch.directories.push_back(type == DT_DIR);
  }
  return true;
}

}  // namespace

bool readEntries(const std::string& hostDirectory, bool inBackground, const std::function<void(const EntryBatch&)>& take) {
  DIR* dir = opendir(hostDirectory.c_str());
  if (dir == nullptr) return false;
  inTwoThreads<EntryBatch>(inBackground, [&](const auto& hand) {
    for (bool more = true; more;) {
      EntryBatch batch;
      more = fill(dir, batch);
      hand(std::move(batch));
    }
  }, take);
  closedir(dir);
  return true;
}
