// A small telnet BBS for the tests, listening on 127.0.0.1 only: a login prompt, a password
// check, a bulletin with a "more" prompt, a menu, a new-file list, downloads through sz and
// uploads through rz. It keeps its own telnet code, so the client's is checked against another.
//
//   test_board --root DIR --port-file FILE [--listen-when FILE] [--password PW]
//              [--already-on yes] [--echo-password yes] [--drop-after BYTES] [--stall-after BYTES]
//              [--offer FILE] [--endless-list yes] [--deaf-after BYTES] [--synch yes]
//              [--refuse-binary yes] [--rate BYTES_PER_SECOND] [--lose-oo yes] [--high-bit yes]
//              [--flood-login yes] [--flood-after BYTES] [--rewind-every BYTES]
//              [--protocol telnet|raw|rlogin] [--sz-options "OPTIONS"] [--rz-options "OPTIONS"]
//   test_board --serve-with PROGRAM --root DIR --port-file FILE
//
// With --serve-with the board is only the listener, as inetd is: each call gets PROGRAM (a real
// telnetd, say) with the connection as its standard input, output and error.
//
// DIR holds NEWFILES.TXT, FILES/ (what can be downloaded) and UPLOADS/ (what comes in); the
// board notes what it saw in DIR/board.log. The chosen port is written to FILE. With
// --listen-when the port is bound but refuses calls until that file exists.
//
// The hostile modes, for what a board run by a stranger may do: --offer sends, for any
// download, the files that FILE names (NUL-separated, paths sent as written, from
// FILES/in/side) instead of those asked for; --endless-list never ends the new-file list;
// --deaf-after stops reading from the caller once an upload has brought that many bytes;
// --high-bit sets the high bit of each header's start, which rz reads as the same header;
// --flood-login sends telnet commands without data (IAC NOP) instead of the login prompt, and
// --flood-after does so in a download after that many bytes; --rewind-every takes an upload
// with a receiver that asks for the file from its start again after every that many bytes.
//
// As real servers do: --synch sends the Telnet Synch (IAC as urgent data, then DM) where a
// telnetd flushes its output, before the end of the list and after each transfer;
// --refuse-binary keeps what the caller sends NVT, where CR LF is one line end and CR NUL a CR.
// --rate sends a download no faster than that, as a slow line would; --lose-oo drops the "OO"
// with which sz ends, as a flush of the board's terminal output can.
//
// --protocol raw speaks no telnet (bytes as they are both ways); --protocol rlogin takes the
// RLogin handshake, answers it with a NUL, asks for the window size with the urgent 0x80 (and
// takes the answer out of the data), and sends the urgent flow-control requests 0x10 and 0x02
// before each download, as in.rlogind does when its tty's modes change.
//
// --sz-options and --rz-options give the board's sz and rz more options (blank between), as a
// board's own transfer set-up would: 8K subpackets, every control character escaped, a window.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char BINARY = 0, ECHO_ = 1, SGA = 3, STATUS = 5, TTYPE = 24, NAWS = 31, NEW_ENVIRON = 39;

std::string root, password = "sesame", offerFile, serveWith;
bool alreadyOn = false, echoPassword = false, endlessList = false, synch = false, refuseBinary = false, loseOO = false,
     highBit = false;
long dropAfter = -1, stallAfter = -1, deafAfter = -1, rate = -1, floodAfter = -1, rewindEvery = -1;
bool floodLogin = false;
std::string protocol = "telnet";
std::vector<std::string> szOptions, rzOptions;

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> found;
  for (std::string word; in >> word;) found.push_back(word);
  return found;
}
int client = -1;

void note(const std::string& line) {
  std::ofstream(root + "/board.log", std::ios::app) << line << "\n";
}

void sendRaw(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(0);
    done += static_cast<size_t>(n);
  }
}

// Telnet commands that carry no data (IAC NOP) as fast as the line takes them, until the
// caller hangs up.
[[noreturn]] void flood() {
  std::string nops;
  for (int i = 0; i < 32768; ++i) nops += {static_cast<char>(IAC), static_cast<char>(241)};
  for (;;) sendRaw(nops);
}

void sendText(const std::string& data) {
  if (protocol != "telnet") return sendRaw(data);
  std::string out;
  out.reserve(data.size() + 64);
  for (size_t at = 0; at < data.size();) {  // runs up to each IAC, which is doubled
    const size_t iac = std::min(data.find(static_cast<char>(IAC), at), data.size());
    out.append(data, at, iac - at);
    if (iac < data.size()) out.append(2, static_cast<char>(IAC));
    at = iac + 1;
  }
  sendRaw(out);
}

