// SSH boards through libssh: the host key checked against Pelko's own known-hosts file before
// any secret is offered, a login by password, keyboard-interactive or a key file, and a PTY
// channel (ANSI, 80 x 25) that carries the script and ZMODEM eight bits clean. The SSH stream
// is handed the socket of a TCP connect, so whatever connects that (a proxy) can stand under it.
#include <libssh/libssh.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "exit_codes.h"
#include "files/secrets.h"
#include "files/text_file.h"
#include "files/transcript.h"
#include "platform/terminal/clock.h"
#include "stop_signals.h"
#include "transport/host_keys.h"
#include "transport/link.h"
#include "transport/proxy.h"

namespace {
struct SshLine {
  ssh_session_struct* session = nullptr;
  ssh_channel_struct* channel = nullptr;
};

// While connecting, the socket is looked at this often (a TCP connect in progress shows no
// input).
constexpr int connectSliceMs = 20;
// The host key against the known-hosts file, read as OpenSSH reads it: exitSuccess when it is
// known, else 11 (9 when the file cannot be read) with the reason. Lines that cannot be read
// are passed over and named.
int checkHostKey(SshLine& line, std::string& hostKey, const std::string& host, int port, const ConnectOptions& login,
                 std::string& why) {
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(line.session, &key) != SSH_OK) {
    why = "the board showed no host key";
    return exitHostKey;
  }
  hostKey = keyName(key);
  std::string text;
  if (!readKnownHosts(login.knownHosts, login.knownHostsShown, text, why)) {
    ssh_key_free(key);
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
      why = "the board's host key " + hostKey + " is revoked (@revoked in " + login.knownHostsShown + "); nothing was sent to it";
      return exitHostKey;
    case KeyStanding::changed: {
      std::string before;
      for (const std::string& other : check.otherKeys) before += (before.empty() ? "" : " or ") + other;
      why = "the board's host key has changed: it was " + before + ", it is " + hostKey +
            ". The board may not be the one it claims to be; nothing was sent to it";
      return exitHostKey;
    }
    case KeyStanding::notKnown: break;
  }
  if (login.trusting) return exitSuccess;
  why = "the board's host key is not known: " + hostKey + ". If it is the board's, accept it with: pelko trust " + login.board;
  return exitHostKey;
}

// Answers the board's keyboard-interactive prompts with the password; what it said on the way
// (its instructions and prompts) goes to `said`, for a refusal to quote.
int answerPrompts(SshLine& line, const ConnectOptions& login, std::string& said) {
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
std::string refusal(const ConnectOptions& login, int methods, const std::string& said) {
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

int logIn(SshLine& line, const ConnectOptions& login, std::string& why) {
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
  return exitSuccess;
}

void waitOn(const SshLine& line, short events, int timeoutMs) {
  pollfd watched{ssh_get_fd(line.session), events, 0};
  poll(&watched, 1, timeoutMs);
}

SshLine& sshOf(const Stream& stream) { return *static_cast<SshLine*>(stream.state.get()); }

// What the channel has, up to `most`: libssh takes the socket in at most 4 KB a read, so a
// read goes on while the socket has more at once, and the relay gets a transfer in large
// pieces (fewer writes to rz, and fewer wake-ups of it) rather than one packet at a time.
long readSome(Stream& stream, char* into, size_t most) {
  const SshLine& line = sshOf(stream);
  size_t got = 0;
  for (int tries = 0; got < most && tries < 64; ++tries) {
    const int read = ssh_channel_read_nonblocking(line.channel, into + got, static_cast<uint32_t>(std::min<size_t>(most - got, UINT32_MAX)), 0);
    if (read == SSH_ERROR) return got > 0 ? static_cast<long>(got) : -1;
    if (read > 0) {
      got += static_cast<size_t>(read);
      continue;
    }
    pollfd socket{ssh_get_fd(line.session), POLLIN, 0};
    if (poll(&socket, 1, 0) <= 0) break;  // nothing more has come yet
  }
  if (got > 0) return static_cast<long>(got);
  return ssh_channel_is_eof(line.channel) || ssh_channel_is_closed(line.channel) ? -1 : 0;
}

long writeSome(Stream& stream, std::string_view bytes) {
  const SshLine& line = sshOf(stream);
  ssh_channel_poll(line.channel, 0);  // takes in the board's window adjustments
  const int written = ssh_channel_write(line.channel, bytes.data(), static_cast<uint32_t>(std::min<size_t>(bytes.size(), 1 << 20)));
  return written == SSH_ERROR ? -1 : written;
}

bool hasBuffered(Stream& stream) { return ssh_channel_poll(sshOf(stream).channel, 0) != 0; }

void flush(Stream& stream) { ssh_blocking_flush(sshOf(stream).session, 250); }

void closeSession(Stream& stream) {
  SshLine& line = sshOf(stream);
  if (line.channel != nullptr) {
    ssh_channel_close(line.channel);
    ssh_channel_free(line.channel);
  }
  if (line.session != nullptr) {
    ssh_disconnect(line.session);
    ssh_free(line.session);
  }
  line = SshLine{};
  if (stream.socket >= 0) close(stream.socket);  // libssh leaves a socket it was handed open
}

constexpr StreamOps sshOps{readSome, writeSome, hasBuffered, flush, closeSession, POLLIN};

// The ciphers asked for where the processor does AES itself, the fastest first; a board that
// has none of the first takes the next, as with libssh's own order.
constexpr const char* fastCiphers =
    "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,aes256-ctr,aes192-ctr,aes128-ctr";

bool aesInHardware() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("aes") && __builtin_cpu_supports("pclmul");
#else
  return false;
#endif
}

// The key exchange on the connected socket, by the deadline; false with the reason.
bool exchangeKeys(SshLine& line, long long deadline, int timeoutSeconds, std::string& why) {
  // Without blocking, so that the deadline and a stop signal end it; what follows blocks,
  // within the session's timeout.
  ssh_set_blocking(line.session, 0);
  int connected = SSH_AGAIN;
  while ((connected = ssh_connect(line.session)) == SSH_AGAIN && !stopRequested && monotonicMilliseconds() < deadline) {
    const bool writing = (ssh_get_poll_flags(line.session) & SSH_WRITE_PENDING) != 0;
    waitOn(line, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), connectSliceMs);
  }
  ssh_set_blocking(line.session, 1);
  if (connected == SSH_OK) return true;
  why = stopRequested              ? "Pelko was told to stop"
        : connected == SSH_AGAIN ? "No answer within " + std::to_string(timeoutSeconds) + " seconds"
                                 : ssh_get_error(line.session);
  return false;
}

