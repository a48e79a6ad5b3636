// The HOSTKEYS file as OpenSSH's known_hosts has it (plain and hashed |1| lines): the keys it
// holds for one host and port, named as ssh-keygen -l names them.
#pragma once
#include <string>
#include <vector>

struct ssh_key_struct;

// Past this size the file is refused by name (libssh reads one of some ten megabytes or more
// as if it were empty, which would read as a board no key is known for).
constexpr long long knownHostsMost = 8 << 20;
// The HOSTKEYS file's text at its host path (empty when there is none); false, with why, when
// it is there and cannot be read. `shown` is its DOS path, for the message.
bool readKnownHosts(const std::string& path, const std::string& shown, std::string& text, std::string& why);

// A key as ssh-keygen -l names it: "TYPE SHA256:...".
std::string keyName(ssh_key_struct* key);
// How a host stands in the file: "HOST" for port 22, "[HOST]:PORT" for another.
std::string knownHostName(const std::string& host, int port);
// How a board's key stands in the text of a HOSTKEYS file, read as OpenSSH reads it: plain
// and hashed lines, a line that cannot be read (a key type unknown here, bad base64) passed
// over, a @revoked line's key refused, @cert-authority lines no host keys.
enum class KeyStanding { known, notKnown, changed, revoked };
struct KnownKeyCheck {
  KeyStanding standing = KeyStanding::notKnown;
  std::vector<std::string> otherKeys;  // "TYPE SHA256:..." of the host's other keys
  std::vector<int> unreadableLines;    // numbered from 1
};
KnownKeyCheck checkKnownKey(const std::string& text, const std::string& hostName, ssh_key_struct* key);
// A TLS board's certificate stands in the same file on a line of its own type, as
// "[HOST]:PORT tls-sha256 AB:CD:..." (its SHA-256 fingerprint, as openssl x509 -fingerprint
// shows it); SSH's reading passes such lines over.
constexpr const char* certificateLineType = "tls-sha256";
// How a certificate's fingerprint stands in the text for "[HOST]:PORT": known, not known, or
// changed (otherKeys: the fingerprints the file holds for it).
KnownKeyCheck checkKnownCertificate(const std::string& text, const std::string& host, int port, const std::string& fingerprint);
// "TYPE SHA256:..." for each key of the text that is for the host name.
std::vector<std::string> knownKeysFor(const std::string& text, const std::string& hostName);
