#include "zmodem.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "platform/clock.h"
#include "platform/host_files.h"
#include "platform/programs.h"
#include "stop_signals.h"
#include "transcript.h"
#include "transfer_end.h"
#include "transfer_progress.h"
#include "zmodem_data.h"
#include "zmodem_offers.h"

namespace {
// The most held for either side before Pelko stops reading from the other: a slow rz (or disk)
// holds the board back through TCP's flow control, not through Pelko's memory.
constexpr size_t backlogMost = 256 * 1024;
constexpr int roomyPipeBytes = 1 << 20;
// Skipped offers are said one by one up to this many in a transfer; the rest are counted by
// their reason and said once at its end, so a board that offers without end cannot flood the
// transcript.
constexpr int skipsSaidMost = 100;
constexpr size_t beforeOffersMost = 64 * 1024;

// A queue of bytes whose reads cost nothing that grows with what it holds: what was taken is
// only cut off once it is more than half of the buffer.
struct Backlog {
  std::string bytes;
  size_t at = 0;
  size_t size() const { return bytes.size() - at; }
  std::string_view view() const { return std::string_view(bytes).substr(at); }
  void append(std::string_view more) {
    if (at > bytes.size() / 2) bytes.erase(0, at), at = 0;
    bytes.append(more);
  }
  void drop(size_t n) {
    at += n;
    if (at == bytes.size()) bytes.clear(), at = 0;
  }
};

// When the line drops in the middle of a file, rz is let take what had come (what its pipe holds
// and what waits for it) and write it, so that the next attempt resumes from there: two seconds at
// most. It is ended after that, before it sees the end of its input, at which it would remove
// what it wrote.
void letReceiverTakeWhatCame(int toChild, Backlog& forChild) {
  for (int waited = 0; waited < 200; ++waited) {
    if (forChild.size() > 0) {
      const ssize_t written = write(toChild, forChild.view().data(), forChild.size());
      if (written > 0) forChild.drop(static_cast<size_t>(written));
      else if (errno != EAGAIN && errno != EINTR) return;  // it has ended already
    }
    int unread = 0;
    if (forChild.size() == 0 && (ioctl(toChild, FIONREAD, &unread) != 0 || unread == 0)) break;
    usleep(10000);
  }
  usleep(50000);  // for its last read to reach the disk
}

// Each line rz or sz writes on its standard error, shown as transcript text (never as the raw
// bytes, which may quote a name the board chose); a line is cut at lineMost.
struct ProgramMessages {
  std::string name, line;
  void feed(std::string_view bytes) {
    for (const char c : bytes) {
      if (c == '\n' || c == '\r') flush();
      else if (line.size() < lineMost) line += c;
    }
  }
  void flush() {
    if (line.find_first_not_of(" \t") != std::string::npos) say("  " + name + ": " + shownText(line));
    line.clear();
  }
  static constexpr size_t lineMost = 200;
};
}  // namespace

