#include "transport/ssh.h"

#include <libssh/libssh.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "exit_codes.h"
#include "transport/host_keys.h"
#include "files/secrets.h"
#include "stop_signals.h"
#include "files/text_file.h"
#include "files/transcript.h"

namespace {
constexpr int sliceMs = 250;
// While connecting, the socket is looked at this often (a TCP connect in progress shows no
// input).
constexpr int connectSliceMs = 20;
// libssh reads a known-hosts file of some ten megabytes or more as if it were empty: a larger
// one is refused by name rather than taken for one that knows no key.
constexpr long long knownHostsMost = 8 << 20;

// The host key against the known-hosts file, read as OpenSSH reads it: exitSuccess when it is
// known, else 11 (9 when the file cannot be read) with the reason. Lines that cannot be read
// are passed over and named.
int checkHostKey(SshLine& line, const std::string& host, int port, const SshLogin& login, std::string& why) {
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(line.session, &key) != SSH_OK) {
    why = "the board showed no host key";
    return exitHostKey;
  }
  line.key = keyName(key);
  std::string text, unread;
  struct stat info;
  if (stat(login.knownHosts.c_str(), &info) == 0 && !readText(login.knownHosts, text, unread, knownHostsMost)) {
    ssh_key_free(key);
    why = "the host keys in " + login.knownHostsShown + " cannot be read: it " + unread;
    return exitConfigError;
  }
  const KnownKeyCheck check = checkKnownKey(text, knownHostName(host, port), key);
  ssh_key_free(key);
  for (const int number : check.unreadableLines) {
    say("(" + login.knownHostsShown + ":" + std::to_string(number) + " cannot be read: passed over, as OpenSSH does.)");
  }
  switch (check.standing) {
    case KeyStanding::known: return exitSuccess;
    case KeyStanding::revoked:
      why = "the board's host key " + line.key + " is revoked (@revoked in " + login.knownHostsShown + "); nothing was sent to it";
      return exitHostKey;
    case KeyStanding::changed: {
      std::string before;
      for (const std::string& other : check.otherKeys) before += (before.empty() ? "" : " or ") + other;
      why = "the board's host key has changed: it was " + before + ", it is " + line.key +
            ". The board may not be the one it claims to be; nothing was sent to it";
      return exitHostKey;
    }
    case KeyStanding::notKnown: break;
  }
  if (login.trusting) return exitSuccess;
  why = "the board's host key is not known: " + line.key + ". If it is the board's, accept it with: pelko trust " + login.board;
  return exitHostKey;
}

// Answers the board's keyboard-interactive prompts with the password; what it said on the way
// (its instructions and prompts) goes to `said`, for a refusal to quote.
int answerPrompts(SshLine& line, const SshLogin& login, std::string& said) {
  for (int round = 0; round < 8; ++round) {
    const int result = ssh_userauth_kbdint(line.session, nullptr, nullptr);
    if (result != SSH_AUTH_INFO) return result;
    const char* instruction = ssh_userauth_kbdint_getinstruction(line.session);
    if (instruction != nullptr && *instruction != '\0') said += std::string(said.empty() ? "" : " ") + instruction;
    const int prompts = ssh_userauth_kbdint_getnprompts(line.session);
    for (int i = 0; i < prompts; ++i) {
      const char* prompt = ssh_userauth_kbdint_getprompt(line.session, static_cast<unsigned>(i), nullptr);
      if (prompt != nullptr && round > 0) said += std::string(said.empty() ? "" : " ") + prompt;  // past the first: not a plain password
      ssh_userauth_kbdint_setanswer(line.session, static_cast<unsigned>(i), login.password.c_str());
    }
  }
  return SSH_AUTH_DENIED;
}

// Why the board refused the login: which ways in it takes, against the one that was tried, and
// what it said.
std::string refusal(const SshLogin& login, int methods, const std::string& said) {
  const bool keys = (methods & SSH_AUTH_METHOD_PUBLICKEY) != 0;
  const bool passwords = (methods & (SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE)) != 0;
  std::string why = "the board refused the login of " + login.user;
  if (login.keyFile.empty() && keys && !passwords) why = "the board takes only a key: set KEY= in its section of PELKO.CFG";
  else if (!login.keyFile.empty() && passwords && !keys) why = "the board takes no key, only a password: put it in the password file in place of KEY=";
  if (!said.empty()) why += "; it said: \"" + shownText(quotedPart(said)) + "\"";
  return why;
}

