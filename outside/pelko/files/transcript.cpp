#include "files/transcript.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/dos/dos_paths.h"
#include "platform/terminal/utf8.h"

namespace {
constexpr long logLimit = 256 * 1024;
// The shortest piece of the password that is masked where a cut leaves it at an edge.
constexpr size_t edgePieceLeast = 3;
// What one call may write to the terminal and to PELKO.LOG: past it, lines are counted, not
// written, so that a board cannot fill the disk or the screen with the transcript.
constexpr size_t callTranscriptMost = 1 << 20;
std::string hidden;
int callLog = -1;
size_t progressShown = 0;  // the columns of the progress line on the terminal, 0 when none
size_t transcribed = 0;    // bytes of lines written in this call
long long untold = 0;      // lines not written since the bound was passed

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// The length of a UTF-8 character at text[at] that is printable text, or 0: C1 controls,
// overlong forms and surrogates are not.
size_t printableUtf8(std::string_view text, size_t at) {
  const Utf8Char c = decodeUtf8Char(text.data() + at, text.size() - at);
  const char32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};
  if (c.kind != Utf8Char::Whole || c.length < 2 || c.codePoint < least[c.length] || (c.codePoint >= 0xD800 && c.codePoint < 0xE000) ||
      c.codePoint > 0x10FFFF) {
    return 0;
  }
  return c.length;
}

// The longest piece of at least edgePieceLeast characters with which `piece` shows at the
// text's edge (a prefix of the password at its end, or a suffix of it at its start), or 0.
size_t edgePiece(std::string_view text, bool atStart) {
  for (size_t length = std::min(hidden.size() - 1, text.size()); length >= edgePieceLeast; --length) {
    const std::string_view piece = atStart ? std::string_view(hidden).substr(hidden.size() - length)
                                           : std::string_view(hidden).substr(0, length);
    if ((atStart ? text.substr(0, length) : text.substr(text.size() - length)) == piece) return length;
  }
  return 0;
}
}  // namespace

std::string terminalText(std::string_view line) {
  std::string shown;
  shown.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else if (const size_t length = c >= 0x80 ? printableUtf8(line, i) : 0; length > 0) {
      shown.append(line, i, length);
      i += length - 1;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

namespace {
void write(std::string_view line) {
  endProgress();
  const std::string shown = terminalText(masked(line)) + "\n";
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
  if (callLog >= 0) writeAll(callLog, shown);
  transcribed += shown.size();
}
}  // namespace

void say(std::string_view line) {
  if (untold > 0 || transcribed + line.size() > callTranscriptMost) {
    if (untold++ == 0) write("(The transcript of this call passed " + std::to_string(callTranscriptMost / 1024) + " KB: what follows is counted, not shown.)");
    return;
  }
  write(line);
}

void sayResult(int exitCode) {
  if (untold > 0) write("(" + countedText(untold) + " more lines were not shown.)");
  write(exitCode == 0 ? "Done.  Exit code 0." : "Failed.  Exit code " + std::to_string(exitCode) + ".");
  untold = 0;
  transcribed = 0;  // the call is over
}

std::string countedText(long long number) {
  std::string digits = std::to_string(number);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

void showProgress(std::string_view line) {
  static const bool onTerminal = isatty(STDOUT_FILENO) == 1;
  if (!onTerminal) return;
  std::string shown = "\r" + terminalText(masked(line));
  size_t length = 0;  // in columns: its characters, UTF-8 ones counted once
  for (size_t at = 1; at < shown.size(); ++at) length += (static_cast<unsigned char>(shown[at]) & 0xC0) != 0x80;
  if (length < progressShown) shown += std::string(progressShown - length, ' ');
  progressShown = length;
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fflush(stdout);
}

size_t terminalColumns() {
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

void endProgress() {
  if (progressShown == 0) return;
  const std::string blank = "\r" + std::string(progressShown, ' ') + "\r";
  std::fwrite(blank.data(), 1, blank.size(), stdout);
  progressShown = 0;
}

bool startCallLog(const std::string& commandLine) {
  const std::string log = resolveForCreation("PELKO.LOG");
  struct stat info;
  if (!log.empty() && lstat(log.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > logLimit) {
    std::rename(log.c_str(), resolveForCreation("PELKO.OLD").c_str());
  }
  if (callLog >= 0) close(callLog);
  // Never through a link, never waiting on a FIFO: only a regular file of its own is the log.
  callLog = log.empty() ? -1 : open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (callLog >= 0 && (fstat(callLog, &info) != 0 || !S_ISREG(info.st_mode))) {
    close(callLog);
    callLog = -1;
    say("(PELKO.LOG is not a regular file: this call is not logged.)");
    return false;
  }
  if (callLog < 0) {
    const bool found = lstat(log.c_str(), &info) == 0;
    say(found && S_ISLNK(info.st_mode)    ? "(PELKO.LOG is a symbolic link, which Pelko does not follow: this call is not logged.)"
        : found && !S_ISREG(info.st_mode) ? "(PELKO.LOG is not a regular file: this call is not logged.)"
                                          : "(PELKO.LOG cannot be written: this call is not logged.)");
    return false;
  }
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  writeAll(callLog, "--- " + std::string(stamp) + " pelko " + terminalText(masked(commandLine)) + "\n");
  return true;
}

void hideInTranscript(std::string_view secret) { hidden = secret; }

std::string masked(std::string_view text) {
  std::string result(text);
  if (!hidden.empty()) {
    for (size_t at = result.find(hidden); at != std::string::npos; at = result.find(hidden, at + 4)) {
      result.replace(at, hidden.size(), "****");
    }
  }
  return result;
}

std::string maskedTail(std::string_view text, size_t most) {
  std::string tail = masked(text);
  const bool cut = tail.size() > most;
  if (cut) tail.erase(0, tail.size() - most);
  if (hidden.size() > edgePieceLeast) {
    if (const size_t length = cut ? edgePiece(tail, true) : 0; length > 0) tail.replace(0, length, "****");
    if (const size_t length = edgePiece(tail, false); length > 0) tail.replace(tail.size() - length, length, "****");
  }
  return tail;
}

std::string shownText(std::string_view text) {
  std::string shown;
  for (unsigned char c : masked(text)) {
    if (c == '\r') shown += "\\r";
    else if (c == '\n') shown += "\\n";
    else if (c == '\\') shown += "\\\\";
    else if (c == '"') shown += "\\\"";
    else if (c < 0x20 || c >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}
