// Pelko's temporary files and directories: created new under an unpredictable name that
// carries the process number (.pelko-PID-XXXXXX), and removed by a later call when the call
// that made them was killed before it could remove them itself; and the directory per board in
// which downloads are received and an interrupted one waits to be resumed.
#pragma once
#include <functional>
#include <string>

// Replaces the host file with the bytes, or leaves it as it was: the bytes go to a new
// temporary file beside it first, which is then renamed over it (a link there is replaced, never
// followed). The file gets the mode the umask gives a new file.
bool replaceWholeFile(const std::string& host, const std::string& bytes);
// Removes whatever an earlier Pelko that no longer runs left in the host directory.
void removeStaleWork(const std::string& directory);
// Removes a directory that Pelko made and everything in it, however deep, following no link.
void removeWorkDirectory(const std::string& directory);
// The directory inside the download directory where a board's downloads are received and where
// the part of an interrupted file waits for the next attempt of the same request to resume it
// (.pelko-resume-NUMBER, never under a final name). The parts of another request are removed
// first, and so is a directory that holds anything but parts of files `wanted` takes (a
// directory, a link, a hidden or unasked-for name: not what a receiver of this request wrote).
// Empty when it cannot be made.
std::string resumeDirectory(const std::string& directory, const std::string& board, const std::string& request,
                            const std::function<bool(const std::string& name)>& wanted);
// True when the directory holds only regular files that `wanted` takes (and the request's note).
bool holdsOnlyParts(const std::string& directory, const std::function<bool(const std::string& name)>& wanted);
// Takes the execute, set-id and sticky bits from every file in the directory: whatever mode a
// sender gave a file, nothing received can be run.
void removeExecution(const std::string& directory);
// True when the directory holds a part to resume.
bool holdsParts(const std::string& directory);
// Removes the board's parts when they belong to another request than this one (any, for an
// empty request: a call with no downloads).
void forgetOtherParts(const std::string& directory, const std::string& board, const std::string& request);
