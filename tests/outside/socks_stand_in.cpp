// A SOCKS5 proxy stand-in for the tests, on 127.0.0.1 only, as Tor's is to a caller: it knows
// the names that end in ".onion" (all of them are 127.0.0.1 here) and no other name, so a call
// that reaches a board by such a name was resolved by the proxy, never by the caller. It notes
// each request (its address type, name and port) in the log, and can answer every request
// with a failure code, or want a user name and password.
//
//   socks_stand_in --port-file FILE --log FILE [--reply CODE] [--login USER:PASSWORD]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {
std::string logFile, login;
int reply = 0;

void note(const std::string& line) { std::ofstream(logFile, std::ios::app) << line << "\n"; }

bool readExactly(int s, std::string& into, size_t count) {
  into.clear();
  while (into.size() < count) {
    char bytes[256];
    const ssize_t n = recv(s, bytes, std::min(sizeof bytes, count - into.size()), 0);
    if (n <= 0) return false;
    into.append(bytes, static_cast<size_t>(n));
  }
  return true;
}

void sendAll(int s, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = send(s, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) _exit(0);
    at += static_cast<size_t>(n);
  }
}

void answer(int s, int code) { sendAll(s, std::string{5, static_cast<char>(code), 0, 1, 0, 0, 0, 0, 0, 0}); }

bool greet(int s) {
  std::string bytes;
  if (!readExactly(s, bytes, 2) || bytes[0] != 5 || !readExactly(s, bytes, static_cast<unsigned char>(bytes[1]))) return false;
  const bool offersLogin = bytes.find('\2') != std::string::npos;
  if (login.empty()) {
    sendAll(s, std::string{5, 0});
    return true;
  }
  if (!offersLogin) {
    note("no login offered");
    sendAll(s, std::string{5, static_cast<char>(0xFF)});
    return false;
  }
  sendAll(s, std::string{5, 2});
  std::string user, password;
  if (!readExactly(s, bytes, 2) || !readExactly(s, user, static_cast<unsigned char>(bytes[1])) || !readExactly(s, bytes, 1) ||
      !readExactly(s, password, static_cast<unsigned char>(bytes[0]))) {
    return false;
  }
  const bool good = user + ":" + password == login;
  note(good ? "login taken" : "login refused");
  sendAll(s, std::string{1, static_cast<char>(good ? 0 : 1)});
  return good;
}

// Bytes both ways until either end closes.
void relay(int a, int b) {
  for (;;) {
    pollfd both[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    if (poll(both, 2, 30000) <= 0) return;
    for (int i = 0; i < 2; ++i) {
      if (!(both[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char bytes[65536];
      const ssize_t n = recv(both[i].fd, bytes, sizeof bytes, 0);
      if (n <= 0) return;
      sendAll(both[1 - i].fd, std::string(bytes, static_cast<size_t>(n)));
    }
  }
}

void serve(int s) {
  std::string head, host, bytes;
  if (!greet(s) || !readExactly(s, head, 4) || head[0] != 5 || head[1] != 1) return;
  const int type = head[3];
  if (type == 1 && readExactly(s, bytes, 4)) host = inet_ntoa(in_addr{*reinterpret_cast<const in_addr_t*>(bytes.data())});
  else if (type == 3 && readExactly(s, bytes, 1)) readExactly(s, host, static_cast<unsigned char>(bytes[0]));
  else return answer(s, 8);
  if (!readExactly(s, bytes, 2)) return;
  const int port = static_cast<unsigned char>(bytes[0]) * 256 + static_cast<unsigned char>(bytes[1]);
  note("request type " + std::to_string(type) + " host " + host + " port " + std::to_string(port));
  if (reply != 0) return answer(s, reply);
  const bool known = type == 1 || (host.size() > 6 && host.compare(host.size() - 6, 6, ".onion") == 0);
  if (!known) return answer(s, 4);
  sockaddr_in board{};
  board.sin_family = AF_INET;
  board.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, type == 1 ? host.c_str() : "127.0.0.1", &board.sin_addr);
  const int out = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(out, reinterpret_cast<sockaddr*>(&board), sizeof board) != 0) return answer(s, 5);
  const int on = 1;  // what comes goes on at once, as a proxy's relay should
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  answer(s, 0);
  relay(s, out);
}
}  // namespace

int main(int argc, char** argv) {
  std::string portFile;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--port-file") portFile = value;
    else if (option == "--log") logFile = value;
    else if (option == "--reply") reply = std::atoi(value.c_str());
    else if (option == "--login") login = value;
  }
  if (portFile.empty() || logFile.empty()) {
    std::fprintf(stderr, "usage: socks_stand_in --port-file FILE --log FILE [--reply CODE] [--login USER:PASSWORD]\n");
    return 2;
  }
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(server, 8) != 0 ||
      getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("socks_stand_in");
    return 1;
  }
  std::ofstream(portFile + ".part") << ntohs(address.sin_port) << "\n";
  std::rename((portFile + ".part").c_str(), portFile.c_str());
  signal(SIGCHLD, SIG_IGN);
  for (;;) {
    const int client = accept(server, nullptr, nullptr);
    if (client < 0) continue;
    if (fork() == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(server);
      serve(client);
      _exit(0);
    }
    close(client);
  }
}
