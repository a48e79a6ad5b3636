#include "transport/tls_stream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "exit_codes.h"
#include "platform/terminal/clock.h"
#include "stop_signals.h"
#include "transport/host_keys.h"
#include "transport/link.h"

namespace {
// What a TLS stream keeps: the connection and the stream it runs over.
struct Tls {
  SSL* ssl = nullptr;
  Stream below;
};

Tls& tlsOf(const Stream& stream) { return *static_cast<Tls*>(stream.state.get()); }

long readSome(Stream& stream, char* into, size_t most) {
  SSL* ssl = tlsOf(stream).ssl;
  const int got = SSL_read(ssl, into, static_cast<int>(std::min<size_t>(most, 1 << 20)));
  if (got > 0) return got;
  const int error = SSL_get_error(ssl, got);
  ERR_clear_error();
  return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? 0 : -1;  // a close_notify, or a broken record
}

long writeSome(Stream& stream, std::string_view bytes) {
  SSL* ssl = tlsOf(stream).ssl;
  const int sent = SSL_write(ssl, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)));
  if (sent > 0) return sent;
  const int error = SSL_get_error(ssl, sent);
  ERR_clear_error();
  return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? 0 : -1;
}

// Records read and decrypted that the socket no longer shows.
bool hasBuffered(Stream& stream) { return SSL_pending(tlsOf(stream).ssl) > 0; }

void closeTls(Stream& stream) {
  Tls& tls = tlsOf(stream);
  if (tls.ssl != nullptr) {
    SSL_shutdown(tls.ssl);  // a close_notify, as far as the socket takes it now
    SSL_free(tls.ssl);
    tls.ssl = nullptr;
  }
  streamClose(tls.below);
}

constexpr StreamOps tlsOps{readSome, writeSome, hasBuffered, nullptr, closeTls, POLLOUT};

SSL_CTX* context() {
  static SSL_CTX* shared = [] {
    SSL_CTX* made = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
    SSL_CTX_set_options(made, SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_set_default_verify_paths(made);  // the system's roots (SSL_CERT_FILE, SSL_CERT_DIR)
    SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);  // looked at after the handshake, below
    SSL_CTX_set_mode(made, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return made;
  }();
  return shared;
}

std::string fingerprintOf(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  X509_digest(certificate, EVP_sha256(), digest, &length);
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, i + 1 < length ? "%02X:" : "%02X", digest[i]);
    text += hex;
  }
  return text;
}

// The handshake by the deadline; false with why.
bool handshake(SSL* ssl, int socket, long long deadline, int timeoutSeconds, std::string& why) {
  for (;;) {
    const int done = SSL_connect(ssl);
    if (done == 1) return true;
    const int error = SSL_get_error(ssl, done);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
      const unsigned long reason = ERR_get_error();
      why = "the TLS handshake failed";
      const char* text = reason != 0 ? ERR_reason_error_string(reason) : nullptr;  // null for a reason OpenSSL has no text for
      if (text != nullptr) why += std::string(": ") + text;
      ERR_clear_error();
      return false;
    }
    const long long left = deadline - monotonicMilliseconds();
    if (left <= 0 || stopRequested) {
      why = stopRequested ? "Pelko was told to stop" : "No answer within " + std::to_string(timeoutSeconds) + " seconds";
      return false;
    }
    pollfd ready{socket, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
    poll(&ready, 1, static_cast<int>(std::min(left, 250LL)));
  }
}

// Whether the certificate is taken: valid under the roots, or pinned in HOSTKEYS; the exit code.
int checkCertificate(SSL* ssl, const std::string& host, int port, const ConnectOptions& options, const std::string& fingerprint,
                     std::string& why) {
  const long verified = SSL_get_verify_result(ssl);
  if (verified == X509_V_OK) return exitSuccess;
  std::string text;
  if (!readKnownHosts(options.knownHosts, options.knownHostsShown, text, why)) return exitConfigError;
  const KnownKeyCheck check = checkKnownCertificate(text, host, port, fingerprint);
  if (check.standing == KeyStanding::known) return exitSuccess;
  if (check.standing == KeyStanding::changed) {
    std::string before;
    for (const std::string& other : check.otherKeys) before += (before.empty() ? "" : " or ") + other;
    why = "the board's certificate has changed: it was SHA256 " + before + ", it is SHA256 " + fingerprint +
          ". The board may not be the one it claims to be; nothing was sent to it";
    return exitHostKey;
  }
  if (options.trusting) return exitSuccess;
  const char* reason = verified == X509_V_ERR_CERT_HAS_EXPIRED         ? "it has expired"
                       : verified == X509_V_ERR_CERT_NOT_YET_VALID     ? "it is not valid yet"
                       : verified == X509_V_ERR_HOSTNAME_MISMATCH      ? "it is not for this board's name"
                       : verified == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT || verified == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN
                           ? "it is signed by itself"
                           : X509_verify_cert_error_string(verified);
  why = "the board's certificate is not trusted (" + std::string(reason) + "): SHA256 " + fingerprint +
        ". If it is the board's, accept it with: pelko trust " + options.board;
  return exitHostKey;
}
}  // namespace

int tlsStart(Stream& stream, const std::string& host, int port, const ConnectOptions& options, long long deadline,
             int timeoutSeconds, std::string& fingerprint, std::string& why) {
  auto tls = std::make_shared<Tls>();
  tls->below = stream;
  tls->ssl = SSL_new(context());
  stream = Stream{&tlsOps, tls->below.socket, tls, false};
  SSL_set_fd(tls->ssl, tls->below.socket);
  // The name the certificate must be valid for, sent as SNI; an IP address is checked as one
  // and never sent (SNI names only hosts).
  if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls->ssl), host.c_str()) != 1) {
    SSL_set_tlsext_host_name(tls->ssl, host.c_str());
    SSL_set1_host(tls->ssl, host.c_str());
  }
  if (!handshake(tls->ssl, tls->below.socket, deadline, timeoutSeconds, why)) return exitNoConnection;
  X509* certificate = SSL_get1_peer_certificate(tls->ssl);
  if (certificate == nullptr) {
    why = "the board showed no certificate";
    return exitHostKey;
  }
  fingerprint = fingerprintOf(certificate);
  X509_free(certificate);
  return checkCertificate(tls->ssl, host, port, options, fingerprint, why);
}

bool tlsTrust(Link& link, const ConnectOptions& options, const BoardAddress& address, std::string& why) {
  std::ofstream file(options.knownHosts, std::ios::app | std::ios::binary);
  file << "[" << address.host << "]:" << address.port << " " << certificateLineType << " " << link.hostKey << "\n";
  file.close();
  if (file) return true;
  why = "it cannot be written";
  return false;
}
