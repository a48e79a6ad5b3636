// A call to a board in the phone book: connect, run the script's sections for the request,
// and log off.
#pragma once
#include <string>
#include <vector>

#include "settings.h"
#include "transport/transport.h"

// The request as Kestrin passes it: "*" for the new-file list, names (DOS wildcards allowed)
// to download, ^@PATH for an upload list. The exit code.
int callRealBoard(const Settings& settings, const PhoneBookEntry& entry, const std::vector<std::string>& requests);
// What a call to the entry connects with: its user, the password, the key file and its
// passphrase, and the HOSTKEYS file.
ConnectOptions connectOptions(const Settings& settings, const PhoneBookEntry& entry, const std::string& password,
                              const std::string& keyPassphrase);
