// The password file: one NUMBER=PASSWORD line per board. Like an ssh key it must belong to
// the user and be readable by nobody else; passwords never reach the transcript.
#pragma once
#include <sys/types.h>

#include <string>

// The board's password from the file named by the DOS path (the line NUMBER=...; a key file's
// passphrase stands under NUMBER.KEY=...). False with the reason, which for a file that others
// may read names the chmod that fixes it; `absent`, when given, is set when only the file or
// the line is missing.
bool readPassword(const std::string& dosPath, const std::string& number, std::string& password, std::string& why,
                  bool* absent = nullptr);
// Why a file that holds a secret (the password file, a key file) is refused, or empty when it
// is the user's own and nobody else may read it: one check and one message for both, with the
// chmod that fixes it (the host path, quoted for the shell). `what` names it: "The password
// file C:\PELKO.PWD".
std::string ownersOnlyFault(const std::string& what, const std::string& host, uid_t owner, mode_t mode);
