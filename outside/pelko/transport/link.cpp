#include "transport/link.h"

#include "platform/terminal/clock.h"
#include "stop_signals.h"

namespace {
// How long the answers to a board's protocol requests may take to go out.
constexpr int answerMs = 10000;

// Takes received bytes in as data, through the protocol where there is one; false when the
// board took none of its answers.
bool takeIn(Link& link, std::string_view received, std::string& data) {
  if (link.protocol == nullptr) {
    data.append(received);
    return true;
  }
  std::string replies;
  link.protocol->decode(link, received, data, replies);
  if (replies.empty() || streamWrite(link.stream, replies, answerMs) == WriteResult::sent) return true;
  link.stream.closed = true;  // a board that takes no answers is not talking
  return false;
}
}  // namespace

int linkConnect(Link& link, const BoardAddress& address, const ConnectOptions& options, int timeoutSeconds, std::string& why) {
  return address.transport->connect(link, address, options, timeoutSeconds, why);
}

ReadResult linkRead(Link& link, std::string& data, int timeoutMs) {
  const long long deadline = monotonicMilliseconds() + timeoutMs;
  const size_t before = data.size();
  for (;;) {
    char bytes[65536];  // a transfer arrives in pieces this large: fewer calls
    long got = 0;
    const ReadResult result = streamRead(link.stream, bytes, sizeof bytes, got, static_cast<int>(std::max(0LL, deadline - monotonicMilliseconds())));
    if (result != ReadResult::data) return result;
    if (!takeIn(link, std::string_view(bytes, static_cast<size_t>(got)), data)) return ReadResult::closed;
    if (data.size() > before) return ReadResult::data;
    // Bytes that were only the protocol's (a flood of them as well): the deadline and a stop
    // still end the wait.
    if (stopRequested || monotonicMilliseconds() >= deadline) return ReadResult::timeout;
  }
}

WriteResult linkWrite(Link& link, std::string_view text, int timeoutMs) {
  if (link.protocol == nullptr) return streamWrite(link.stream, text, timeoutMs);
  return streamWrite(link.stream, link.protocol->encode(link, text, LineText::lines), timeoutMs);
}

bool linkClosed(const Link& link) { return link.stream.closed; }

void linkClose(Link& link) { streamClose(link.stream); }

int linkDescriptor(const Link& link) { return link.stream.socket; }

bool linkHasBuffered(Link& link) { return !link.stream.closed && link.stream.ops->hasBuffered(link.stream); }

void linkTransferStarts(Link& link) {
  if (link.protocol != nullptr) link.protocol->transferStarts(link);
}

std::string linkEncode(const Link& link, std::string_view bytes) {
  return link.protocol == nullptr ? std::string(bytes) : link.protocol->encode(link, bytes, LineText::bytes);
}

long linkSendSome(Link& link, std::string_view encoded) {
  if (link.stream.closed) return -1;
  const long sent = link.stream.ops->writeSome(link.stream, encoded);
  if (sent < 0) link.stream.closed = true;
  return sent;
}
