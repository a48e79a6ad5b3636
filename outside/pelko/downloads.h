// What Pelko keeps of the files a board sends: only those the call asked for, under names
// without control bytes, never over a file that is there already (a free name is taken and
// said), and never where it would land on the upload list, the list, the password file or
// Pelko's own files.
#pragma once
#include <string>
#include <vector>

struct DownloadRules {
  std::vector<std::string> patterns;       // the names and DOS wildcards asked for
  std::vector<std::string> protectedNames;  // upper case: names in the download directory never taken
  std::string directoryHost, directoryDos;
};

// The host file names of the DOS paths that lie in the download directory itself, in upper
// case, for DownloadRules::protectedNames.
std::vector<std::string> namesInDirectory(const std::string& directoryHost, const std::vector<std::string>& dosPaths);
// True when a request (a name or DOS wildcards) covers the name; a name longer than 8.3 is
// matched by its first 8 and 3 characters, as DOS shortens it.
bool requestMatches(const std::string& name, const std::string& pattern);
// The name a file is stored under: its control bytes replaced by "_".
std::string storedName(const std::string& boardName);
// Why a file the board offers is not taken, or empty when it is.
std::string offerRefusal(const DownloadRules& rules, const std::string& boardName);
// Moves every file that rz left in its private directory into the download directory under its
// stored name, or (when keep is false) removes them; the directory goes too. The names kept
// go to `received`; false when one could not be moved.
bool settleReceived(const DownloadRules& rules, const std::string& privateDirectory, bool keep,
                    std::vector<std::string>& received);
