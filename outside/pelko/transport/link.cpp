#include "transport/link.h"

#include <sys/socket.h>

#include <cerrno>

#include "exit_codes.h"

bool parseBoardAddress(std::string_view address, BoardAddress& parsed) {
  constexpr std::string_view sshScheme = "ssh://";
  parsed.transport = address.substr(0, sshScheme.size()) == sshScheme ? Transport::ssh : Transport::telnet;
  if (parsed.transport == Transport::ssh) address.remove_prefix(sshScheme.size());
  if (!splitAddress(address, parsed.host, parsed.port)) return false;
  const bool portGiven = !address.empty() && (address[0] == '[' ? address.find("]:") : address.find(':')) != std::string_view::npos;
  if (parsed.transport == Transport::ssh && !portGiven) parsed.port = 22;
  return parsed.host.find('/') == std::string::npos;
}

int linkConnect(Link& link, const BoardAddress& address, const SshLogin& login, int timeoutSeconds, std::string& why) {
  link.transport = address.transport;
  if (address.transport == Transport::ssh) return sshConnect(link.ssh, address.host, address.port, login, timeoutSeconds, why);
  return telnetConnect(link.telnet, address.host, address.port, timeoutSeconds, why) ? exitSuccess : exitNoConnection;
}

ReadResult linkRead(Link& link, std::string& data, int timeoutMs) {
  return link.transport == Transport::ssh ? sshRead(link.ssh, data, timeoutMs) : telnetRead(link.telnet, data, timeoutMs);
}

WriteResult linkWrite(Link& link, std::string_view text, int timeoutMs) {
  return link.transport == Transport::ssh ? sshWrite(link.ssh, text, timeoutMs) : telnetWrite(link.telnet, text, timeoutMs);
}

bool linkClosed(const Link& link) { return link.transport == Transport::ssh ? link.ssh.closed : link.telnet.closed; }

void linkClose(Link& link) {
  if (link.transport == Transport::ssh) sshClose(link.ssh);
  else telnetClose(link.telnet);
}

int linkDescriptor(const Link& link) {
  return link.transport == Transport::ssh ? sshDescriptor(link.ssh) : link.telnet.socket;
}

bool linkHasBuffered(Link& link) { return link.transport == Transport::ssh && sshHasBuffered(link.ssh); }

void linkTransferStarts(Link& link) {
  if (link.transport == Transport::telnet) telnetTransferStarts(link.telnet);
}

std::string linkEncode(const Link& link, std::string_view bytes) {
  // An SSH channel is eight bits clean: a file's bytes go as they are.
  return link.transport == Transport::ssh ? std::string(bytes) : telnetEncode(link.telnet, bytes, TelnetText::bytes);
}

long linkSendSome(Link& link, std::string_view encoded) {
  if (link.transport == Transport::ssh) return sshSendSome(link.ssh, encoded);
  const ssize_t sent = send(link.telnet.socket, encoded.data(), encoded.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent >= 0) return static_cast<long>(sent);
  return errno == EAGAIN || errno == EINTR ? 0 : -1;
}