// The incoming stream with telnet commands taken out.
struct Decoder {
  int state = 0;
  std::string sub;
  unsigned char verb = 0;
  bool afterCr = false;
  bool nvtCr = false;  // the last data byte was a CR on an NVT line
  void command(unsigned char v, unsigned char option) {
    const char* names[] = {"WILL", "WONT", "DO", "DONT"};
    note(std::string("client ") + names[v - WILL] + " " + std::to_string(option));
    if (v == WILL && option == TTYPE) sendRaw(std::string{char(IAC), char(SB), char(TTYPE), 1, char(IAC), char(SE)});
    if (v == WILL && option == BINARY && refuseBinary) sendRaw(std::string{char(IAC), char(DONT), char(BINARY)});
  }
  void subnegotiation() {
    if (sub.size() >= 2 && static_cast<unsigned char>(sub[0]) == TTYPE && sub[1] == 0) note("terminal type " + sub.substr(2));
    if (sub.size() == 5 && static_cast<unsigned char>(sub[0]) == NAWS) {
      note("window " + std::to_string((unsigned char)sub[1] * 256 + (unsigned char)sub[2]) + " x " +
           std::to_string((unsigned char)sub[3] * 256 + (unsigned char)sub[4]));
    }
  }
  std::string windowAnswer;  // RLogin's: FF FF s s and four 16-bit numbers
  void feed(const char* bytes, size_t n, std::string& data) {
    if (protocol == "raw") {
      data.append(bytes, n);
      return;
    }
    if (protocol == "rlogin") return feedRlogin(bytes, n, data);
    for (size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      switch (state) {
        case 0:
          if (c == IAC) state = 1;
          else if (refuseBinary && nvtCr && c == 0) nvtCr = false;  // CR NUL: a bare CR
          else if (refuseBinary && nvtCr && c == '\n') data.back() = '\n', nvtCr = false;  // CR LF: one line end
          else data += static_cast<char>(c), nvtCr = c == '\r';
          break;
        case 1:
          if (c == IAC) data += static_cast<char>(c), state = 0;
          else if (c >= WILL) verb = c, state = 2;
          else if (c == SB) sub.clear(), state = 3;
          else state = 0;
          break;
        case 2: command(verb, c); state = 0; break;
        case 3: if (c == IAC) state = 4; else sub += static_cast<char>(c); break;
        case 4:
          if (c == SE) subnegotiation(), state = 0;
          else sub += static_cast<char>(c), state = 3;
          break;
      }
    }
  }
  // The window size answer comes in the data, after the handshake: it is taken out.
  void feedRlogin(const char* bytes, size_t n, std::string& data) {
    static const std::string cookie = "\xff\xffss";
    for (size_t i = 0; i < n; ++i) {
      const bool inCookie = windowAnswer.size() < 4 ? bytes[i] == cookie[windowAnswer.size()] : windowAnswer.size() < 12;
      if (!inCookie) {
        data += windowAnswer + bytes[i];
        windowAnswer.clear();
        continue;
      }
      windowAnswer += bytes[i];
      if (windowAnswer.size() == 12) {
        const auto at = [&](size_t k) { return static_cast<unsigned char>(windowAnswer[k]) * 256 + static_cast<unsigned char>(windowAnswer[k + 1]); };
        note("window " + std::to_string(at(6)) + " x " + std::to_string(at(4)));
        windowAnswer.clear();
      }
    }
  }
} decoder;

// The urgent byte of an RLogin request.
void sendRequest(unsigned char request) {
  const char byte = static_cast<char>(request);
  send(client, &byte, 1, MSG_OOB | MSG_NOSIGNAL);
}

// The RLogin handshake: NUL, the caller's user, NUL, the user on the board, NUL, the terminal,
// NUL; answered with a NUL, then the request for the window size.
bool rloginHandshake() {
  std::string handshake;
  while (std::count(handshake.begin(), handshake.end(), '\0') < 4 && handshake.size() < 1024) {
    char c = 0;
    if (recv(client, &c, 1, 0) != 1) return false;
    handshake += c;
  }
  std::vector<std::string> parts;
  for (size_t at = 1, end = 0; at < handshake.size(); at = end + 1) parts.push_back(handshake.substr(at, (end = handshake.find('\0', at)) - at));
  if (handshake[0] != '\0' || parts.size() != 3) return false;
  note("rlogin local " + parts[0] + " user " + parts[1] + " terminal " + parts[2]);
  sendRaw(std::string(1, '\0'));
  sendRequest(0x80);
  return true;
}

