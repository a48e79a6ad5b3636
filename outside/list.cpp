// A stand-in for the List text viewer: "list FILE" shows a file, "list /s" shows standard
// input. The text is taken as code page 437 and shown as UTF-8, paged with less where it is
// installed; without less it is written out and waits for Enter.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_paths.h"
#include "platform/programs.h"

namespace {
// CP437 text as UTF-8: line ends become line feeds, Ctrl-Z ends the text, control characters
// other than tab show as their CP437 glyphs.
std::string toUtf8(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1A) break;
    if (c == '\r') {
      out += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (c == '\n' || c == '\t') {
      out += static_cast<char>(c);
    } else {
      out += cp437ToUtf8(c);
    }
  }
  return out;
}

bool readInput(const std::string& argument, std::string& bytes) {
  std::stringstream buffer;
  if (argument == "/s" || argument == "/S") {
    buffer << std::cin.rdbuf();
  } else {
    std::string host = argument;
    std::ifstream probe(host, std::ios::binary);
    if (!probe) host = resolveExisting(argument);
    std::ifstream in(host, std::ios::binary);
    if (host.empty() || !in) return false;
    buffer << in.rdbuf();
  }
  bytes = buffer.str();
  return true;
}

void waitForEnter() {
  std::cout << "\n-- End of text: hit Enter to return --" << std::flush;
  std::ifstream tty("/dev/tty");
  std::string line;
  std::getline(tty.is_open() ? tty : std::cin, line);
}

// Pages the text with less, fed through a pipe; false when less cannot be started.
bool pageWithLess(const std::string& text) {
  const std::string less = findProgram("less", false);
  if (less.empty() || !isatty(STDOUT_FILENO)) return false;
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    close(fds[1]);
    setenv("LESSCHARSET", "utf-8", 1);
    execl(less.c_str(), "less", "-m", "-+F", "-+X", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[0]);
  signal(SIGPIPE, SIG_IGN);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
    if (n <= 0) break;  // the user quit before the end
    done += static_cast<size_t>(n);
  }
  close(fds[1]);
  int status = 0;
  waitpid(child, &status, 0);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: list FILE | list /s\n";
    return 2;
  }
  std::string bytes;
  if (!readInput(argv[1], bytes)) {
    std::cerr << "list: cannot open " << argv[1] << "\n";
    waitForEnter();
    return 1;
  }
  const std::string text = toUtf8(bytes);
  if (pageWithLess(text)) return 0;
  std::cout << text;
  if (isatty(STDOUT_FILENO)) waitForEnter();
  return 0;
}
