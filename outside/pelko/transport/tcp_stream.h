// The TCP stream: a connection to a host's port, the bottom of every line.
#pragma once
#include <string>

#include "transport/stream.h"

// Connects to the host's port by the time of the monotonic clock's `deadline`; false with a
// reason such as "Connection refused" ("No answer within timeoutSeconds seconds" when the
// deadline passed).
bool tcpConnect(Stream& stream, const std::string& host, int port, long long deadline, int timeoutSeconds, std::string& why);