std::string unread;

// The Synch of RFC 854, as a telnetd sends it when the program on the board flushes its output.
void sendSynch() {
  if (!synch) return;
  const char iac = static_cast<char>(IAC), dm = static_cast<char>(242);
  send(client, &iac, 1, MSG_OOB | MSG_NOSIGNAL);
  send(client, &dm, 1, MSG_NOSIGNAL);
}

// One byte of data; the call ends when the client hangs up or is silent for 30 seconds.
char nextByte() {
  while (unread.empty()) {
    pollfd ready{client, POLLIN, 0};
    if (poll(&ready, 1, 30000) <= 0) _exit(0);
    char bytes[4096];
    const ssize_t n = recv(client, bytes, sizeof bytes, 0);
    if (n <= 0) _exit(0);
    decoder.feed(bytes, static_cast<size_t>(n), unread);
  }
  const char c = unread[0];
  unread.erase(0, 1);
  return c;
}

// A line ended by CR (a LF or NUL after it is dropped); echoed unless it is a password.
std::string readLine(bool echo) {
  std::string line;
  for (;;) {
    const char c = nextByte();
    if ((c == '\n' || c == '\0') && decoder.afterCr) {
      decoder.afterCr = false;
      continue;
    }
    decoder.afterCr = c == '\r';
    if (c == '\r' || c == '\n') break;
    line += c;
    if (echo) sendText(std::string(1, c));
  }
  sendText("\r\n");
  return line;
}

// What sz sends with the high bit set on each header's pads, ZDLE and format but the first
// (ZRQINIT), which rz takes as the same headers: "*" ZDLE "C" becomes 0xAA 0x98 0xC3. `carry` holds the end of one piece
// that may begin a header in the next.
std::string withHighBitHeaders(std::string& carry, const std::string& piece) {
  std::string bytes = carry + piece;
  carry.clear();
  for (size_t at = bytes.find("*\x18"); at != std::string::npos; at = bytes.find("*\x18", at + 2)) {
    if (at + 2 >= bytes.size() || std::strchr("ABC", bytes[at + 2]) == nullptr || bytes[at + 2] == '\0') continue;
    if (bytes.compare(at + 2, 3, "B00") == 0) continue;  // ZRQINIT as it is, by which the caller knows a transfer starts
    for (size_t pad = at; pad != std::string::npos && bytes[pad] == '*'; pad = pad == 0 ? std::string::npos : pad - 1) {
      bytes[pad] = static_cast<char>(0xAA);
    }
    bytes[at + 1] = static_cast<char>(0x98);
    bytes[at + 2] = static_cast<char>(bytes[at + 2] | 0x80);
  }
  const size_t keep = bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "*\x18") == 0 ? 2 : !bytes.empty() && bytes.back() == '*';
  carry = bytes.substr(bytes.size() - keep);
  bytes.resize(bytes.size() - keep);
  return bytes;
}

// sz or rz, its standard input and output relayed through the connection.
bool relay(const std::vector<std::string>& program, const std::string& directory) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]), close(client);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& w : program) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  std::string toChild = unread, carry;
  unread.clear();
  long sent = 0, received = 0;
  for (;;) {
    if (deafAfter >= 0 && received > deafAfter) {
      note("stopped reading during the transfer");
      kill(pid, SIGKILL);
      pause();  // the line stays up, and what the caller sends piles up in its buffers
    }
    pollfd watched[3] = {{client, POLLIN, 0}, {out[0], POLLIN, 0}, {in[1], short(toChild.empty() ? 0 : POLLOUT), 0}};
    if (poll(watched, 3, 60000) <= 0) break;
    if (watched[0].revents) {
      char bytes[16384];
      const ssize_t n = recv(client, bytes, sizeof bytes, 0);
      if (n <= 0) break;
      received += n;
      decoder.feed(bytes, static_cast<size_t>(n), toChild);
    }
    if (!toChild.empty() && (watched[2].revents || watched[0].revents)) {  // the caller's answers at once
      const ssize_t n = write(in[1], toChild.data(), toChild.size());
      if (n > 0) toChild.erase(0, static_cast<size_t>(n));
    }
    if (watched[1].revents) {
      char bytes[16384];
      // At a set rate, pieces of a twentieth of a second: a slow line, not a fast one in bursts.
      const size_t most = rate > 0 ? static_cast<size_t>(std::clamp(rate / 20, 1L, 16384L)) : sizeof bytes;
      const ssize_t n = read(out[0], bytes, most);
      if (n <= 0) break;
      if (dropAfter >= 0 && sent + n > dropAfter) {
        note("sent " + std::to_string(sent) + " bytes");
        note("dropped the line during the transfer");
        kill(pid, SIGKILL);
        _exit(0);
      }
      if (floodAfter >= 0 && sent + n > floodAfter) {
        note("flooded during the transfer");
        kill(pid, SIGKILL);
        flood();
      }
      if (stallAfter >= 0 && sent + n > stallAfter) {
        note("stalled during the transfer");
        kill(pid, SIGKILL);
        pause();  // the line stays up and silent until the caller gives up
      }
      sent += n;
      if (loseOO && std::string(bytes, static_cast<size_t>(n)) == "OO") continue;
      const std::string piece(bytes, static_cast<size_t>(n));
      sendText(highBit ? withHighBitHeaders(carry, piece) : piece);
      if (rate > 0) usleep(static_cast<useconds_t>(n * 1000000 / rate));
    }
  }
  close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  note("sent " + std::to_string(sent) + " bytes");
  sendSynch();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The files of --offer, whatever was asked for.
