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
// passphrase, the HOSTKEYS file, and its proxy with the proxy's login from the password file
// (NUMBER.PROXY=USER:PASSWORD, else proxy=USER:PASSWORD). False, with why, when the password
// file cannot be used.
bool connectOptions(const Settings& settings, const PhoneBookEntry& entry, const std::string& password,
                    const std::string& keyPassphrase, ConnectOptions& options, std::string& why);
