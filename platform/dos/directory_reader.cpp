// Reading a directory in batches, in the background where it is big.
#include "platform/dos/directory_reader.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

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

// make(hand) runs in a thread of its own and calls hand(batch) for each batch it makes; take
// is called here with each, in order, a few batches at most waiting between them. The thread
// takes no signal: they stay with this one. Where the directory is too small to be worth a
// thread (apart false), both run here in turn.
template <typename Batch, typename Make, typename Take>
void inTwoThreads(bool apart, Make make, Take take) {
  if (!apart) return make([&](Batch&& batch) { take(batch); });
  constexpr size_t waitingAtMost = 4;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Batch> ready;
  bool finished = false;
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread maker([&] {
    make([&](Batch&& batch) {
      std::unique_lock<std::mutex> held(lock);
      changed.wait(held, [&] { return ready.size() < waitingAtMost; });
      ready.push_back(std::move(batch));
      changed.notify_all();
    });
    std::lock_guard<std::mutex> held(lock);
    finished = true;
    changed.notify_all();
  });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  for (;;) {
    Batch batch;
    {
      std::unique_lock<std::mutex> held(lock);
      changed.wait(held, [&] { return !ready.empty() || finished; });
      if (ready.empty()) break;
      batch = std::move(ready.front());
      ready.pop_front();
      changed.notify_all();
    }
    take(batch);
  }
  maker.join();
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