void offer() {
  std::vector<std::string> program{"sz", "-b", "-q", "-f"};
  const std::string names = fileText(offerFile);
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    program.push_back(names.substr(at, names.find('\0', at) - at));
    if (names.find('\0', at) == std::string::npos) break;
  }
  sendText("Sending " + std::to_string(program.size() - 4) + " file(s) by ZMODEM.\r\n");
  note(relay(program, root + "/FILES/in/side") ? "sent the files" : "the download failed");
}

void download(std::istringstream& names) {
  if (!offerFile.empty()) {
    offer();
    return;
  }
  std::vector<std::string> program{"sz", "-b", "-q"};
  program.insert(program.end(), szOptions.begin(), szOptions.end());
  const size_t fixed = program.size();
  std::string name;
  while (names >> name) {
    struct stat info;
    if (name.find('/') == std::string::npos && stat((root + "/FILES/" + name).c_str(), &info) == 0) program.push_back(name);
    else sendText("File not found: " + name + "\r\n");
  }
  if (program.size() == fixed) {
    sendText("Nothing to send.\r\n");
    return;
  }
  sendText("Sending " + std::to_string(program.size() - fixed) + " file(s) by ZMODEM.\r\n");
  note(relay(program, root + "/FILES") ? "sent the files" : "the download failed");
}

// A receiver that asks for the file from its start again and again: a ZRINIT, then a ZRPOS 0
// at once and after each rewindEvery bytes that come, until the caller hangs up.
[[noreturn]] void rewindUploads() {
  const auto hexHeader = [](unsigned char type) {
    unsigned crc = 0;
    for (const unsigned char byte : {type, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) {
      crc ^= static_cast<unsigned>(byte) << 8;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1) & 0xFFFF;
    }
    char text[32];
    std::snprintf(text, sizeof text, "**\x18" "B%02x00000000%04x\r\x8a\x11", type, crc);
    return std::string(text);
  };
  sendText(hexHeader(1));  // ZRINIT
  long received = 0, nextRewind = 1;
  for (long rewinds = 0;; ) {
    char bytes[16384];
    const ssize_t n = recv(client, bytes, sizeof bytes, 0);
    if (n <= 0) _exit(0);
    received += n;
    if (received >= nextRewind) {
      sendText(hexHeader(9));  // ZRPOS 0
      nextRewind = received + rewindEvery;
      if (++rewinds == 1) note("rewinding");
    }
  }
}

