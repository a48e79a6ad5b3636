#include "commands/trust_command.h"

#include <iostream>

#include "exit_codes.h"
#include "transport/link.h"
#include "session.h"
#include "settings.h"
#include "files/transcript.h"

int trustBoard(const std::string& number) {
  Settings settings;
  std::vector<std::string> errors;
  const bool loaded = loadSettings(settings, errors);
  for (const std::string& error : errors) say(error);
  const PhoneBookEntry* entry = loaded ? findBoard(settings, number) : nullptr;
  BoardAddress address;
  if (!loaded) return exitConfigError;
  if (entry == nullptr || !parseBoardAddress(entry->address, address) || address.transport != Transport::ssh) {
    say("No SSH board " + number + " in the phone book of PELKO.CFG (ADDRESS=ssh://...).");
    return exitNoSuchBoard;
  }
  SshLogin login = sshLogin(settings, *entry, "", "");
  login.trusting = true;
  SshLine line;
  std::string why;
  say("Calling " + number + " at " + entry->address + " for its host key ...");
  const int result = sshConnect(line, address.host, address.port, login, settings.connectSeconds, why);
  if (result != exitSuccess) {
    say((result == exitNoConnection ? "No connection: " : "Refused: ") + why + ".");
    sshClose(line);
    return result;
  }
  say("The board's host key: " + line.key);
  std::cout << "Trust it? (y/N) " << std::flush;
  std::string answer;
  const bool yes = std::getline(std::cin, answer) && (answer == "y" || answer == "Y");
  int code = exitHostKey;
  if (!yes) {
    say("Not trusted; nothing was written.");
  } else if (sshTrustKey(line, why)) {
    say("Trusted: the key was added to " + settings.hostKeys + ".");
    code = exitSuccess;
  } else {
    say("The key could not be added to " + settings.hostKeys + ": " + why + ".");
    code = exitCannotWrite;
  }
  sshClose(line);
  return code;
}