// A key file must be the user's own, as the password file is, and is refused the same way.
bool ownersOnly(const std::string& path, const std::string& shown, std::string& why) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "the key file " + shown + " is not a regular file";
    return false;
  }
  why = ownersOnlyFault("the key file " + shown, path, info.st_uid, info.st_mode);
  return why.empty();
}

int logIn(SshLine& line, const SshLogin& login, std::string& why) {
  int result = ssh_userauth_none(line.session, nullptr);
  if (result == SSH_AUTH_SUCCESS) return exitSuccess;
  const int methods = ssh_userauth_list(line.session, nullptr);  // the ways in the board takes
  std::string said;
  if (!login.keyFile.empty()) {
    if (!ownersOnly(login.keyFile, login.keyShown, why)) return exitConfigError;
    ssh_key key = nullptr;
    // Never a question on the terminal: the passphrase comes from the password file or not at all.
    const ssh_auth_callback neverAsk = [](const char*, char*, size_t, int, int, void*) { return SSH_ERROR; };
    const char* passphrase = login.keyPassphrase.empty() ? nullptr : login.keyPassphrase.c_str();
    if (ssh_pki_import_privkey_file(login.keyFile.c_str(), passphrase, neverAsk, nullptr, &key) != SSH_OK) {
      why = "the key file " + login.keyShown +
            (passphrase != nullptr ? " does not open with the passphrase of " + login.board + ".KEY= in the password file"
                                   : " holds no private key that Pelko can use; if a passphrase protects it, put it in the "
                                     "password file as " + login.board + ".KEY=PASSPHRASE");
      return exitConfigError;
    }
    result = ssh_userauth_publickey(line.session, nullptr, key);
    ssh_key_free(key);
  } else {
    result = SSH_AUTH_DENIED;
    if (methods & SSH_AUTH_METHOD_PASSWORD) result = ssh_userauth_password(line.session, nullptr, login.password.c_str());
    if (result != SSH_AUTH_SUCCESS && (methods & SSH_AUTH_METHOD_INTERACTIVE)) result = answerPrompts(line, login, said);
  }
  if (result == SSH_AUTH_SUCCESS) return exitSuccess;
  why = result == SSH_AUTH_ERROR ? std::string(ssh_get_error(line.session)) : refusal(login, methods, said);
  return result == SSH_AUTH_ERROR ? exitNoConnection : exitLoginRefused;
}

int openShell(SshLine& line, std::string& why) {
  line.channel = ssh_channel_new(line.session);
  if (line.channel == nullptr || ssh_channel_open_session(line.channel) != SSH_OK ||
      ssh_channel_request_pty_size(line.channel, "ansi", 80, 25) != SSH_OK || ssh_channel_request_shell(line.channel) != SSH_OK) {
    why = std::string("the board opened no terminal session: ") + ssh_get_error(line.session);
    return exitNoConnection;
  }
  ssh_set_blocking(line.session, 0);
  line.closed = false;
  return exitSuccess;
}

void waitOn(const SshLine& line, short events, int timeoutMs) {
  pollfd watched{ssh_get_fd(line.session), events, 0};
  poll(&watched, 1, timeoutMs);
}
}  // namespace

