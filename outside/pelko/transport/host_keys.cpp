#include "transport/host_keys.h"

#include <libssh/libssh.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "files/text_file.h"

std::string keyName(ssh_key key) {
  std::string name = ssh_key_type_to_char(ssh_key_type(key));
  unsigned char* hash = nullptr;
  size_t length = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
    char* fingerprint = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    if (fingerprint != nullptr) name += std::string(" ") + fingerprint;
    ssh_string_free_char(fingerprint);
    ssh_clean_pubkey_hash(&hash);
  }
  return name;
}

bool readKnownHosts(const std::string& path, const std::string& shown, std::string& text, std::string& why) {
  struct stat info;
  std::string unread;
  if (stat(path.c_str(), &info) != 0 || readText(path, text, unread, knownHostsMost)) return true;
  why = "the host keys in " + shown + " cannot be read: it " + unread;
  return false;
}

std::string knownHostName(const std::string& host, int port) {
  return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

KnownKeyCheck checkKnownKey(const std::string& text, const std::string& hostName, ssh_key key) {
  KnownKeyCheck check;
  bool found = false, revoked = false;
  int number = 0;
  for (const std::string& read : textLines(text)) {
    ++number;
    std::string line = read.substr(std::min(read.find_first_not_of(" \t"), read.size()));
    if (line.empty() || line[0] == '#' || line.find('\0') != std::string::npos) continue;
    bool revocation = false;
    if (line[0] == '@') {  // a marker: @revoked names a key never to take; others name no host key
      const size_t blank = std::min(line.find_first_of(" \t"), line.size());
      revocation = line.compare(0, blank, "@revoked") == 0;
      if (!revocation) continue;
      line.erase(0, std::min(line.find_first_not_of(" \t", blank), line.size()));
    }
    if (const size_t type = line.find_first_not_of(" \t", std::min(line.find_first_of(" \t"), line.size()));
        type != std::string::npos && line.compare(type, std::strlen(certificateLineType), certificateLineType) == 0) {
      continue;  // a TLS board's certificate, not an SSH key
    }
    ssh_knownhosts_entry* entry = nullptr;
    const int parsed = ssh_known_hosts_parse_line(hostName.c_str(), line.c_str(), &entry);
    if (parsed == SSH_ERROR) {
      check.unreadableLines.push_back(number);
    } else if (parsed == SSH_OK && entry != nullptr && entry->publickey != nullptr) {
      const bool same = key != nullptr && ssh_key_cmp(key, entry->publickey, SSH_KEY_CMP_PUBLIC) == 0;
      if (revocation) revoked = revoked || same;
      else if (same) found = true;
      else check.otherKeys.push_back(keyName(entry->publickey));
    }
    ssh_knownhosts_entry_free(entry);
  }
  check.standing = revoked                    ? KeyStanding::revoked
                   : found                    ? KeyStanding::known
                   : check.otherKeys.empty()  ? KeyStanding::notKnown
                                              : KeyStanding::changed;
  return check;
}

std::vector<std::string> knownKeysFor(const std::string& text, const std::string& hostName) {
  return checkKnownKey(text, hostName, nullptr).otherKeys;
}

KnownKeyCheck checkKnownCertificate(const std::string& text, const std::string& host, int port, const std::string& fingerprint) {
  KnownKeyCheck check;
  const std::string hostName = "[" + host + "]:" + std::to_string(port);
  bool found = false;
  for (const std::string& line : textLines(text)) {
    std::istringstream words(line);
    std::string name, type, pinned;
    if (!(words >> name >> type >> pinned) || type != certificateLineType || name != hostName) continue;
    if (pinned == fingerprint) found = true;
    else check.otherKeys.push_back(pinned);
  }
  check.standing = found ? KeyStanding::known : check.otherKeys.empty() ? KeyStanding::notKnown : KeyStanding::changed;
  return check;
}
