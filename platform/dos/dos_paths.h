// The DOS view of the host file system: drives (C: is the directory Kestrin was started in,
// more come from KESTRIN_DRIVES, for example D=/mnt/usb;E=/home/me/bbs), the current drive, each
// drive's current directory, and DOS paths resolved to host paths without regard to case.
#pragma once
#include <string>
#include <string_view>

// True when a host path names a directory (links followed).
bool isDirectory(const std::string& host);
// Reads the drive table once; later calls do nothing. Called by every operation below.
void loadDriveTable();
// Forgets the table (tests start from a fresh one in their own directory).
void resetDriveTable();

char currentDrive();
bool driveExists(char letter);
// Makes a drive current; false when there is no such drive.
bool setCurrentDrive(char letter);
// The current directory of a drive as an absolute DOS path: "C:\" or "C:\PELKO\LISTS".
std::string currentDirectory(char drive);
// Changes the current directory of the drive the path names (or of the current drive).
bool changeDirectory(std::string_view dosPath);

// The absolute DOS path of a path: drive letter, colon, backslash and components in the case
// given, "." and ".." applied (never above the root). Empty when it names no drive.
std::string absoluteDosPath(std::string_view dosPath);
// The host path of an existing entry; empty when any component is missing.
std::string resolveExisting(std::string_view dosPath);
// The host path for an entry that may not exist yet: every directory must exist, a missing
// last component takes its upper-case DOS name. Empty when a directory is missing.
std::string resolveForCreation(std::string_view dosPath);
// The host path of an entry just found under the DOS path (a picker knows it from its listing):
// resolving that DOS path again takes it while the entry exists, without reading its directory.
void rememberHostPath(std::string_view dosPath, const std::string& hostPath);
// The host directory of a drive's current directory (where outside programs start).
std::string hostCurrentDirectory();
