#include "zmodem/zmodem.h"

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

#include "platform/terminal/clock.h"
#include "platform/dos/host_files.h"
#include "platform/programs/programs.h"
#include "stop_signals.h"
#include "files/transcript.h"
#include "zmodem/transfer_end.h"
#include "zmodem/transfer_progress.h"
#include "zmodem/zmodem_data.h"
#include "zmodem/zmodem_offers.h"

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

// A transfer under way: the program, what waits for either side, and how far it has come.
struct Relay {
  Relay(Link& line, const ZmodemTransfer& what) : link(line), transfer(what), end{what.receiving}, messages{what.program[0], ""} {}
  Link& link;
  const ZmodemTransfer& transfer;
  RelayReport report;
  pid_t pid = -1;
  int toChild = -1, fromChild = -1, childErrors = -1;
  bool roomyPipe = false, pipeWasFull = false;  // the last write filled the pipe, and took something
  TransferEnd end;
  TransferProgress progress;
  FileDataTracker sentData;  // of what sz sends
  long long blockBytes = 0;  // what moved to the program or from it, for a block protocol
  bool lastWordsSent = false;  // a block protocol's sender has said its last
  OfferFilter offers;
  int skipsSaid = 0;
  std::map<std::string, long long> skipsCounted;
  Backlog forChild, forBoard;
  ProgramMessages messages;
  std::string after;  // what the board sent after its side of the transfer, for the script
  // What the board sent before any offer went on to rz: where none ever does (its sender found
  // nothing to send), it was the board's text for the script, not a transfer.
  std::string beforeOffers;
  bool boardDone = false;  // the board's side is over: the rest it sends is for the script
  bool childOutputOpen = true, hungUp = false, stalled = false, boardFull = false;
  long long lastMoved = -1, lastProgress = 0;
};

void skipped(Relay& relay, const std::string& name, const std::string& reason) {
  if (relay.skipsSaid++ >= skipsSaidMost) ++relay.skipsCounted[reason];
  else say(name.empty() ? "Skipped " + reason + "." : "Skipped " + shownText(name) + ": " + reason + ".");
}

void taken(Relay& relay, const std::string& name, long long size) {
  relay.report.offersTaken.push_back({name, size});
  const long long part = std::max(0LL, hostFileSize(relay.transfer.directory + "/" + name));
  startProgress(relay.progress, "Receiving " + name, size, part, monotonicMilliseconds());
}

// Starts the program with its pipes; false (with the reason in the report) when it cannot.
bool startProgram(Relay& relay) {
  const PipedProgram started = startWithPipes(relay.transfer.program, relay.transfer.directory);
  if (started.pid < 0) {
    relay.report.why = relay.transfer.program[0] + " could not be started; is lrzsz installed?";
    relay.report.end = RelayEnd::programFailed;
    return false;
  }
  relay.pid = started.pid;
  relay.toChild = started.input, relay.fromChild = started.output, relay.childErrors = started.errors;
  fcntl(relay.toChild, F_SETFL, O_NONBLOCK);
  fcntl(relay.childErrors, F_SETFL, O_NONBLOCK);
  // A full pipe whose reader still takes is topped up every millisecond rather than each time it
  // reads: a wake-up of Pelko at each read (on another CPU) costs a fast rz more than the read.
  // That needs a pipe that lasts a millisecond of a fast line; where it cannot have one, Pelko
  // waits for room at each read as before.
  relay.roomyPipe = fcntl(relay.toChild, F_SETPIPE_SZ, roomyPipeBytes) >= roomyPipeBytes;
  return true;
}

// What the board sent: its offers judged, then on to the program up to the end of the board's
// side, the rest for the script.
void takeFromBoard(Relay& relay, const std::string& chunk) {
  if (relay.boardDone) {
    relay.after += chunk;
    return;
  }
  if (!relay.transfer.zmodem) {  // a block protocol: the bytes go on as they are, to its end
    relay.blockBytes += static_cast<long long>(chunk.size());
    if (!relay.lastWordsSent) {
      relay.forChild.append(chunk);
      return;
    }
    // The sender has said its last: an ACK to it is its own (not every receiver sends one),
    // the rest the script's.
    const size_t acked = !chunk.empty() && chunk[0] == '\x06' ? 1 : 0;
    relay.forChild.append(std::string_view(chunk).substr(0, acked));
    relay.after += chunk.substr(acked);
    relay.boardDone = true;
    return;
  }
  std::string filtered, answers;
  if (relay.transfer.refusal) {
    filterOffers(relay.offers, chunk, filtered, answers);
    if (!answers.empty()) relay.forBoard.append(linkEncode(relay.link, answers));
  }
  const std::string& passed = relay.transfer.refusal ? filtered : chunk;
  const size_t split = relay.end.scan(passed);
  const std::string_view forProgram = std::string_view(passed).substr(0, split);
  if (relay.report.offersTaken.empty() && relay.beforeOffers.size() < beforeOffersMost) relay.beforeOffers.append(forProgram);
  relay.forChild.append(forProgram);
  if (split == std::string::npos) return;
  relay.forChild.append(std::string(static_cast<size_t>(relay.end.owedOs), 'O'));
  relay.after += passed.substr(split);
  releaseOffers(relay.offers, relay.after);
  relay.boardDone = true;
}

