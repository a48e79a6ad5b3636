#include "commands/trust_command.h"

#include <iostream>

#include "exit_codes.h"
#include "files/transcript.h"
#include "session.h"
#include "settings.h"
#include "transport/link.h"

int trustBoard(const std::string& number) {
  Settings settings;
  std::vector<std::string> errors;
  const bool loaded = loadSettings(settings, errors);
  for (const std::string& error : errors) say(error);
  const PhoneBookEntry* entry = loaded ? findBoard(settings, number) : nullptr;
  if (!loaded) return exitConfigError;
  if (entry == nullptr || entry->location.transport == nullptr || entry->location.transport->trustKey == nullptr) {
    say("No SSH or TLS board " + number + " in the phone book of PELKO.CFG (ADDRESS=ssh://..., telnets://... or wss://...).");
    return exitNoSuchBoard;
  }
  ConnectOptions options;
  std::string why;
  if (!connectOptions(settings, *entry, "", "", options, why)) {
    say(why);
    return exitConfigError;
  }
  options.trusting = true;
  Link link;
  say("Calling " + number + " at " + entry->address + " for its " + entry->location.transport->keyCalled + " ...");
  const int result = linkConnect(link, entry->location, options, settings.connectSeconds, why);
  if (result != exitSuccess) {
    say((result == exitNoConnection ? "No connection: " : "Refused: ") + why + ".");
    linkClose(link);
    return result;
  }
  say("The board's " + std::string(entry->location.transport->keyCalled) + ": " + link.hostKey);
  std::cout << "Trust it? (y/N) " << std::flush;
  std::string answer;
  const bool yes = std::getline(std::cin, answer) && (answer == "y" || answer == "Y");
  int code = exitHostKey;
  if (!yes) {
    say("Not trusted; nothing was written.");
  } else if (entry->location.transport->trustKey(link, options, entry->location, why)) {
    say("Trusted: the key was added to " + settings.hostKeys + ".");
    code = exitSuccess;
  } else {
    say("The key could not be added to " + settings.hostKeys + ": " + why + ".");
    code = exitCannotWrite;
  }
  linkClose(link);
  return code;
}