// A known-hosts file larger than libssh reads whole is refused by name; exitSuccess if not.
int knownHostsReadable(const ConnectOptions& login, std::string& why) {
  struct stat known;
  if (stat(login.knownHosts.c_str(), &known) != 0 || known.st_size <= knownHostsMost) return exitSuccess;
  why = "the host-key file " + login.knownHostsShown + " holds " + std::to_string(known.st_size) + " bytes, more than the " +
        std::to_string(knownHostsMost >> 20) + " MB that Pelko reads; take out the lines of boards you no longer call";
  return exitConfigError;
}

// Connects, checks the host key and (unless trusting) logs in and opens the channel; the exit
// code, with the reason in why: 3 no connection, 6 login refused, 9 a key file or HOSTKEYS
// file that cannot be used, 11 a host key that is not trusted.
int connectSsh(Link& link, const BoardAddress& address, const ConnectOptions& login, int timeoutSeconds, std::string& why) {
  if (const int result = knownHostsReadable(login, why); result != exitSuccess) return result;
  const long long deadline = monotonicMilliseconds() + timeoutSeconds * 1000LL;
  Stream tcp;
  if (const int reached = reachBoard(tcp, address, login.proxy, deadline, timeoutSeconds, why); reached != exitSuccess) {
    return reached;
  }
  auto line = std::make_shared<SshLine>();
  line->session = ssh_new();
  if (line->session == nullptr) {
    streamClose(tcp);
    why = "libssh could not start";
    return exitNoConnection;
  }
  // The stream closes the socket from here on.
  link.stream = Stream{&sshOps, tcp.socket, line, true};
  const long timeout = timeoutSeconds;
  const int no = 0;
  ssh_options_set(line->session, SSH_OPTIONS_FD, &tcp.socket);
  ssh_options_set(line->session, SSH_OPTIONS_HOST, address.host.c_str());
  ssh_options_set(line->session, SSH_OPTIONS_PORT, &address.port);
  ssh_options_set(line->session, SSH_OPTIONS_USER, login.user.empty() ? "guest" : login.user.c_str());
  ssh_options_set(line->session, SSH_OPTIONS_TIMEOUT, &timeout);
  // Pelko's own known hosts and nothing of the user's ssh set-up: no ~/.ssh/config, no agent.
  ssh_options_set(line->session, SSH_OPTIONS_PROCESS_CONFIG, &no);
  ssh_options_set(line->session, SSH_OPTIONS_KNOWNHOSTS, login.knownHosts.c_str());
  ssh_options_set(line->session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
  if (aesInHardware()) {  // AES-GCM then goes several times as fast as ChaCha20-Poly1305
    ssh_options_set(line->session, SSH_OPTIONS_CIPHERS_C_S, fastCiphers);
    ssh_options_set(line->session, SSH_OPTIONS_CIPHERS_S_C, fastCiphers);
  }
  if (!exchangeKeys(*line, deadline, timeoutSeconds, why)) return exitNoConnection;
  int result = checkHostKey(*line, link.hostKey, address.host, address.port, login, why);
  if (result == exitSuccess && !login.trusting) result = logIn(*line, login, why);
  if (result == exitSuccess && !login.trusting) result = openShell(*line, why);
  link.stream.closed = result != exitSuccess || login.trusting;
  return result;
}

bool trustKey(Link& link, const ConnectOptions&, const BoardAddress&, std::string& why) {
  const SshLine& line = sshOf(link.stream);
  if (ssh_session_update_known_hosts(line.session) == SSH_OK) return true;
  why = ssh_get_error(line.session);
  return false;
}
}  // namespace

extern const Transport sshTransport{"ssh://", 22, true, connectSsh, trustKey, "host key", false};
