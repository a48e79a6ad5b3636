// SSH boards through libssh: the host key checked against Pelko's own known-hosts file before
// any secret is offered, a login by password, keyboard-interactive or a key file, and a PTY
// channel (ANSI, 80 x 25) that carries the script and ZMODEM eight bits clean.
#pragma once
#include <string>
#include <string_view>

#include "transport/telnet.h"

struct ssh_session_struct;
struct ssh_channel_struct;

struct SshLogin {
  std::string user, password;
  std::string keyFile;     // a private key's host path, instead of the password
  std::string keyPassphrase;  // the key's passphrase, from the password file; empty for none
  std::string knownHosts;  // the host path of the HOSTKEYS file
  std::string keyShown, knownHostsShown;  // their DOS paths, as messages name them
  std::string board;       // the board's number, for the command that trusts its key
  bool trusting = false;   // for "pelko trust": connect and learn the key, no login
};

struct SshLine {
  ssh_session_struct* session = nullptr;
  ssh_channel_struct* channel = nullptr;
  bool closed = true;
  std::string key;  // the board's host key, "TYPE SHA256:..." as ssh-keygen -l names it
};

// Connects, checks the host key and (unless trusting) logs in and opens the channel; the exit
// code, with the reason in why: 3 no connection, 6 login refused, 9 a key file or HOSTKEYS
// file that cannot be used, 11 a host key that is not trusted.
int sshConnect(SshLine& line, const std::string& host, int port, const SshLogin& login, int timeoutSeconds, std::string& why);
// Adds the board's key, as learnt by a trusting connect, to the known-hosts file.
bool sshTrustKey(SshLine& line, std::string& why);
ReadResult sshRead(SshLine& line, std::string& data, int timeoutMs);
WriteResult sshWrite(SshLine& line, std::string_view data, int timeoutMs);
void sshClose(SshLine& line);
int sshDescriptor(const SshLine& line);
bool sshHasBuffered(SshLine& line);
long sshSendSome(SshLine& line, std::string_view bytes);
