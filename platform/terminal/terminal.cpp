// Raw-mode terminal I/O for the 80 x 25 screen: the modes, the reports asked for, the frame
// sent, the keys read, and the terminal given to outside programs and taken back. Its signals
// are signals.cpp's.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal/clock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/key_codes.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/signals.h"

namespace {
// The alternate screen and SGR mouse reports with motion, then the extended key reports that the
// terminal speaks (chosen at start from TERM; see keyReportsFor).
constexpr std::string_view alternateScreenAndMouse = "\x1b[?1049h\x1b[?1003h\x1b[?1006h";
std::string enterSequence;
// Everything entered undone, the user's cursor style and colours back, then the normal screen;
// the handover to an outside program is the same but stays on the alternate screen. Both are
// made at start (a crash writes the restore string as it is).
std::string restoreSequence;
std::string handOverSequence;
constexpr long long escapeDelayMilliseconds = 25;

int ttyFd = -1;
bool ownFd = false;
termios savedTermios{};
bool active = false;
bool dead = false;  // the terminal has gone: no more reads or writes
void (*terminationAction)() = nullptr;
bool gone = false;  // the terminal has hung up (a read at its end, a write that failed)
termios rawTermios{};

KeyDecoder decoder;
FrameWriter writer;
std::deque<int> keys;
int terminalColumns = 80;
int terminalRows = 25;
bool tooSmall = false;
ScreenCells lastCells{};
CursorState lastCursor{};
bool frameOwed = false;  // cells presented but not yet sent (keys were waiting, or a repaint is due)

void writeAll(std::string_view bytes) {
  while (!dead && !bytes.empty()) {
    const ssize_t n = write(ttyFd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{ttyFd, POLLOUT, 0};
      if (poll(&out, 1, 1000) <= 0) dead = true;
    } else {
      dead = gone = true;  // EIO: the terminal has gone
    }
  }
}

void drawFrame();

// Sends the cells presented last if they have not been sent yet.
void drawOwedFrame() {
  if (frameOwed && !tooSmall) drawFrame();
}

void drawFrame() {
  if (dead) return;
  frameOwed = false;
  std::string out;
  if (tooSmall) {
    renderTooSmall(writer, terminalColumns, terminalRows, out);
  } else {
    renderFrame(writer, lastCells, lastCursor, out);
  }
  writeAll(out);
}

// Reads the terminal's size. The screen is repainted in full when the size changed (or when
// asked for, after a stop); the notice is drawn at once, the cells with the next present.
void readSize(bool repaint) {
  winsize size{};
  const int oldColumns = terminalColumns, oldRows = terminalRows;
  if (ioctl(ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    terminalColumns = size.ws_col;
    terminalRows = size.ws_row;
  }
  const bool wasTooSmall = tooSmall;
  tooSmall = terminalColumns < 80 || terminalRows < 25;
  writer.wrapsAtScreenEdge = terminalColumns == 80;
  if (!repaint && terminalColumns == oldColumns && terminalRows == oldRows && tooSmall == wasTooSmall) return;
  if (tooSmall) std::erase_if(keys, [](int key) { return key != keyCtrlC; });
  invalidateFrame(writer);
  if (tooSmall) {
    drawFrame();
  } else {
    frameOwed = true;
  }
}

[[noreturn]] void terminate() {
  terminationTakenUp();
  if (terminationAction != nullptr) terminationAction();
  terminalStop();
  _exit(arrivedTermination() != 0 ? 128 + arrivedTermination() : 0);
}

// Before a stop for job control: the terminal as the user had it.
void leaveForStop() {
  if (active && !dead) {
    writeAll(restoreSequence);
    tcsetattr(ttyFd, TCSADRAIN, &savedTermios);
  }
}

// From a signal handler or the watchdog's thread, before the program ends: only a write and
// the modes back.
void restoreNow() {
  if (active && !gone && ttyFd >= 0) {
    (void)!write(ttyFd, restoreSequence.data(), restoreSequence.size());
    tcsetattr(ttyFd, TCSANOW, &savedTermios);
  }
}

void resized() {
  readSize(false);
  drawOwedFrame();
}

// Continued (fg, or SIGCONT after any stop): raw mode and the reports again, everything repainted.
void retakeAfterContinue() {
  if (!active || dead) return;
  tcsetattr(ttyFd, TCSADRAIN, &rawTermios);
  writeAll(enterSequence);
  readSize(true);
  drawOwedFrame();
}

// Keys typed while the too-small notice is up are dropped, all but Ctrl-C, which ends the
// program wherever it is typed.
void queueKeys(const std::vector<int>& decoded) {
  for (int key : decoded) {
    if (tooSmall && key != keyCtrlC) continue;
    if (keys.size() < 256) keys.push_back(key);
  }
}

// The terminal has gone (closed, or its program crashed, with no SIGHUP sent here): the end a
// SIGHUP would have brought.
[[noreturn]] void hangUp() {
  dead = gone = true;
  noteHangUp();
  terminate();
}

void readInput() {
  unsigned char bytes[512];
  const ssize_t n = read(ttyFd, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) hangUp();  // end of file, or EIO: the terminal was closed
  std::vector<int> decoded;
  decoderFeed(decoder, bytes, static_cast<size_t>(n), decoded);
  queueKeys(decoded);
}

// A start that failed part-way leaves nothing of itself: descriptors closed, handlers back.
bool abandonStart() {
  signalsStop();
  if (ownFd && ttyFd >= 0) close(ttyFd);
  ttyFd = -1;
  return false;
}
}  // namespace

// The extended key reports to ask for: xterm's modifyOtherKeys and the kitty protocol's first
// level where the terminal speaks them. kitty has its own protocol only (asked for xterm's, it
// logs a parse error); GNU screen speaks neither and shows their bytes; the Linux console has
// none. Every other terminal (xterm, tmux, ...) gets both, as before.
struct KeyReports {
  std::string_view enter, leave;
};
KeyReports keyReportsFor(std::string_view term) {
  if (term.rfind("xterm-kitty", 0) == 0) return {"\x1b[>1u", "\x1b[<u"};
  if (term.rfind("screen", 0) == 0 || term == "linux") return {"", ""};
  return {"\x1b[>4;2m\x1b[>1u", "\x1b[<u\x1b[>4;0m"};
}

bool terminalStart() {
  ttyFd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  ownFd = ttyFd >= 0;
  if (!ownFd && isatty(STDIN_FILENO)) ttyFd = STDIN_FILENO;
  if (ttyFd < 0 || tcgetattr(ttyFd, &savedTermios) != 0) return abandonStart();
  rawTermios = savedTermios;
  rawTermios.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  rawTermios.c_oflag &= ~OPOST;
  rawTermios.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  rawTermios.c_cflag |= CS8;
  rawTermios.c_cc[VMIN] = 1;
  rawTermios.c_cc[VTIME] = 0;
  const char* term = getenv("TERM");
  writer.boldForBright = term != nullptr && std::strcmp(term, "linux") == 0;
  writer.erasesWithBackground = term != nullptr && termErasesWithBackground(term);
  const KeyReports reports = keyReportsFor(term != nullptr ? term : "");
  enterSequence = std::string(alternateScreenAndMouse) + std::string(reports.enter);
  handOverSequence = "\x1b[?1006l\x1b[?1003l" + std::string(reports.leave) + "\x1b[0 q\x1b[?25h";
  restoreSequence = "\x1b[0m" + handOverSequence + "\x1b[?1049l";
  if (!signalsStart(SignalActions{restoreNow, resized, leaveForStop, retakeAfterContinue, terminate})) return abandonStart();
  if (tcsetattr(ttyFd, TCSANOW, &rawTermios) != 0) return abandonStart();
  active = true;
  writeAll(enterSequence);
  readSize(true);  // the first frame is the first present's: no blank one before it
  return true;
}

void terminalStop() {
  if (!active) return;
  active = false;
  if (!dead) writeAll(restoreSequence);
  tcsetattr(ttyFd, TCSADRAIN, &savedTermios);
  if (ownFd) close(ttyFd);
  ttyFd = -1;
}

// Keys already typed and not read: the frame waits until they have been answered.
bool inputWaiting() {
  if (!keys.empty() || decoderWaiting(decoder)) return true;
  pollfd in{ttyFd, POLLIN, 0};
  return !dead && poll(&in, 1, 0) > 0 && (in.revents & POLLIN);
}

void terminalPresent(const ScreenCells& cells, const CursorState& cursor) {
  lastCells = cells;
  lastCursor = cursor;
  frameOwed = true;
  if (!tooSmall && !inputWaiting()) drawFrame();
}

int terminalWaitKey(long long timeoutMilliseconds) {
  const long long deadline = timeoutMilliseconds < 0 ? -1 : monotonicMilliseconds() + timeoutMilliseconds;
  for (;;) {
    if (gone) hangUp();
    if (!keys.empty() && (!tooSmall || keys.front() == keyCtrlC)) {
      const int key = keys.front();
      keys.pop_front();
      return key;
    }
    drawOwedFrame();  // nothing typed is left to answer: show where it led
    long long wait = deadline < 0 ? -1 : std::max(0LL, deadline - monotonicMilliseconds());
    if (decoderWaiting(decoder) && (wait < 0 || wait > escapeDelayMilliseconds)) wait = escapeDelayMilliseconds;
    pollfd fds[2] = {{signalDescriptor(), POLLIN, 0}, {dead ? -1 : ttyFd, POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(wait));
    if (ready < 0 && errno != EINTR) terminate();
    if (ready > 0 && (fds[0].revents & POLLIN)) handleArrivedSignals();
    if (ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      readInput();
      continue;
    }
    if (ready == 0 && decoderWaiting(decoder)) {
      std::vector<int> decoded;
      decoderTimeout(decoder, decoded);
      queueKeys(decoded);
      continue;
    }
    if (deadline >= 0 && monotonicMilliseconds() >= deadline) return -1;
  }
}

void terminalFlushInput() {
  if (!active) {  // given back: what was typed since is dropped from the terminal all the same
    const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) tcflush(fd, TCIFLUSH), close(fd);
    return;
  }
  if (dead) return;
  tcflush(ttyFd, TCIFLUSH);
  pollfd in{ttyFd, POLLIN, 0};
  unsigned char bytes[512];
  while (poll(&in, 1, 0) > 0 && (in.revents & POLLIN) && read(ttyFd, bytes, sizeof bytes) > 0) {
  }
  decoderReset(decoder);
  keys.clear();
}

void terminalBell() { writeAll("\a"); }

void terminalOnTermination(void (*action)()) { terminationAction = action; }


void terminalSuspend(TextAttribute clearedAttr) {
  if (!active) return;
  if (!tooSmall) drawFrame();  // the outside program starts on the screen as presented
  std::string out = handOverSequence;
  renderColours(writer, clearedAttr, out);
  writeAll(out);
  tcsetattr(ttyFd, TCSADRAIN, &savedTermios);
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
}

void terminalResume() {
  if (!active) return;
  signalsRetake();
  // Takes the terminal back even when an outside program (a shell ended by a signal) left
  // another process group in the foreground.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(ttyFd, getpgrp());
  tcsetattr(ttyFd, TCSADRAIN, &rawTermios);
  signal(SIGTTOU, SIG_DFL);
  terminalFlushInput();
  writeAll(enterSequence);
  readSize(true);  // repainted by the next present, with the screen as it is put back
}

int terminalTerminationSignal() {
  if (arrivedTermination() != 0) terminationTakenUp();  // the caller ends what it waits for, then the program
  return arrivedTermination();
}

namespace {
int waitTerminalKeyEvent(long long deadlineTick, bool wakeEachSecond) {
  for (;;) {
    long long timeout = deadlineTick < 0 ? -1 : millisecondsUntilTick(deadlineTick);
    if (wakeEachSecond) {
      const long long toSecond = millisecondsToNextSecond();
      if (timeout < 0 || toSecond < timeout) timeout = toSecond;
    }
    const int key = terminalWaitKey(timeout);
    if (key >= 0) return key;
    if (deadlineTick >= 0 && clockTicks() >= deadlineTick) return noKeyTimeout;
    if (wakeEachSecond) return noKeySecond;
  }
}

// A pause; once the terminal is given back (the exit banner's), what is typed during it is
// neither echoed under the banner nor left for the shell. A stop signal or a terminal that
// goes ends it at once: nobody is there to wait for.
void delay(long long ticks) {
  const long long milliseconds = ticksToMilliseconds(ticks);
  timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
  const int quiet = active ? -1 : open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios before{};
  const bool hushed = quiet >= 0 && tcgetattr(quiet, &before) == 0;
  if (hushed) {
    termios hush = before;
    hush.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    tcsetattr(quiet, TCSANOW, &hush);
  }
  while (nanosleep(&pause, &pause) != 0 && arrivedTermination() == 0) {
  }
  if (hushed) {
    tcflush(quiet, TCIFLUSH);
    tcsetattr(quiet, TCSANOW, &before);
  }
  if (quiet >= 0) close(quiet);
}

void writeToStandardOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

[[noreturn]] void endTerminalProcess(int status) {
  terminalStop();
  std::fflush(stdout);
  std::exit(status);
}
}  // namespace

const ConsoleDriver& terminalConsoleDriver() {
  static const ConsoleDriver driver{
      terminalPresent, waitTerminalKeyEvent, terminalFlushInput, delay, terminalBell, nullptr, terminalSuspend, terminalResume,
      writeToStandardOutput, terminalTerminationSignal, [] { return ttyFd; }, terminalStop, endTerminalProcess,
  };
  return driver;
}
