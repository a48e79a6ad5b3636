// Pelko's temporary files and directories: created new under an unpredictable name that
// carries the process number (.pelko-PID-XXXXXX), and removed by a later call when the call
// that made them was killed before it could remove them itself.
#pragma once
#include <string>

// A new private directory inside the host directory; empty when none can be made.
std::string makeWorkDirectory(const std::string& directory);
// Replaces the host file with the bytes, or leaves it as it was: the bytes go to a new
// temporary file beside it first, which is then renamed over it (a link there is replaced, never
// followed). The file gets the mode the umask gives a new file.
bool replaceWholeFile(const std::string& host, const std::string& bytes);
// Removes whatever an earlier Pelko that no longer runs left in the host directory.
void removeStaleWork(const std::string& directory);
// Removes a directory that Pelko made and everything in it, following no link.
void removeWorkDirectory(const std::string& directory);
