// Searching a DOS directory by pattern and attributes.
#include "platform/dos_search.h"

#include <string>

#include "platform/dos_paths.h"
#include "platform/dos_wildcards.h"

namespace {
// The host directory and the pattern of a DOS search path; false when the directory is not there.
bool splitSearch(std::string_view dosPattern, std::string& host, std::string& pattern, bool& driveRoot) {
  // A trailing backslash is lost here, so "\PELKO\" searches the root for PELKO and not the inside
  // of that directory.
  const std::string absolute = absoluteDosPath(dosPattern);
  if (absolute.empty()) return false;
  const size_t slash = absolute.rfind('\\');
  // The root keeps its backslash: "C:\*.TXT" has its last one at 2 and gives "C:\", while
  // "C:\PELKO\*.*" has it at 8 and gives "C:\PELKO".
  const std::string directory = absolute.substr(0, slash == 2 ? 3 : slash);
  pattern = absolute.substr(slash + 1);
  host = resolveExisting(directory);
  driveRoot = directory.size() == 3;
  return !host.empty();
}

bool allowedBy(const DosEntry& entry, unsigned char attributes) {
  // What remains are the restricting bits the entry has and the caller did not ask for. A hidden
  // directory (0x12) searched with 0x10 leaves 0x02 and is refused; read-only and archive bits
  // fall outside the mask.
  return (entry.attributes & (attrDirectory | attrHidden | attrSystem) & ~attributes) == 0;
}
}  // namespace

bool findFiles(std::string_view dosPattern, unsigned char attributes, std::vector<DosEntry>& found, size_t limit) {
  found.clear();
  std::string host, pattern;
  bool driveRoot = false;
  if (!splitSearch(dosPattern, host, pattern, driveRoot)) return false;
  // An unreadable directory still has . and ..
  searchHostDirectory(host, driveRoot, limit, [&](const DosEntry& entry) {
    return allowedBy(entry, attributes) && matchesDosPattern(entry.dosName, pattern) ? 1 : 0;
  }, found);
  return true;
}

bool findDirectoriesAndFiles(std::string_view dosPattern, size_t limit, std::vector<DosEntry>& directories,
                             std::vector<DosEntry>& files) {
  directories.clear();
  files.clear();
  std::string host, pattern;
  bool driveRoot = false;
  if (!splitSearch(dosPattern, host, pattern, driveRoot)) return false;
  std::vector<DosEntry> kept;
  searchHostDirectory(host, driveRoot, 2 * limit, [&](const DosEntry& entry) {
    if (entry.attributes & attrHidden) return 0;
    if (entry.attributes & attrDirectory) return directories.size() < limit ? (directories.push_back(entry), 1) : -1;
    if (files.size() < limit && matchesDosPattern(entry.dosName, pattern)) return files.push_back(entry), 1;
    return 0;
  }, kept);
  // The kept entries carry their read-only attribute; the lists get them in the same order.
  size_t d = 0, f = 0;
  for (const DosEntry& entry : kept) (entry.attributes & attrDirectory ? directories[d++] : files[f++]) = entry;
  return true;
}
