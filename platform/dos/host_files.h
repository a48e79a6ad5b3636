// Host files made safely, for Kestrin and the programs it ships: a temporary is named after the
// process that makes it (so one left by a process that was killed is known for stale), a new
// file takes the name it is given without ever replacing one that appeared meanwhile, and gets
// the mode the umask gives.
#pragma once
#include <string>
#include <string_view>

// The bytes of the host file (a link followed), or -1 when there is none.
long long hostFileSize(const std::string& path);
// A mkstemp pattern: the prefix, this process's number, "-XXXXXX".
std::string temporaryPattern(const std::string& prefix);
// True when the rest of a temporary's name after its prefix ("PID-XXXXXX") names a process
// other than this one that no longer runs.
bool madeByEndedProcess(std::string_view rest);
// Renames from to to unless to exists: a rename that refuses to replace, else a hard link, else
// (FAT through FUSE can do neither) a rename once the name is found free. False when to is
// taken (errno EEXIST) or the move failed.
bool moveWithoutReplacing(const std::string& from, const std::string& to);
// Gives a new file the mode the umask gives it; true too where the filesystem has no modes.
bool setNewFileMode(int fd);
