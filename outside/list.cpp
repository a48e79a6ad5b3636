// A stand-in for the List text viewer: "list FILE" shows a file, "list /s" shows standard
// input. The text is taken as code page 437 and shown as UTF-8, paged with less where it is
// installed; without less it is written out and waits for Enter. Less is given a file it can
// seek in, so its end shows at once and less keeps little of it in memory however long it is:
// the file itself where less shows it as the conversion would, else a converted copy without a
// name. Standard input, a pipe or a device is converted into such a copy as it is read (at most
// LISTSPOOL= megabytes of it, 256 by default), then paged the same way.
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/dos/cp437.h"
#include "platform/dos/dos_paths.h"

namespace {
// CP437 text as UTF-8, a piece at a time: line ends become line feeds (a CR LF split between
// two pieces too), Ctrl-Z ends the text, control characters other than tab show as their
// CP437 glyphs.
struct Cp437Converter {
  bool afterCarriageReturn = false;
  bool ended = false;

  // The bytes that stay as they are: printable ASCII, tab and line feed. Runs of them are
  // copied whole, as most of a list is.
  static constexpr std::array<bool, 256> unchanged = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x7F; ++c) table[static_cast<size_t>(c)] = true;
    table['\t'] = table['\n'] = true;
    return table;
  }();

  // How many bytes from the start stay as they are: eight at a time while none is below 0x20
  // or above 0x7E (a list is mostly such runs), then one at a time.
  static size_t unchangedRun(const unsigned char* bytes, size_t n) {
    constexpr uint64_t ones = 0x0101010101010101ull, highBits = 0x8080808080808080ull;
    size_t i = 0;
    for (uint64_t word; i + 8 <= n; i += 8) {
      std::memcpy(&word, bytes + i, 8);
      const bool control = ((word - 0x20 * ones) & ~word & highBits) != 0;
      const bool deleteOrHigh = ((word | (word + ones)) & highBits) != 0;
      if (control || deleteOrHigh) break;
    }
    while (i < n && unchanged[bytes[i]]) ++i;
    return i;
  }

  void convert(const unsigned char* bytes, size_t n, std::string& out) {
    size_t i = 0;
    while (i < n && !ended) {
      if (afterCarriageReturn && bytes[i] == '\n') ++i;  // the line feed of a CR LF
      afterCarriageReturn = false;
      const size_t run = i + unchangedRun(bytes + i, n - i);
      out.append(reinterpret_cast<const char*>(bytes + i), run - i);
      if (run == n) return;
      const unsigned char c = bytes[run];
      if (c == 0x1A) {
        ended = true;
      } else if (c == '\r') {
        out += '\n';
        afterCarriageReturn = true;
      } else {
        out += cp437ToUtf8(c);
      }
      i = run + 1;
    }
  }
};

unsigned char readBuffer[1 << 18];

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

