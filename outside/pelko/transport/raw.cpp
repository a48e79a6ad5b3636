// Raw TCP boards (raw://HOST:PORT): a plain socket, no negotiation, the bytes as they are both
// ways; the port must be given.
#include "exit_codes.h"
#include "platform/terminal/clock.h"
#include "transport/link.h"

namespace {
int connectRaw(Link& link, const BoardAddress& address, const ConnectOptions& options, int timeoutSeconds, std::string& why) {
  return reachBoard(link.stream, address, options.proxy, monotonicMilliseconds() + timeoutSeconds * 1000LL, timeoutSeconds, why);
}
}  // namespace

extern const Transport rawTransport{"raw://", 0, false, connectRaw, nullptr, nullptr, false};