void session() {
  const int on = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (protocol == "rlogin" && !rloginHandshake()) return note("rlogin handshake refused");
  if (protocol == "telnet") sendRaw(std::string{char(IAC), char(WILL), char(ECHO_), char(IAC), char(WILL), char(SGA), char(IAC), char(DO), char(TTYPE),
                      char(IAC), char(DO), char(NAWS), char(IAC), char(WILL), char(BINARY), char(IAC),
                      char(refuseBinary ? DONT : DO), char(BINARY),
                      // and two options a BBS client has no use for, to be refused
                      char(IAC), char(DO), char(NEW_ENVIRON), char(IAC), char(WILL), char(STATUS)});
  if (floodLogin) {
    note("flooding");
    flood();
  }
  sendText("\r\nKestrin test board\r\n\r\nLogin: ");
  const std::string user = readLine(true);
  sendText("Password: ");
  if (user != "GUEST" || readLine(echoPassword) != password) {
    note("login refused");
    sendText("Wrong password.\r\n");
    return;
  }
  note("login " + user);
  if (alreadyOn) {
    sendText("You are already logged on at another node.  Log that one off? (Y/N) ");
    if (readLine(true) != "Y") return;
  }
  sendText("\r\nWelcome, " + user + ".\r\nBulletin 1: the board is a test.\r\nBulletin 2: it listens on 127.0.0.1.\r\n--More--");
  nextByte();
  sendText("\r        \rBulletin 3: that is all.\r\nPress a key to continue...");
  nextByte();
  for (;;) {
    sendText("\r\nMain menu: [N]ew files  [D]ownload  [U]pload  [G]oodbye\r\nCommand: ");
    std::string line = readLine(true);
    while (!line.empty() && line[0] == 'O') line.erase(0, 1);  // a ZMODEM sender's sign-off
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "N" && endlessList) {
      sendText("\r\n--- New files ---\r\n");
      const std::string filler(78, 'x');
      for (;;) sendText(filler + "\r\n");  // until the caller hangs up
    } else if (command == "N") {
      sendText("\r\n--- New files ---\r\n" + fileText(root + "/NEWFILES.TXT"));
      sendSynch();
      sendText("--- End of list ---\r\n");
    } else if (command == "D") {
      if (protocol == "rlogin") sendRequest(0x10), sendRequest(0x02);
      download(words);
    } else if (command == "U" && rewindEvery > 0) {
      sendText("Start your ZMODEM upload now.\r\n");
      rewindUploads();
    } else if (command == "U") {
      sendText("Start your ZMODEM upload now.\r\n");
      std::vector<std::string> receiver{"rz", "-b", "-u", "-y", "-q"};
      receiver.insert(receiver.end(), rzOptions.begin(), rzOptions.end());
      note(relay(receiver, root + "/UPLOADS") ? "received an upload" : "the upload failed");
    } else if (command == "G") {
      note("logged off");
      sendText("Goodbye.\r\n");
      return;
    } else if (!command.empty()) {
      sendText("Unknown command.\r\n");
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  std::string portFile, listenWhen;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--root") root = value;
    else if (option == "--port-file") portFile = value;
    else if (option == "--listen-when") listenWhen = value;
    else if (option == "--password") password = value;
    else if (option == "--drop-after") dropAfter = std::atol(value.c_str());
    else if (option == "--stall-after") stallAfter = std::atol(value.c_str());
    else if (option == "--already-on") alreadyOn = value == "yes";
    else if (option == "--echo-password") echoPassword = value == "yes";
    else if (option == "--offer") offerFile = value;
    else if (option == "--endless-list") endlessList = value == "yes";
    else if (option == "--deaf-after") deafAfter = std::atol(value.c_str());
    else if (option == "--synch") synch = value == "yes";
    else if (option == "--refuse-binary") refuseBinary = value == "yes";
    else if (option == "--serve-with") serveWith = value;
    else if (option == "--rate") rate = std::atol(value.c_str());
    else if (option == "--lose-oo") loseOO = value == "yes";
    else if (option == "--high-bit") highBit = value == "yes";
    else if (option == "--flood-login") floodLogin = value == "yes";
    else if (option == "--flood-after") floodAfter = std::atol(value.c_str());
    else if (option == "--rewind-every") rewindEvery = std::atol(value.c_str());
    else if (option == "--protocol") protocol = value;
    else if (option == "--sz-options") szOptions = words(value);
    else if (option == "--rz-options") rzOptions = words(value);
  }
  if (root.empty() || portFile.empty()) {
    std::fprintf(stderr, "usage: test_board --root DIR --port-file FILE [options]\n");
    return 2;
  }
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("test_board");
    return 1;
  }
  std::ofstream(portFile + ".part") << ntohs(address.sin_port) << "\n";
  std::rename((portFile + ".part").c_str(), portFile.c_str());
  struct stat info;
  while (!listenWhen.empty() && stat(listenWhen.c_str(), &info) != 0) usleep(20000);
  if (listen(server, 8) != 0) return 1;
  note("listening");
  signal(SIGCHLD, SIG_IGN);
  for (;;) {
    client = accept(server, nullptr, nullptr);
    if (client < 0) continue;
    if (fork() == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      signal(SIGCHLD, SIG_DFL);
      close(server);
      if (!serveWith.empty()) {
        for (int standard = 0; standard < 3; ++standard) dup2(client, standard);
        close(client);
        setsid();
        execl(serveWith.c_str(), serveWith.c_str(), "-h", static_cast<char*>(nullptr));
        _exit(127);
      }
      session();
      shutdown(client, SHUT_RDWR);
      _exit(0);
    }
    close(client);
  }
}