// Converts the input piece by piece into a descriptor, until the input or the reader ends, or
// (when `most` is given) that many bytes of it are read: true when all of the text was written.
bool stream(int input, int output, unsigned long long most = ~0ull) {
  Cp437Converter converter;
  std::string text;
  for (unsigned long long taken = 0; taken < most;) {
    const ssize_t n = read(input, readBuffer, static_cast<size_t>(std::min<unsigned long long>(sizeof readBuffer, most - taken)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    taken += static_cast<unsigned long long>(n);
    text.clear();
    converter.convert(readBuffer, static_cast<size_t>(n), text);
    if (!writeAll(output, text)) return false;
    if (converter.ended) return true;
  }
  return true;
}

// The megabytes of standard input, a pipe or a device that are kept for paging: LISTSPOOL=.
unsigned long long spoolBytesMost() {
  const char* setting = std::getenv("LISTSPOOL");
  const unsigned long long megabytes = setting != nullptr && *setting != '\0' ? std::strtoull(setting, nullptr, 10) : 0;
  return (megabytes > 0 ? megabytes : 256) << 20;
}

// A temporary file without a name, gone with the last descriptor of it: nothing is left
// behind however the viewer ends. -1 when none can be made.
int unnamedTemporaryFile() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string directory = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  const int fd = open(directory.c_str(), O_TMPFILE | O_RDWR, 0600);
  if (fd >= 0) return fd;
  std::string path = directory + "/list-XXXXXX";  // where the file system has no unnamed files
  const int named = mkstemp(path.data());
  if (named >= 0) unlink(path.c_str());
  return named;
}

// True when less shows the file as the conversion would: printable ASCII, tabs and line ends
// only (less drops the CR of a CR LF itself). The input is left at its start.
bool showsAsItIs(int input) {
  bool afterCarriageReturn = false, plain = true;
  for (ssize_t n = 1; plain && n != 0;) {
    n = read(input, readBuffer, sizeof readBuffer);
    if (n < 0 && errno == EINTR) continue;
    plain = n >= 0;
    for (size_t i = 0, size = plain ? static_cast<size_t>(n) : 0; plain && i < size; ++i) {
      if (!afterCarriageReturn) i += Cp437Converter::unchangedRun(readBuffer + i, size - i);
      if (i == size) break;
      plain = afterCarriageReturn ? readBuffer[i] == '\n' : readBuffer[i] == '\r';
      afterCarriageReturn = !afterCarriageReturn;
    }
  }
  lseek(input, 0, SEEK_SET);
  return plain && !afterCarriageReturn;
}

// A copy of the file as less must show it, unnamed: gone with its last descriptor. -1 when
// it cannot be made.
int convertedCopy(int input) {
  int copy = unnamedTemporaryFile();
  if (copy >= 0 && !stream(input, copy)) {
    close(copy);
    copy = -1;
  }
  lseek(input, 0, SEEK_SET);
  return copy;
}

// Standard input, a pipe or a device converted into a copy without a name, at most
// spoolBytesMost() of it (a line says where it was cut): -1 when none can be made.
int spooledCopy(int input) {
  const int copy = unnamedTemporaryFile();
  const unsigned long long most = spoolBytesMost();
  if (copy < 0 || !stream(input, copy, most)) {
    if (copy >= 0) close(copy);
    return -1;
  }
  char more = 0;
  if (read(input, &more, 1) == 1) {
    writeAll(copy, "\n-- list: only the first " + std::to_string(most >> 20) + " MB of the text are kept (LISTSPOOL= keeps more) --\n");
  }
  lseek(copy, 0, SEEK_SET);
  return copy;
}

// Becomes less on a file that shows as it is: one less can seek in, so that its end shows at
// once and less keeps little of it in memory. Less opens it through /dev/fd, with its prompt as
// for a pipe (no name, which would be the descriptor's). Returns only when less cannot be
// started.
void pageWithLess(int shown) {
  fcntl(shown, F_SETFD, 0);  // kept open across exec
  const std::string path = "/dev/fd/" + std::to_string(shown);
  setenv("LESSCHARSET", "utf-8", 1);
  execlp("less", "less", "-m", "-+F", "-+X", "-Pm?m(%T %i of %m) ..?e(END) ?x- Next\\: %x.:?pB%pB\\%:byte %bB?s/%s...%t",
         path.c_str(), static_cast<char*>(nullptr));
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
  struct stat info;
  const bool regular = fstat(input, &info) == 0 && S_ISREG(info.st_mode);
  if (isatty(STDOUT_FILENO)) {
    // A regular file as it is, or converted; anything else read into a converted copy first.
    const int shown = !regular ? spooledCopy(input) : showsAsItIs(input) ? input : convertedCopy(input);
    if (shown >= 0) pageWithLess(shown);
    if (shown >= 0 && !regular) {  // less could not start: the copy, converted already, written out
      for (ssize_t n; (n = read(shown, readBuffer, sizeof readBuffer)) > 0;) {
        if (!writeAll(STDOUT_FILENO, std::string(reinterpret_cast<char*>(readBuffer), static_cast<size_t>(n)))) break;
      }
      waitForEnter();
      return 0;
    }
  }
  stream(input, STDOUT_FILENO);
  if (isatty(STDOUT_FILENO)) waitForEnter();
  return 0;
}
