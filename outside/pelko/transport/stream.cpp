#include "transport/stream.h"

#include <poll.h>

#include <algorithm>

#include "platform/terminal/clock.h"
#include "stop_signals.h"

namespace {
// A wait looks at the stop signal this often.
constexpr long long sliceMs = 250;

void waitOn(const Stream& stream, short events, long long leftMs) {
  pollfd watched{stream.socket, events, 0};
  poll(&watched, 1, static_cast<int>(std::min(leftMs, sliceMs)));
}
}  // namespace

ReadResult streamRead(Stream& stream, char* into, size_t most, long& got, int timeoutMs) {
  const long long deadline = monotonicMilliseconds() + timeoutMs;
  for (;;) {
    if (stream.closed) return ReadResult::closed;
    got = stream.ops->readSome(stream, into, most);
    if (got < 0) {
      stream.closed = true;
      return ReadResult::closed;
    }
    if (got > 0) return ReadResult::data;
    const long long left = deadline - monotonicMilliseconds();
    if (left <= 0 || stopRequested) return ReadResult::timeout;
    if (!stream.ops->hasBuffered(stream)) waitOn(stream, POLLIN, left);
  }
}

WriteResult streamWrite(Stream& stream, std::string_view bytes, int timeoutMs) {
  const long long deadline = monotonicMilliseconds() + timeoutMs;
  while (!bytes.empty()) {
    if (stopRequested) return WriteResult::stopped;
    if (stream.closed) return WriteResult::closed;
    const long sent = stream.ops->writeSome(stream, bytes);
    if (sent < 0) {
      stream.closed = true;
      return WriteResult::closed;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
    if (bytes.empty()) break;
    const long long left = deadline - monotonicMilliseconds();
    if (left <= 0) return WriteResult::timeout;
    waitOn(stream, stream.ops->waitToWrite, left);
  }
  if (stream.ops->flush != nullptr) stream.ops->flush(stream);
  return WriteResult::sent;
}

void streamClose(Stream& stream) {
  if (stream.ops != nullptr) stream.ops->close(stream);
  stream.socket = -1;
  stream.state.reset();
  stream.closed = true;
}
