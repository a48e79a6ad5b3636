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
// An offer that went on to rz: the board's name for the file and the size it announced (-1 for
// none).
struct Offer {
  std::string name;
  long long size = -1;
};

// When the disk of the private directory has no room for the rest of the offer's file: the
// message that says so; empty when it has room, or the file came whole.
std::string noRoomFor(const DownloadRules& rules, const std::string& privateDirectory, const Offer& offer);
// Moves every file that rz left in its private directory into the download directory under its
// stored name, in the order of the offers (the rest by name), or (when keep is false) removes
// them; the directory goes too. A file shorter than the size its offer announced is never settled:
// it stays apart as a part to resume, and is said so, with the room left on the disk where
// that is why. The names kept go to `received`. The exit code: 0, exitCannotWrite when a file
// could not be moved or found no room, exitTransferFailed when one came short otherwise.
int settleReceived(const DownloadRules& rules, const std::string& privateDirectory, bool keep,
                   const std::vector<Offer>& offers, std::vector<std::string>& received);
