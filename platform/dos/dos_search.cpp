// Searching a DOS directory by pattern and attributes.
#include "platform/dos/dos_search.h"

#include <string>

#include "platform/dos/dos_paths.h"
#include "platform/dos/dos_wildcards.h"

namespace {
// The host directory and the pattern of a DOS search path; false when the directory is not there.
bool splitSearch(std::string_view dosPattern, std::string& host, std::string& pattern, bool& driveRoot) {
  const std::string absolute = absoluteDosPath(dosPattern);
  if (absolute.empty()) return false;
  const size_t slash = absolute.rfind('\\');
  const std::string directory = absolute.substr(0, slash == 2 ? 3 : slash);
  pattern = absolute.substr(slash + 1);
  host = resolveExisting(directory);
  driveRoot = directory.size() == 3;
  return !host.empty();
}

bool allowedBy(const DosEntry& entry, unsigned char attributes) {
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
  }, [] {}, found);
  return true;
}

bool findDirectoriesAndFiles(std::string_view dosPattern, size_t limit, std::vector<DosEntry>& directories,
                             std::vector<DosEntry>& files) {
  directories.clear();
  files.clear();
  std::string host, pattern;
  bool driveRoot = false;
  if (!splitSearch(dosPattern, host, pattern, driveRoot)) return false;
  size_t directoriesTaken = 0, filesTaken = 0;
  std::vector<DosEntry> kept;
  searchHostDirectory(host, driveRoot, 2 * limit, [&](const DosEntry& entry) {
    if (entry.attributes & attrHidden) return 0;
    if (entry.attributes & attrDirectory) return directoriesTaken < limit ? (++directoriesTaken, 1) : -1;
    if (filesTaken < limit && matchesDosPattern(entry.dosName, pattern)) return ++filesTaken, 1;
    return 0;
  }, [&] { directoriesTaken = filesTaken = 0; }, kept);
  for (DosEntry& entry : kept) (entry.attributes & attrDirectory ? directories : files).push_back(std::move(entry));
  return true;
}
