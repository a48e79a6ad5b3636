// Listing, sorting and walking directories for the file picker.
#include "toolkit/file_picker.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {
// Resolves the starting directory by changing to it, reads it back, and restores the current
// drive and that drive's directory. Empty when it cannot be entered.
std::string startingDirectory(std::string_view fileSpec) {
  const char savedDrive = currentDrive();
  if (fileSpec.size() >= 2 && fileSpec[1] == ':' && !setCurrentDrive(fileSpec[0])) return {};
  const std::string savedDirectory = currentDirectory(currentDrive());
  const size_t slash = fileSpec.rfind('\\');
  if (slash != std::string_view::npos) {
    std::string_view part = fileSpec.substr(0, slash == 2 || slash == 0 ? slash + 1 : slash);
    if (!changeDirectory(part)) {
      setCurrentDrive(savedDrive);
      return {};
    }
  }
  std::string directory = currentDirectory(currentDrive());
  if (directory.back() != '\\') directory += '\\';
  changeDirectory(savedDirectory);
  setCurrentDrive(savedDrive);
  return directory;
}

struct Listed {
  std::string shown;  // the DOS name, a directory's with a backslash
  std::string host;   // the host name
};

// Directories first (as found, with a backslash), then the matching files, 500 at most.
std::vector<Listed> listing(const std::string& searchSpec) {
  std::vector<Listed> entries;
  std::vector<DosEntry> directories, files;
  findDirectoriesAndFiles(searchSpec, maxFileEntries, directories, files);
  for (const DosEntry& e : directories) entries.push_back({e.dosName + "\\", e.hostName});
  for (const DosEntry& e : files) {
    if (entries.size() == maxFileEntries) break;
    entries.push_back({e.dosName, e.hostName});
  }
  std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) {
    return std::strcmp(a.shown.c_str(), b.shown.c_str()) < 0;  // as unsigned bytes, shorter prefix first
  });
  return entries;
}

// The directory above: C:\PELKO\LISTS\ becomes C:\PELKO\, and C:\PELKO\ becomes C:\.
std::string parentOf(const std::string& directory) {
  const std::string trimmed = directory.substr(0, directory.size() - 1);
  const size_t slash = trimmed.rfind('\\');
  return slash == std::string::npos ? directory : trimmed.substr(0, slash + 1);
}
}  // namespace

std::string filePatternOf(std::string_view fileSpec) {
  const size_t slash = fileSpec.rfind('\\');
  if (slash != std::string_view::npos) return std::string(fileSpec.substr(slash + 1));
  if (fileSpec.size() >= 2 && fileSpec[1] == ':') return std::string(fileSpec.substr(2));
  return std::string(fileSpec);
}

std::string pickFile(int top, int left, int bottom, int right, BorderType border, TextAttribute borderAttr,
                     TextAttribute windowAttr, TextAttribute barAttr, int titleFlag, std::string_view fileSpec,
                     const std::function<void()>& openAction) {
  const std::string filePattern = filePatternOf(fileSpec);
  std::string pickDirectory = startingDirectory(fileSpec);
  if (pickDirectory.empty()) {
    toolkitStatus = statusBadPath;
    return {};
  }
  for (bool first = true;; first = false) {
    const std::string searchSpec = asciiUpperCase(pickDirectory + filePattern);
    const std::vector<Listed> entries = listing(searchSpec);
    if (entries.empty()) {
      if (first || pickDirectory.size() <= 3) {
        toolkitStatus = statusNoFiles;
        return {};
      }
      pickDirectory = parentOf(pickDirectory);  // the directory has gone: show the one above
      continue;
    }
    std::vector<std::string_view> views;
    for (const Listed& e : entries) views.push_back(e.shown);
    const int chosen = pickList(top, left, bottom, right, border, borderAttr, windowAttr, barAttr, views, 0, [&] {
      if (titleFlag != 0) setWindowTitle(searchSpec, titleCentred, borderAttr);
      if (openAction) openAction();
    });
    if (chosen < 0) return {};
    const std::string& entry = entries[static_cast<size_t>(chosen)].shown;
    if (entry.back() == '\\') {
      if (entry == "..\\") {
        pickDirectory = parentOf(pickDirectory);
      } else if (entry != ".\\" && pickDirectory.size() + entry.size() + filePattern.size() <= maxPathLength) {
        pickDirectory += entry;  // a path longer than 80 characters is not entered
      }
      continue;
    }
    toolkitStatus = statusOk;
    // Whoever opens the file next (the viewer's command line) finds it without another pass
    // over the directory.
    const std::string hostDirectory = resolveExisting(pickDirectory);
    if (!hostDirectory.empty()) rememberHostPath(pickDirectory + entry, hostDirectory + "/" + entries[static_cast<size_t>(chosen)].host);
    return pickDirectory + entry;
  }
}
