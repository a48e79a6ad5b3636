// A way to reach a board: the scheme of its ADDRESS=, the port it is called on when none is
// given, and its connect, which leaves the link with a stream and, where the transport has one,
// a line protocol over it. Each transport is one file (telnet.cpp, ssh.cpp) and one entry in
// the table of transports.cpp.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "transport/proxy.h"

struct Link;
struct BoardAddress;

// What a connect may need, whichever transport makes it.
struct ConnectOptions {
  std::string user, password;
  std::string keyFile;        // a private key's host path, instead of the password
  std::string keyPassphrase;  // the key's passphrase, from the password file; empty for none
  std::string knownHosts;     // the host path of the HOSTKEYS file
  std::string keyShown, knownHostsShown;  // their DOS paths, as messages name them
  std::string board;          // the board's number, for the command that trusts its key
  bool trusting = false;      // for "pelko trust": connect and learn the key, no login
  Proxy proxy;                // the SOCKS5 proxy to call through; none when its host is empty
};

struct Transport {
  std::string_view scheme;  // "ssh://"; empty for telnet, an address with no scheme
  int defaultPort;          // 0: the address must name its port
  // It logs in by itself, with KEY= or else with the board's password from the password file;
  // without it the script logs in, and KEY= has no use.
  bool logsIn;
  // Connects within timeoutSeconds; the exit code, with the reason in why when it is not 0.
  int (*connect)(Link& link, const BoardAddress& address, const ConnectOptions& options, int timeoutSeconds,
                 std::string& why);
  // Adds the key that a trusting connect learnt (in link.hostKey) to the host-key file; null
  // for a transport with no key to trust.
  bool (*trustKey)(Link& link, const ConnectOptions& options, const BoardAddress& address, std::string& why);
  const char* keyCalled;  // what that key is: "host key", "certificate"; null with no key
  bool takesPath;         // its address goes on with /PATH (a WebSocket's)
};

// Every transport, telnet (the one without a scheme) first.
std::span<const Transport* const> transports();