RelayReport relayZmodem(Link& link, std::string& pending, const ZmodemTransfer& transfer) {
  RelayReport report;
  const PipedProgram started = startWithPipes(transfer.program, transfer.directory);
  if (started.pid < 0) {
    report.why = transfer.program[0] + " could not be started; is lrzsz installed?";
    report.end = RelayEnd::programFailed;
    return report;
  }
  const pid_t pid = started.pid;
  linkTransferStarts(link);
  int toChild = started.input, fromChild = started.output, childErrors = started.errors;
  fcntl(toChild, F_SETFL, O_NONBLOCK);
  fcntl(childErrors, F_SETFL, O_NONBLOCK);
  // A full pipe whose reader still takes is topped up every millisecond rather than each time it
  // reads: a wake-up of Pelko at each read (on another CPU) costs a fast rz more than the read.
  // That needs a pipe that lasts a millisecond of a fast line; where it cannot have one, Pelko
  // waits for room at each read as before.
  const bool roomyPipe = fcntl(toChild, F_SETPIPE_SZ, roomyPipeBytes) >= roomyPipeBytes;
  bool pipeWasFull = false;  // the last write filled the pipe, and took something
  TransferEnd end{transfer.receiving};
  TransferProgress progress;
  FileDataTracker sentData;  // of what sz sends
  int skipsSaid = 0;
  std::map<std::string, long long> skipsCounted;
  OfferFilter offers{transfer.refusal,
                     [&](const std::string& name, const std::string& reason) {
                       if (skipsSaid++ >= skipsSaidMost) ++skipsCounted[reason];
                       else say(name.empty() ? "Skipped " + reason + "." : "Skipped " + shownText(name) + ": " + reason + ".");
                     },
                     [&](const std::string& name, long long size) {
                       report.offersTaken.push_back({name, size});
                       startProgress(progress, "Receiving " + name, size, std::max(0LL, hostFileSize(transfer.directory + "/" + name)), monotonicMilliseconds());
                     },
                     "", {}, {}};
  if (!transfer.receiving) {
    startProgress(progress, "Sending " + std::to_string(transfer.program.size() - 3) + " file(s)", transfer.sendingBytes, 0,
                  monotonicMilliseconds());
  }
  Backlog forChild, forBoard;
  ProgramMessages messages{transfer.program[0], ""};
  std::string after;
  // What the board sent before any offer went on to rz: where none ever does (its sender found
  // nothing to send), it was the board's text for the script, not a transfer.
  std::string beforeOffers;
  bool boardDone = false;  // the board's side is over: the rest it sends is for the script
  auto takeFromBoard = [&](const std::string& chunk) {
    if (boardDone) {
      after += chunk;
      return;
    }
    std::string filtered, answers;
    if (transfer.refusal) {
      filterOffers(offers, chunk, filtered, answers);
      if (!answers.empty()) forBoard.append(linkEncode(link, answers));
    }
    const std::string& passed = transfer.refusal ? filtered : chunk;
    const size_t split = end.scan(passed);
    const std::string_view forProgram = std::string_view(passed).substr(0, split);
    if (report.offersTaken.empty() && beforeOffers.size() < beforeOffersMost) beforeOffers.append(forProgram);
    forChild.append(forProgram);
    if (split == std::string::npos) return;
    forChild.append(std::string(static_cast<size_t>(end.owedOs), 'O'));
    after += passed.substr(split);
    releaseOffers(offers, after);
    boardDone = true;
  };
  takeFromBoard(pending);
  pending.clear();
  // Progress is file data that moves forward in the sender's stream: the board's as the filter
  // passed it on to rz, or sz's.
  const FileDataTracker& fileData = transfer.receiving ? offers.fileData : sentData;
  long long lastMoved = -1, lastProgress = monotonicMilliseconds();
  bool childOutputOpen = true, hungUp = false, stalled = false, boardFull = false;
  while (childOutputOpen || forBoard.size() > 0) {
    if (stopRequested) break;
    const bool boardOpen = !linkClosed(link), wantBoard = boardOpen && forChild.size() < backlogMost;
    const bool topUpByClock = roomyPipe && pipeWasFull && toChild >= 0 && forChild.size() > 0;
    pollfd watched[4] = {
        {linkDescriptor(link), static_cast<short>((wantBoard ? POLLIN : 0) |
                                                  (forBoard.size() > 0 && !boardFull ? POLLOUT : 0)), 0},  // a board may still take after its EOF
        {fromChild, static_cast<short>(childOutputOpen && forBoard.size() < backlogMost ? POLLIN : 0), 0},
        {toChild, static_cast<short>(forChild.size() > 0 && !topUpByClock ? POLLOUT : 0), 0},
        {childErrors, POLLIN, 0}};
    const bool buffered = wantBoard && linkHasBuffered(link);  // read already, and waiting
    int ready = poll(watched, 4, buffered ? 0 : topUpByClock ? 1 : 250);
    if (buffered) watched[0].revents |= POLLIN, ready = std::max(ready, 1);
    boardFull = false;
    if (ready < 0 && errno != EINTR) break;
    const long long now = monotonicMilliseconds();
    updateProgress(progress, transfer.receiving ? fileData.highest : fileData.forward, now);
    if (fileData.forward != lastMoved) lastMoved = fileData.forward, lastProgress = now;
    if (now - lastProgress > transfer.idleSeconds * 1000LL) {
      stalled = true;
      break;
    }
    if (linkClosed(link) && toChild >= 0 && forChild.size() == 0) {
      close(toChild);  // the board has hung up after its side was done: nothing more comes
      toChild = -1;
    }
    if (ready <= 0 && !topUpByClock) continue;
    const bool fromBoard = (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    if (fromBoard) {
      std::string data;
      if (linkRead(link, data, 0) == ReadResult::closed && !boardDone) {
        hungUp = true;
        break;
      }
      takeFromBoard(data);
    }
    // What the board sent goes on to the program at once, not after another poll (the pipe is
    // non-blocking: a full one takes nothing now).
    if (toChild >= 0 && forChild.size() > 0 && (fromBoard || topUpByClock || (watched[2].revents & (POLLOUT | POLLERR)) != 0)) {
      const std::string_view bytes = forChild.view();
      const ssize_t written = write(toChild, bytes.data(), bytes.size());
      pipeWasFull = written > 0 && static_cast<size_t>(written) < bytes.size();
      if (written > 0) forChild.drop(static_cast<size_t>(written));
      else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        close(toChild);  // the program has stopped reading: it is ending
        toChild = -1;
        forChild = Backlog{};
      }
    }
    const bool fromChildNow = (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    if (fromChildNow) {
      char bytes[16384];
      const ssize_t got = read(fromChild, bytes, sizeof bytes);
      if (got > 0) {
        const std::string_view said(bytes, static_cast<size_t>(got));
        if (!transfer.receiving) trackFileData(sentData, said);
        forBoard.append(linkEncode(link, said));
      }
      else if (got == 0 || errno != EINTR) childOutputOpen = false;
    }
    // And what the program answered goes on to the board at once too.
    if (forBoard.size() > 0 && !boardFull && (fromChildNow || (watched[0].revents & POLLOUT) != 0)) {
      const long sent = linkSendSome(link, forBoard.view());
      if (sent > 0) {
        forBoard.drop(static_cast<size_t>(sent));
      } else if (sent == 0) {
        // Writable, but the line takes nothing now (an SSH window): wait for the board.
        boardFull = (watched[0].revents & POLLOUT) != 0;
      } else {
        hungUp = !boardDone;
        break;
      }
    }
    if ((watched[3].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char bytes[4096];
      const ssize_t got = read(childErrors, bytes, sizeof bytes);
      if (got > 0) messages.feed(std::string_view(bytes, static_cast<size_t>(got)));
      else if (got == 0) close(childErrors), childErrors = -1;
    }
  }
  if (hungUp && transfer.receiving && toChild >= 0) letReceiverTakeWhatCame(toChild, forChild);
  kill(pid, SIGKILL);  // ended already, or given up: what it has written is removed or kept apart
  if (toChild >= 0) close(toChild);
  close(fromChild);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  for (char bytes[4096]; childErrors >= 0;) {
    const ssize_t got = read(childErrors, bytes, sizeof bytes);
    if (got <= 0) break;
    messages.feed(std::string_view(bytes, static_cast<size_t>(got)));
  }
  messages.flush();
  if (childErrors >= 0) close(childErrors);
  releaseOffers(offers, after);
  report.tooLarge = offers.tooLarge;
  for (const auto& [reason, count] : skipsCounted) say("Skipped " + countedText(count) + " more offers: " + reason + ".");
  const struct {
    bool when;
    RelayEnd end;
    std::string why;
  } ends[] = {
      {hungUp, RelayEnd::hungUp, "the board hung up during the transfer"},
      {stalled, RelayEnd::stalled, "no new file data for " + std::to_string(transfer.idleSeconds) + " seconds"},
      {stopRequested != 0, RelayEnd::stopped, "Pelko was told to stop"},
      {!WIFEXITED(status) || WEXITSTATUS(status) != 0, RelayEnd::programFailed,
       transfer.program[0] + (WIFEXITED(status) ? " ended with exit code " + std::to_string(WEXITSTATUS(status))
                                                : std::string(" was ended by a signal"))},
  };
  for (const auto& e : ends) {
    if (e.when) {
      report.end = e.end;
      report.why = e.why;
      break;
    }
  }
  pending = (report.end != RelayEnd::done && report.offersTaken.empty() ? beforeOffers : "") + after;
  return report;
}
