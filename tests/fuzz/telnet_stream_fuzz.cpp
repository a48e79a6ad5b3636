// Fuzzes the telnet decoder with what a board may send: the same bytes must give the same data
// and the same option answers however the reads split them, a subnegotiation never grows past
// its bound, and a file's bytes encoded on a BINARY or an NVT line decode to themselves. Then the same bytes are a
// board on 127.0.0.1 that Pelko calls twice, for its list and for files, through the script,
// the capture and the ZMODEM relay: all Pelko writes to the terminal must be printable, and
// nothing of its own may be left in the download directory but the board's resume directory.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "session.h"
#include "settings.h"
#include "transport/telnet.h"
#include "terminal_output.h"
#include "work_directory.h"

namespace {
void decodeInChunks(std::string_view bytes, size_t seed, std::string& data, std::string& replies) {
  Telnet link;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t n = std::min(1 + (seed = seed * 1103515245 + 12345) % 40, bytes.size() - at);
    telnetDecode(link, bytes.substr(at, n), data, replies);
    if (link.subnegotiation.size() > 256) abort();
    at += n;
  }
}
int server = -1, output = -1;
Settings settings;
PhoneBookEntry board;

// A board that sends the bytes to each of `calls` callers, then reads until the caller hangs up.
void serve(std::string_view bytes, int calls) {
  for (int call = 0; call < calls; ++call) {
    pollfd calling{server, POLLIN, 0};
    if (poll(&calling, 1, 5000) != 1) return;  // Pelko gave up before it called
    const int client = accept(server, nullptr, nullptr);
    if (client < 0) return;
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t sent = send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) break;
      at += static_cast<size_t>(sent);
    }
    shutdown(client, SHUT_WR);
    char sink[4096];
    while (recv(client, sink, sizeof sink, 0) > 0) {
    }
    close(client);
  }
}

void callTheBoard(std::string_view input) {
  std::thread boardSide(serve, input, 2);
  for (const char* request : {"*", "*.*"}) callRealBoard(settings, board, {request});
  boardSide.join();
  checkPrintableOutput(output);
  // Only the board's resume directory may stay (a transfer cut off), and only as a directory.
  for (const auto& entry : std::filesystem::directory_iterator("FILES")) {
    const std::string name = entry.path().filename();
    if (name.rfind(".pelko-", 0) == 0 && (name != ".pelko-resume-1-503" || !entry.is_directory())) abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterWorkDirectory();
  if (mkdir("FILES", 0755) != 0) abort();
  server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(server, 4) != 0 ||
      getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    abort();
  }
  std::ofstream("B.SCR") << "timeout 1\non \"--More--\" send \" \"\non \"Wrong\" fail refused\n"
                            "[login]\nwait \"Login: \"\nsend \"{user}\\r\"\nwait \"Password: \"\nsend \"{password}\\r\"\n"
                            "wait \"Command: \"\n[list]\nsend \"N\\r\"\ncapture \"--- New\" \"--- End\"\n"
                            "[download]\nsend \"D {files}\\r\"\nzreceive \"Nothing\"\nwait \"Command: \"\n"
                            "[logoff]\nsend \"G\\r\"\n";
  std::ofstream("PELKO.PWD") << "1-503=sesame\n";
  chmod("PELKO.PWD", 0600);
  settings.lists = "C:\\";
  settings.downloads = "C:\\FILES\\";
  settings.passwords = "C:\\PELKO.PWD";
  settings.listLimit = 64 * 1024;
  settings.transferIdleSeconds = 5;
  board = PhoneBookEntry{"1-503", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "GUEST", "C:\\B.SCR", "B.TXT", "", "", "", "", 1, {}};
  parseBoardAddress(board.address, board.location);
  output = catchStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  Telnet link;
  std::string data, replies;
  telnetDecode(link, input, data, replies);
  std::string chunkedData, chunkedReplies;
  decodeInChunks(input, size == 0 ? 0 : bytes[0], chunkedData, chunkedReplies);
  if (chunkedData != data || chunkedReplies != replies) abort();

  Telnet binary;
  binary.local[0] = binary.remote[0] = true;
  std::string back, ignored;
  telnetDecode(binary, telnetEncode(binary, input, LineText::bytes), back, ignored);
  if (back != input || !ignored.empty()) abort();
  // And on a line the board keeps NVT: every CR goes out as CR NUL and comes back as itself.
  Telnet nvt;
  std::string nvtBack;
  telnetDecode(nvt, telnetEncode(nvt, input, LineText::bytes), nvtBack, ignored);
  if (nvtBack != input || !ignored.empty()) abort();
  callTheBoard(input);
  return 0;
}
