// Fuzzes Pelko's TLS start with what a board may answer its ClientHello with: any bytes, then
// the line closed. The start must end, refused (never taken for a trusted board), within its
// deadline, and leave no descriptor open.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/terminal/clock.h"
#include "transport/tcp_stream.h"
#include "transport/tls_stream.h"
#include "transport/transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) abort();
  // The board's answer waits in the socket before the hello goes out; then it hangs up.
  size_t at = 0;
  while (at < size) {
    const ssize_t sent = send(pair[1], bytes + at, size - at, MSG_NOSIGNAL);
    if (sent <= 0) break;
    at += static_cast<size_t>(sent);
  }
  shutdown(pair[1], SHUT_WR);
  Stream stream{&tcpStreamOps(), pair[0], nullptr, false};
  ConnectOptions options;
  options.knownHosts = "/nonexistent/PELKO.HKY";
  std::string fingerprint, why;
  const long long started = monotonicMilliseconds();
  const int result = tlsStart(stream, "bbs.example.org", 992, options, started + 2000, 2, fingerprint, why);
  if (result == 0 || monotonicMilliseconds() - started > 3000) abort();
  streamClose(stream);
  close(pair[1]);
  if (fcntl(pair[0], F_GETFD) != -1) abort();
  return 0;
}
