// The TCP stream: a connection to a host's port, the bottom of every line.
#pragma once
#include <string>

#include "transport/stream.h"

// Connects to the host's port by the time of the monotonic clock's `deadline`; false with a
// reason such as "Connection refused" ("No answer within timeoutSeconds seconds" when the
// deadline passed). With reservedPort it calls from a port below 1024 where the process may
// bind one (root, or CAP_NET_BIND_SERVICE), else from any.
bool tcpConnect(Stream& stream, const std::string& host, int port, long long deadline, int timeoutSeconds, std::string& why,
                bool reservedPort = false);
// The TCP stream's operations, for a stream that is TCP with more to it (RLogin's requests).
const StreamOps& tcpStreamOps();
