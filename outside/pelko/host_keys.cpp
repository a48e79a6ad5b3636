/*
 * Turns SSH public keys into "TYPE SHA256:..." text and collects those that a known-hosts text
 * holds for one host. Keys become plain strings here, so they can be compared or shown without
 * libssh's types.
 */
#include "host_keys.h"

#include <libssh/libssh.h>

#include "text_file.h"

std::string keyName(ssh_key key) {
  std::string name = ssh_key_type_to_char(ssh_key_type(key));
  unsigned char* hash = nullptr;
  size_t length = 0;
  // If hashing fails, the name is the key type alone. libssh allocates both the hash and the
  // fingerprint, so both are released here.
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
    char* fingerprint = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    if (fingerprint != nullptr) name += std::string(" ") + fingerprint;
    ssh_string_free_char(fingerprint);
    ssh_clean_pubkey_hash(&hash);
  }
  return name;
}

std::string knownHostName(const std::string& host, int port) {
  return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

std::vector<std::string> knownKeysFor(const std::string& text, const std::string& hostName) {
  std::vector<std::string> keys;
  for (const std::string& line : textLines(text)) {
    // c_str() would end at an embedded NUL and the parser would judge only the front of the line,
    // so such a line is skipped whole.
    if (line.empty() || line[0] == '#' || line.find('\0') != std::string::npos) continue;
    ssh_knownhosts_entry* entry = nullptr;
    // libssh matches the host name itself, hashed names included, and returns SSH_OK only for a
    // line that applies to it. Lines for other hosts or with bad syntax add nothing.
    if (ssh_known_hosts_parse_line(hostName.c_str(), line.c_str(), &entry) == SSH_OK && entry != nullptr &&
        entry->publickey != nullptr) {
      keys.push_back(keyName(entry->publickey));
    }
    ssh_knownhosts_entry_free(entry);
  }
  return keys;
}
