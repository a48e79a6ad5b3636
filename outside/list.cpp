// A stand-in for the List text viewer: "list FILE" shows a file, "list /s" shows standard
// input. The text is taken as code page 437 and shown as UTF-8, paged with less where it is
// installed; without less it is written out and waits for Enter. Less is given a file it can
// seek in, so its end shows at once and less keeps little of it in memory however long it is:
// the file itself where less shows it as the conversion would, else a converted copy without a
// name (of a long list, ready where less looks first and finished while it shows it).
// Standard input, a pipe or a device is converted into such a copy as it is read (at most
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

#include "outside/list/cp437_text.h"
#include "outside/list/large_list.h"
#include "outside/list/temporary_file.h"
#include "platform/dos/dos_paths.h"

namespace {
unsigned char readBuffer[1 << 18];
// Longer lists are made ready for less a piece at a time, the rest converted while it shows them.
constexpr off_t largeListBytes = 1 << 20;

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

// True when less shows the file as the conversion would. The input is left at its start.
bool showsAsItIs(int input) {
  PlainCheck check;
  for (ssize_t n = 1; check.plain && n != 0;) {
    n = read(input, readBuffer, sizeof readBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) check.plain = false;
    else check.feed(readBuffer, static_cast<size_t>(n));
  }
  lseek(input, 0, SEEK_SET);
  return check.finished();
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
    // A regular file as it is, or converted (a long one while less shows it); anything else
    // read into a converted copy first.
    PagedList paged;
    if (!regular) paged.shown = spooledCopy(input);
    else if (info.st_size > largeListBytes) paged = largeListForLess(input, info.st_size);
    else paged.shown = showsAsItIs(input) ? input : convertedCopy(input);
    if (paged.shown >= 0) pageWithLess(paged.shown);
    if (paged.converting > 0) kill(paged.converting, SIGKILL);  // less could not start: written out below
    const int shown = paged.shown;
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
