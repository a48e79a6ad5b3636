#include "zmodem.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "monotonic.h"
#include "platform/programs.h"
#include "stop_signals.h"

namespace {
// A hex header starts ZPAD ZPAD ZDLE 'B', and a ZFIN's type is "08". ZDLE never stands bare
// inside data subpackets, so this text cannot come from a file's bytes.
constexpr char finHeader[] = "**\x18" "B08";
constexpr int finHeaderLength = 6;
// "08", 8 hex digits of flags and 4 of CRC follow "**\x18B", then CR and LF (or LF | 0x80).
constexpr int finLineLength = 4 + 2 + 8 + 4 + 2;

// Finds where the board's side of a transfer ends in the stream it sends: for a board that
// sends, just after the "OO" that follows its ZFIN; for a board that receives, after its ZFIN
// header's line end. Fed chunk by chunk.
struct TransferEnd {
  bool receiving = true;
  int matched = 0;  // characters of the ZFIN header's start matched so far
  bool finSeen = false;
  int afterFin = 0;  // bytes since the ZFIN header's start
  int os = 0;        // "O"s in a row since ZFIN
  // The offset in chunk just past the end, or npos.
  size_t scan(const std::string& chunk);
};

size_t TransferEnd::scan(const std::string& chunk) {
  for (size_t i = 0; i < chunk.size(); ++i) {
    const char c = chunk[i];
    if (finSeen) {
      ++afterFin;
      if (receiving) {
        os = c == 'O' ? os + 1 : 0;
        if (os == 2) return i + 1;
      } else if (afterFin == finLineLength) {
        return i + 1 < chunk.size() && chunk[i + 1] == '\x11' ? i + 2 : i + 1;  // and its XON
      }
      continue;
    }
    if (c == finHeader[matched]) {
      if (++matched == finHeaderLength) {
        finSeen = true;
        afterFin = finHeaderLength;
      }
    } else {
      matched = c == '*' ? (matched >= 2 ? 2 : 1) : 0;
    }
  }
  return std::string::npos;
}
}  // namespace

bool relayZmodem(Telnet& link, std::string& pending, const std::vector<std::string>& program,
                 const std::string& directory, bool receiving, int idleSeconds, std::string& why) {
  const PipedProgram started = startWithPipes(program, directory);
  if (started.pid < 0) {
    why = program[0] + " could not be started; is lrzsz installed?";
    return false;
  }
  const pid_t pid = started.pid;
  int toChild = started.input;
  const int fromChild = started.output;
  fcntl(toChild, F_SETFL, O_NONBLOCK);
  TransferEnd end{receiving};
  std::string forChild, after;
  bool boardDone = false;  // the board's side is over: the rest it sends is for the script
  auto takeFromBoard = [&](const std::string& chunk) {
    const size_t split = boardDone ? 0 : end.scan(chunk);
    if (split == std::string::npos) {
      forChild += chunk;
    } else {
      forChild += chunk.substr(0, split);
      after += chunk.substr(split);
      boardDone = true;
    }
  };
  takeFromBoard(pending);
  pending.clear();
  long long lastActivity = monotonicMs();
  bool childOutputOpen = true, hungUp = false, stalled = false;
  while (childOutputOpen) {
    if (stopRequested) break;
    pollfd watched[3] = {{link.socket, static_cast<short>(link.closed ? 0 : POLLIN), 0},
                         {fromChild, POLLIN, 0},
                         {toChild, static_cast<short>(forChild.empty() || toChild < 0 ? 0 : POLLOUT), 0}};
    const int ready = poll(watched, toChild < 0 ? 2 : 3, 1000);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      if (monotonicMs() - lastActivity > idleSeconds * 1000LL) {
        stalled = true;
        break;
      }
      continue;
    }
    lastActivity = monotonicMs();
    if (watched[0].revents != 0) {
      std::string data;
      if (telnetRead(link, data, 0) == ReadResult::closed && !boardDone) {
        hungUp = true;
        break;
      }
      takeFromBoard(data);
    }
    if (toChild >= 0 && (watched[2].revents & (POLLOUT | POLLERR)) != 0) {
      const ssize_t written = write(toChild, forChild.data(), forChild.size());
      if (written > 0) forChild.erase(0, static_cast<size_t>(written));
      else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        close(toChild);  // the program has stopped reading: it is ending
        toChild = -1;
      }
    }
    if (watched[1].revents != 0) {
      char bytes[16384];
      const ssize_t got = read(fromChild, bytes, sizeof bytes);
      if (got > 0) telnetWrite(link, std::string_view(bytes, static_cast<size_t>(got)));
      else if (got == 0 || errno != EINTR) childOutputOpen = false;
    }
  }
  if (childOutputOpen) kill(pid, SIGKILL);  // what it has written is removed anyway
  if (toChild >= 0) close(toChild);
  close(fromChild);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pending = after;
  if (hungUp) why = "the board hung up during the transfer";
  else if (stalled) why = "nothing moved for " + std::to_string(idleSeconds) + " seconds";
  else if (stopRequested) why = "Pelko was told to stop";
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    why = program[0] + (WIFEXITED(status) ? " ended with exit code " + std::to_string(WEXITSTATUS(status))
                                          : std::string(" was ended by a signal"));
  else return true;
  return false;
}
