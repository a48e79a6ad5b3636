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

// Directories first (as found, with a backslash), then the matching files, 500 at most.
std::vector<std::string> listing(const std::string& searchSpec) {
  std::vector<std::string> entries;
  std::vector<DosEntry> directories, files;
  findDirectoriesAndFiles(searchSpec, maxFileEntries, directories, files);
  for (const DosEntry& e : directories) entries.push_back(e.dosName + "\\");
  for (const DosEntry& e : files) {
    if (entries.size() == maxFileEntries) break;
    entries.push_back(e.dosName);
  }
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;  // as unsigned bytes, shorter prefix first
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
    const std::vector<std::string> entries = listing(searchSpec);
    if (entries.empty()) {
      if (first || pickDirectory.size() <= 3) {
        toolkitStatus = statusNoFiles;
        return {};
      }
      pickDirectory = parentOf(pickDirectory);  // the directory has gone: show the one above
      continue;
    }
    const std::vector<std::string_view> views(entries.begin(), entries.end());
    const int chosen = pickList(top, left, bottom, right, border, borderAttr, windowAttr, barAttr, views, 0, [&] {
      if (titleFlag != 0) setWindowTitle(searchSpec, titleCentred, borderAttr);
      if (openAction) openAction();
    });
    if (chosen < 0) return {};
    const std::string& entry = entries[static_cast<size_t>(chosen)];
    if (entry.back() == '\\') {
      if (entry == "..\\") {
        pickDirectory = parentOf(pickDirectory);
      } else if (entry != ".\\" && pickDirectory.size() + entry.size() + filePattern.size() <= maxPathLength) {
        pickDirectory += entry;  // a path longer than 80 characters is not entered
      }
      continue;
    }
    toolkitStatus = statusOk;
    return pickDirectory + entry;
  }
}
