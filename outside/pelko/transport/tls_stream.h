// The TLS stream (OpenSSL): TLS 1.2 or newer over a connected stream's socket, the board's name
// sent as SNI, no renegotiation. The certificate is checked before any byte of the line goes
// through: taken when it is valid for the board's name under the system's trusted roots, else
// only when its fingerprint stands in the HOSTKEYS file for [HOST]:PORT (put there by
// "pelko trust" once the user has seen it).
#pragma once
#include <string>

#include "transport/stream.h"

struct BoardAddress;
struct ConnectOptions;
struct Link;

// Starts TLS on the connected TCP stream (which the TLS stream then owns) by the monotonic
// clock's deadline; the exit code, with the reason in why: 3 no connection or a failed
// handshake, 9 a HOSTKEYS file that cannot be read, 11 a certificate that is not trusted (both
// fingerprints named when it changed). `fingerprint` is the certificate's, "AB:CD:...".
int tlsStart(Stream& stream, const std::string& host, int port, const ConnectOptions& options, long long deadline,
             int timeoutSeconds, std::string& fingerprint, std::string& why);
// Adds the certificate's fingerprint, as a trusting start learnt it (in link.hostKey), to the
// HOSTKEYS file: the trust step of every transport over TLS.
bool tlsTrust(Link& link, const ConnectOptions& options, const BoardAddress& address, std::string& why);