int sshConnect(SshLine& line, const std::string& host, int port, const SshLogin& login, int timeoutSeconds, std::string& why) {
  struct stat known;
  if (stat(login.knownHosts.c_str(), &known) == 0 && known.st_size > knownHostsMost) {
    why = "the host-key file " + login.knownHostsShown + " holds " + std::to_string(known.st_size) + " bytes, more than the " +
          std::to_string(knownHostsMost >> 20) + " MB that Pelko reads; take out the lines of boards you no longer call";
    return exitConfigError;
  }
  line.session = ssh_new();
  if (line.session == nullptr) {
    why = "libssh could not start";
    return exitNoConnection;
  }
  const long timeout = timeoutSeconds;
  const int no = 0;
  ssh_options_set(line.session, SSH_OPTIONS_HOST, host.c_str());
  ssh_options_set(line.session, SSH_OPTIONS_PORT, &port);
  ssh_options_set(line.session, SSH_OPTIONS_USER, login.user.empty() ? "guest" : login.user.c_str());
  ssh_options_set(line.session, SSH_OPTIONS_TIMEOUT, &timeout);
  // Pelko's own known hosts and nothing of the user's ssh set-up: no ~/.ssh/config, no agent.
  ssh_options_set(line.session, SSH_OPTIONS_PROCESS_CONFIG, &no);
  ssh_options_set(line.session, SSH_OPTIONS_KNOWNHOSTS, login.knownHosts.c_str());
  ssh_options_set(line.session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
  // The connection and the key exchange without blocking, so that the deadline and a stop
  // signal end them; what follows blocks, within the session's timeout.
  ssh_set_blocking(line.session, 0);
  const long long deadline = monotonicMilliseconds() + timeoutSeconds * 1000LL;
  int connected = SSH_AGAIN;
  while ((connected = ssh_connect(line.session)) == SSH_AGAIN && !stopRequested && monotonicMilliseconds() < deadline) {
    const bool writing = (ssh_get_poll_flags(line.session) & SSH_WRITE_PENDING) != 0;
    waitOn(line, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), connectSliceMs);
  }
  ssh_set_blocking(line.session, 1);
  if (connected != SSH_OK) {
    why = stopRequested         ? "Pelko was told to stop"
          : connected == SSH_AGAIN ? "No answer within " + std::to_string(timeoutSeconds) + " seconds"
                                 : ssh_get_error(line.session);
    return exitNoConnection;
  }
  int result = checkHostKey(line, host, port, login, why);
  if (result == exitSuccess && !login.trusting) result = logIn(line, login, why);
  if (result == exitSuccess && !login.trusting) result = openShell(line, why);
  return result;
}

bool sshTrustKey(SshLine& line, std::string& why) {
  if (ssh_session_update_known_hosts(line.session) == SSH_OK) return true;
  why = ssh_get_error(line.session);
  return false;
}

ReadResult sshRead(SshLine& line, std::string& data, int timeoutMs) {
  const long long deadline = monotonicMilliseconds() + timeoutMs;
  for (;;) {
    if (line.closed) return ReadResult::closed;
    char bytes[16384];
    const int got = ssh_channel_read_nonblocking(line.channel, bytes, sizeof bytes, 0);
    if (got > 0) {
      data.append(bytes, static_cast<size_t>(got));
      return ReadResult::data;
    }
    if (got == SSH_ERROR || ssh_channel_is_eof(line.channel) || ssh_channel_is_closed(line.channel)) {
      line.closed = true;
      return ReadResult::closed;
    }
    const long long left = deadline - monotonicMilliseconds();
    if (left <= 0 || stopRequested) return ReadResult::timeout;
    waitOn(line, POLLIN, static_cast<int>(std::min<long long>(left, sliceMs)));
  }
}

long sshSendSome(SshLine& line, std::string_view bytes) {
  if (line.closed) return -1;
  ssh_channel_poll(line.channel, 0);  // takes in the board's window adjustments
  const int written = ssh_channel_write(line.channel, bytes.data(), static_cast<uint32_t>(std::min<size_t>(bytes.size(), 1 << 20)));
  if (written == SSH_ERROR) {
    line.closed = true;
    return -1;
  }
  return written;
}

WriteResult sshWrite(SshLine& line, std::string_view data, int timeoutMs) {
  const long long deadline = monotonicMilliseconds() + timeoutMs;
  while (!data.empty()) {
    if (stopRequested) return WriteResult::stopped;
    const long sent = sshSendSome(line, data);
    if (sent < 0) return WriteResult::closed;
    data.remove_prefix(static_cast<size_t>(sent));
    if (data.empty()) break;
    const long long left = deadline - monotonicMilliseconds();
    if (left <= 0) return WriteResult::timeout;
    waitOn(line, POLLIN, static_cast<int>(std::min<long long>(left, sliceMs)));
  }
  ssh_blocking_flush(line.session, sliceMs);
  return WriteResult::sent;
}

void sshClose(SshLine& line) {
  if (line.channel != nullptr) {
    ssh_channel_close(line.channel);
    ssh_channel_free(line.channel);
  }
  if (line.session != nullptr) {
    ssh_disconnect(line.session);
    ssh_free(line.session);
  }
  line.channel = nullptr;
  line.session = nullptr;
  line.closed = true;
}

int sshDescriptor(const SshLine& line) { return line.session == nullptr ? -1 : ssh_get_fd(line.session); }

bool sshHasBuffered(SshLine& line) { return !line.closed && ssh_channel_poll(line.channel, 0) != 0; }
