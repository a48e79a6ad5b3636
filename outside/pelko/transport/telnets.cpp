// Telnet over TLS (telnets://HOST[:PORT], port 992): the TLS stream of tls_stream.cpp, its
// certificate checked before the telnet under it says a word, then telnet as over TCP.
#include "exit_codes.h"
#include "platform/terminal/clock.h"
#include "transport/link.h"
#include "transport/telnet.h"
#include "transport/tls_stream.h"

namespace {
int connectTelnets(Link& link, const BoardAddress& address, const ConnectOptions& options, int timeoutSeconds, std::string& why) {
  const long long deadline = monotonicMilliseconds() + timeoutSeconds * 1000LL;
  if (const int reached = reachBoard(link.stream, address, options.proxy, deadline, timeoutSeconds, why); reached != exitSuccess) {
    return reached;
  }
  if (const int started = tlsStart(link.stream, address.host, address.port, options, deadline, timeoutSeconds, link.hostKey, why);
      started != exitSuccess || options.trusting) {
    return started;
  }
  return telnetOver(link, timeoutSeconds, why);
}

}  // namespace

extern const Transport telnetsTransport{"telnets://", 992, false, connectTelnets, tlsTrust, "certificate (SHA-256)", false};
