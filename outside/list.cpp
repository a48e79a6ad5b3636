// A stand-in for the List text viewer: "list FILE" shows a file, "list /s" shows standard
// input. The text is taken as code page 437 and shown as UTF-8, paged with less where it is
// installed; without less it is written out and waits for Enter. The text is converted as it
// is read and streamed into the pager, so the first page shows at once and memory stays flat
// however long the file is.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_paths.h"
#include "platform/programs.h"

namespace {
// CP437 text as UTF-8, a piece at a time: line ends become line feeds (a CR LF split between
// two pieces too), Ctrl-Z ends the text, control characters other than tab show as their
// CP437 glyphs.
struct Cp437Converter {
  bool afterCarriageReturn = false;
  bool ended = false;

  void convert(const unsigned char* bytes, size_t n, std::string& out) {
    for (size_t i = 0; i < n && !ended; ++i) {
      const unsigned char c = bytes[i];
      const bool lineFeedOfCrLf = afterCarriageReturn && c == '\n';
      afterCarriageReturn = c == '\r';
      if (lineFeedOfCrLf) continue;
      if (c == 0x1A) {
        ended = true;
      } else if (c == '\r') {
        out += '\n';
      } else if (c == '\n' || c == '\t') {
        out += static_cast<char>(c);
      } else {
        out += cp437ToUtf8(c);
      }
    }
  }
};

int openInput(const std::string& argument) {
  if (argument == "/s" || argument == "/S") return STDIN_FILENO;
  int fd = open(argument.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const std::string host = resolveExisting(argument);
    if (!host.empty()) fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  }
  return fd;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the pager was left before the end
    done += static_cast<size_t>(n);
  }
  return true;
}

// Converts the input piece by piece into a descriptor, until the input or the reader ends.
void stream(int input, int output) {
  Cp437Converter converter;
  unsigned char bytes[65536];
  std::string text;
  for (;;) {
    const ssize_t n = read(input, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.clear();
    converter.convert(bytes, static_cast<size_t>(n), text);
    if (!writeAll(output, text) || converter.ended) return;
  }
}

void waitForEnter() {
  std::cout << "\n-- End of text: hit Enter to return --" << std::flush;
  std::ifstream tty("/dev/tty");
  std::string line;
  std::getline(tty.is_open() ? tty : std::cin, line);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: list FILE | list /s\n";
    return 2;
  }
  const int input = openInput(argv[1]);
  if (input < 0) {
    std::cerr << "list: cannot open " << argv[1] << "\n";
    waitForEnter();
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);
  if (isatty(STDOUT_FILENO)) {
    InputPipe pager = startWithInputPipe({"less", "-m", "-+F", "-+X"}, {"LESSCHARSET=utf-8"});
    if (pager.fd >= 0) {
      stream(input, pager.fd);
      finishInputPipe(pager);
      return 0;
    }
  }
  stream(input, STDOUT_FILENO);
  if (isatty(STDOUT_FILENO)) waitForEnter();
  return 0;
}
