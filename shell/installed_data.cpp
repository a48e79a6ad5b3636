// Installed help, documents and stand-ins.
#include "shell/installed_data.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

#ifndef KESTRIN_DATA_DIR
// Fills gaps in the current directory and in PATH from the install directories, whose paths a
// build can define in place of these defaults. A data file that is already there is left alone.
#define KESTRIN_DATA_DIR "/usr/local/share/kestrin"
#endif
#ifndef KESTRIN_LIBEXEC_DIR
#define KESTRIN_LIBEXEC_DIR "/usr/local/libexec/kestrin"
#endif
#ifndef KESTRIN_BIN_DIR
#define KESTRIN_BIN_DIR "/usr/local/bin"
#endif

// Where the help file and the documents are kept: the installed data, or beside a Kestrin
// that runs from its build tree (which has them there) and is not installed.
std::vector<std::string> dataDirectories() {
  std::vector<std::string> directories{KESTRIN_DATA_DIR};
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) directories.push_back(program.parent_path().string());
  return directories;
}

void provideMissingDataFiles() {
  const std::vector<std::string> directories = dataDirectories();
  for (const char* name : {"KESTRIN.HLP", "KESTRIN.DOC", "PELKO.DOC"}) {
    if (!resolveExisting(name).empty()) continue;
    for (const std::string& directory : directories) {
      const std::string kept = directory + "/" + name;
      std::error_code error;
      if (!std::filesystem::is_regular_file(kept, error)) continue;
      const std::string target = resolveForCreation(name);
      if (!target.empty() && std::filesystem::copy_file(kept, target, error)) {
        std::fprintf(stderr, "kestrin: copied %s from %s\n", name, directory.c_str());
      }
      break;
    }
  }
}

void addStandInsToPath() {
  const char* path = std::getenv("PATH");
  // An unset or empty PATH gets the usual system directories first.
  std::string extended = path != nullptr && *path != 0 ? path : "/usr/bin:/bin";
  for (const char* directory : {KESTRIN_LIBEXEC_DIR, KESTRIN_BIN_DIR}) {
    struct stat info{};
    if (stat(directory, &info) == 0 && S_ISDIR(info.st_mode)) extended += std::string(":") + directory;
  }
  setenv("PATH", extended.c_str(), 1);
}