// Waits for the board, the program or the clock; what is ready in `watched`, the count as poll
// gives it. `topUpByClock` says whether a full pipe is topped up by the clock this time.
int pollOnce(Relay& relay, pollfd (&watched)[4], bool& topUpByClock) {
  const bool wantBoard = !linkClosed(relay.link) && relay.forChild.size() < backlogMost;
  topUpByClock = relay.roomyPipe && relay.pipeWasFull && relay.toChild >= 0 && relay.forChild.size() > 0;
  const bool boardMayTake = relay.forBoard.size() > 0 && !relay.boardFull;  // a board may still take after its EOF
  watched[0] = {linkDescriptor(relay.link), static_cast<short>((wantBoard ? POLLIN : 0) | (boardMayTake ? POLLOUT : 0)), 0};
  watched[1] = {relay.fromChild, static_cast<short>(relay.childOutputOpen && relay.forBoard.size() < backlogMost ? POLLIN : 0), 0};
  watched[2] = {relay.toChild, static_cast<short>(relay.forChild.size() > 0 && !topUpByClock ? POLLOUT : 0), 0};
  watched[3] = {relay.childErrors, POLLIN, 0};
  const bool buffered = wantBoard && linkHasBuffered(relay.link);  // read already, and waiting
  int ready = poll(watched, 4, buffered ? 0 : topUpByClock ? 1 : 250);
  if (buffered) watched[0].revents |= POLLIN, ready = std::max(ready, 1);
  relay.boardFull = false;
  return ready;
}

// Progress is file data that moves forward in the sender's stream: the board's as the filter
// passed it on to rz, or sz's. False when none has moved for the idle time.
bool stillMoving(Relay& relay) {
  const FileDataTracker& fileData = relay.transfer.receiving ? relay.offers.fileData : relay.sentData;
  const long long now = monotonicMilliseconds();
  const long long moved = relay.transfer.zmodem ? fileData.forward : relay.blockBytes;
  updateProgress(relay.progress, relay.transfer.zmodem ? (relay.transfer.receiving ? fileData.highest : fileData.forward) : moved, now);
  if (moved != relay.lastMoved) relay.lastMoved = moved, relay.lastProgress = now;
  relay.stalled = now - relay.lastProgress > relay.transfer.idleSeconds * 1000LL;
  return !relay.stalled;
}

