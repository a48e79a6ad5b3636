// A call to a board in the phone book: connect, run the script's sections for the request,
// and log off.
#pragma once
#include <string>
#include <vector>

#include "settings.h"
#include "transport/ssh.h"

// The request as Kestrin passes it: "*" for the new-file list, names (DOS wildcards allowed)
// to download, ^@PATH for an upload list. The exit code.
int callRealBoard(const Settings& settings, const PhoneBookEntry& entry, const std::vector<std::string>& requests);
// What an SSH call to the entry logs in with: its user, the password (when no KEY= is given),
// the key file and its passphrase, and the HOSTKEYS file.
SshLogin sshLogin(const Settings& settings, const PhoneBookEntry& entry, const std::string& password,
                  const std::string& keyPassphrase);
