// The entries of a host directory in the order the host lists them, handed over in batches.
// A big directory is read by a thread of its own while the caller works on the batches read
// before: reading a million entries is most of the time the kernel takes, and the caller's work
// on each name need not wait for it.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct EntryBatch {
  std::string names;  // each ended by a NUL
  std::vector<bool> directories;
};

// take(batch) for every regular file and directory, "." and ".." left out. The file system's
// entry type is used where it gives one; links and unknown types are followed with a stat, and
// broken links, FIFOs, sockets and devices are left out. False when the directory cannot be read.
bool readEntries(const std::string& hostDirectory, bool inBackground, const std::function<void(const EntryBatch&)>& take);