// The board's bytes in, and what waits for the program written at once (not after another
// poll: the pipe is non-blocking, a full one takes nothing now). False when the board hung up
// before its side was over.
bool boardToProgram(Relay& relay, const pollfd (&watched)[4], bool topUpByClock) {
  const bool fromBoard = (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  if (fromBoard) {
    std::string data;
    if (linkRead(relay.link, data, 0) == ReadResult::closed && !relay.boardDone) return !(relay.hungUp = true);
    takeFromBoard(relay, data);
  }
  if (relay.toChild >= 0 && relay.forChild.size() > 0 && (fromBoard || topUpByClock || (watched[2].revents & (POLLOUT | POLLERR)) != 0)) {
    const std::string_view bytes = relay.forChild.view();
    const ssize_t written = write(relay.toChild, bytes.data(), bytes.size());
    relay.pipeWasFull = written > 0 && static_cast<size_t>(written) < bytes.size();
    if (written > 0) {
      relay.forChild.drop(static_cast<size_t>(written));
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      close(relay.toChild);  // the program has stopped reading: it is ending
      relay.toChild = -1;
      relay.forChild = Backlog{};
    }
  }
  return true;
}

// The program's bytes in, and what waits for the board sent at once. False when the board
// hung up before its side was over.
bool programToBoard(Relay& relay, const pollfd (&watched)[4]) {
  const bool fromChild = (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  if (fromChild) {
    char bytes[16384];
    const ssize_t got = read(relay.fromChild, bytes, sizeof bytes);
    if (got > 0) {
      const std::string_view said(bytes, static_cast<size_t>(got));
      if (!relay.transfer.receiving) trackFileData(relay.sentData, said);
      if (!relay.transfer.zmodem) relay.blockBytes += static_cast<long long>(said.size());
      // Said alone: the sender waits for the ACK of what came before.
      const std::string& last = relay.transfer.lastWords;
      if (!last.empty() && said.size() == relay.transfer.lastWordsLength && said.substr(0, last.size()) == last) relay.lastWordsSent = true;
      relay.forBoard.append(linkEncode(relay.link, said));
    } else if (got == 0 || errno != EINTR) {
      relay.childOutputOpen = false;
    }
  }
  if (relay.forBoard.size() == 0 || relay.boardFull || (!fromChild && (watched[0].revents & POLLOUT) == 0)) return true;
  const long sent = linkSendSome(relay.link, relay.forBoard.view());
  if (sent > 0) {
    relay.forBoard.drop(static_cast<size_t>(sent));
  } else if (sent == 0) {
    relay.boardFull = (watched[0].revents & POLLOUT) != 0;  // writable, but the line takes nothing now (an SSH window)
  } else {
    relay.hungUp = !relay.boardDone;
    return false;
  }
  return true;
}

// What the program says on its standard error, as transcript lines.
void readProgramMessages(Relay& relay, const pollfd& watched) {
  if ((watched.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
  char bytes[4096];
  const ssize_t got = read(relay.childErrors, bytes, sizeof bytes);
  if (got > 0) relay.messages.feed(std::string_view(bytes, static_cast<size_t>(got)));
  else if (got == 0) close(relay.childErrors), relay.childErrors = -1;
}

// Ends the program, takes its last words, and says how the transfer ended.
RelayReport finishRelay(Relay& relay, std::string& pending) {
  if (relay.hungUp && relay.transfer.receiving && relay.toChild >= 0) letReceiverTakeWhatCame(relay.toChild, relay.forChild);
  kill(relay.pid, SIGKILL);  // ended already, or given up: what it has written is removed or kept apart
  if (relay.toChild >= 0) close(relay.toChild);
  close(relay.fromChild);
  int status = 0;
  while (waitpid(relay.pid, &status, 0) < 0 && errno == EINTR) {
  }
  for (char bytes[4096]; relay.childErrors >= 0;) {
    const ssize_t got = read(relay.childErrors, bytes, sizeof bytes);
    if (got <= 0) break;
    relay.messages.feed(std::string_view(bytes, static_cast<size_t>(got)));
  }
  relay.messages.flush();
  if (relay.childErrors >= 0) close(relay.childErrors);
  releaseOffers(relay.offers, relay.after);
  RelayReport& report = relay.report;
  report.tooLarge = relay.offers.tooLarge;
  for (const auto& [reason, count] : relay.skipsCounted) say("Skipped " + countedText(count) + " more offers: " + reason + ".");
  const std::string& program = relay.transfer.program[0];
  const struct {
    bool when;
    RelayEnd end;
    std::string why;
  } ends[] = {
      {relay.hungUp, RelayEnd::hungUp, "the board hung up during the transfer"},
      {relay.stalled, RelayEnd::stalled, "no new file data for " + std::to_string(relay.transfer.idleSeconds) + " seconds"},
      {stopRequested != 0, RelayEnd::stopped, "Pelko was told to stop"},
      // A block protocol's sender that said its last words and heard the board go on is done,
      // however it ended (it may still wait for an ACK that never comes).
      {(!WIFEXITED(status) || WEXITSTATUS(status) != 0) && !(relay.lastWordsSent && relay.boardDone), RelayEnd::programFailed,
       program + (WIFEXITED(status) ? " ended with exit code " + std::to_string(WEXITSTATUS(status)) : std::string(" was ended by a signal"))},
  };
  for (const auto& e : ends) {
    if (e.when) {
      report.end = e.end;
      report.why = e.why;
      break;
    }
  }
  pending = (report.end != RelayEnd::done && report.offersTaken.empty() ? relay.beforeOffers : "") + relay.after;
  return report;
}
}  // namespace

RelayReport relayZmodem(Link& link, std::string& pending, const ZmodemTransfer& transfer) {
  Relay relay(link, transfer);
  relay.offers = OfferFilter{transfer.refusal,
                             [&relay](const std::string& name, const std::string& reason) { skipped(relay, name, reason); },
                             [&relay](const std::string& name, long long size) { taken(relay, name, size); },
                             "",
                             {},
                             {}};
  if (!startProgram(relay)) return relay.report;
  linkTransferStarts(link);
  if (!transfer.zmodem && transfer.receiving) startProgress(relay.progress, "Receiving", -1, 0, monotonicMilliseconds());
  if (!transfer.receiving) {
    startProgress(relay.progress, "Sending " + std::to_string(transfer.files) + " file(s)", transfer.sendingBytes, 0,
                  monotonicMilliseconds());
  }
  takeFromBoard(relay, pending);
  pending.clear();
  relay.lastProgress = monotonicMilliseconds();
  while (relay.childOutputOpen || relay.forBoard.size() > 0) {
    if (stopRequested) break;
    pollfd watched[4];
    bool topUpByClock = false;
    const int ready = pollOnce(relay, watched, topUpByClock);
    if (ready < 0 && errno != EINTR) break;
    if (!stillMoving(relay)) break;
    if (linkClosed(link) && relay.toChild >= 0 && relay.forChild.size() == 0) {
      close(relay.toChild);  // the board has hung up after its side was done: nothing more comes
      relay.toChild = -1;
    }
    if (ready <= 0 && !topUpByClock) continue;
    if (!boardToProgram(relay, watched, topUpByClock) || !programToBoard(relay, watched)) break;
    if (relay.lastWordsSent && relay.boardDone && relay.forChild.size() == 0) break;  // the board has gone on
    readProgramMessages(relay, watched[3]);
  }
  return finishRelay(relay, pending);
}
