// Searching a DOS directory by pattern and attributes.
#include "platform/dos_search.h"

#include <string>

#include "platform/dos_paths.h"
#include "platform/dos_wildcards.h"

bool findFiles(std::string_view dosPattern, unsigned char attributes, std::vector<DosEntry>& found) {
  found.clear();
  const std::string absolute = absoluteDosPath(dosPattern);
  if (absolute.empty()) return false;
  const size_t slash = absolute.rfind('\\');
  const std::string directory = absolute.substr(0, slash == 2 ? 3 : slash);
  const std::string pattern = absolute.substr(slash + 1);
  const std::string host = resolveExisting(directory);
  if (host.empty()) return false;
  std::vector<DosEntry> entries;
  listHostDirectory(host, directory.size() == 3, entries);  // an unreadable one still has . and ..
  for (DosEntry& entry : entries) {
    const unsigned char special = entry.attributes & (attrDirectory | attrHidden | attrSystem);
    if ((special & ~attributes) != 0) continue;
    if (matchesDosPattern(entry.dosName, pattern)) found.push_back(std::move(entry));
  }
  return true;
}
