#include "script/waits.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "exit_codes.h"
#include "files/transcript.h"
#include "platform/terminal/clock.h"
#include "stop_signals.h"

namespace {
// What a timeout quotes of the board's last bytes (raw matching) or rows (shown), and what is
// kept to cut that from.
constexpr size_t lastSeenShown = 120, lastSeenKept = 4096, rowShown = 100;

// What an "on ... fail" text ends the call with: its exit code and the words that say so.
struct FailureEnd {
  int code;
  const char* said;
};
FailureEnd failureEnd(Failure failure) {
  switch (failure) {
    case Failure::busy: return {exitBusy, "busy."};
    case Failure::refused: return {exitLoginRefused, "login refused."};
    default: return {exitFileMissing, "file missing."};
  }
}

// A text sought: the targets first, then the call's standing "on" texts.
struct Sought {
  std::string text;  // as shown, or the bytes
  bool raw;
};

struct Hit {
  int who = -1;     // the index of the text sought, or -1 for none
  size_t at = 0;    // where it starts: in the shown window, or in pending
  size_t length = 0;
  size_t end = 0;   // the bytes of pending up to the one that brought it
  bool raw = false;
};

// The texts of one wait, prepared.
struct Wait {
  std::vector<Sought> sought;
  size_t targets = 0;
  Matching matching = Matching::shown;
  std::string* sink = nullptr;
  size_t longestRaw = 0, longestShown = 0;
  std::array<bool, 256> lastOfShown{};  // the last characters of the shown texts
  std::string answeredLast;             // the last on text answered in this wait
  std::string screenBeforeAnswer;       // the screen as it read just before that answer
};

Wait prepare(const Call& call, const std::vector<std::string>& targets, Matching matching, std::string* sink) {
  Wait wait;
  wait.matching = matching;
  wait.sink = sink;
  wait.targets = targets.size();
  const auto add = [&](const std::string& text) {
    std::string shown = matching == Matching::shown ? shownForm(text, call.screen.utf8) : "";
    if (shown.empty()) {
      wait.sought.push_back({text, true});
      wait.longestRaw = std::max(wait.longestRaw, text.size());
    } else {
      wait.lastOfShown[static_cast<unsigned char>(shown.back())] = true;
      wait.longestShown = std::max(wait.longestShown, shown.size());
      wait.sought.push_back({std::move(shown), false});
    }
  };
  for (const std::string& t : targets) add(t);
  for (const Trigger& t : call.triggers) add(t.text);
  return wait;
}

void take(Call& call, size_t length) {
  call.lastSeen.append(call.pending, 0, length);
  if (call.lastSeen.size() > lastSeenKept) call.lastSeen.erase(0, call.lastSeen.size() - lastSeenKept);
  call.pending.erase(0, length);
  call.fed -= std::min(call.fed, length);
}

Hit firstRawHit(const Call& call, const Wait& wait) {
  Hit hit;
  for (size_t i = 0; i < wait.sought.size(); ++i) {
    if (!wait.sought[i].raw) continue;
    const size_t at = call.pending.find(wait.sought[i].text);
    if (at != std::string::npos && (hit.who < 0 || at < hit.at)) hit = {static_cast<int>(i), at, wait.sought[i].text.size(), 0, true};
  }
  hit.end = hit.at + hit.length;
  return hit;
}

// The earliest shown text in what the screen shows since the last match (its position counted
// from the start of shownSince). A text that has just come takes in the change just made, so
// only as much of the rows ended before as the longest text can reach is looked at.
Hit firstShownHit(const Call& call, const Wait& wait) {
  const size_t from = call.shownSince.size() - std::min(call.shownSince.size(), wait.longestShown);
  const std::string window =
      call.shownSince.substr(from) + call.screen.row.substr(std::min(call.screen.taken, call.screen.row.size()));
  Hit hit;
  for (size_t i = 0; i < wait.sought.size(); ++i) {
    if (wait.sought[i].raw) continue;
    const size_t at = window.find(wait.sought[i].text);
    if (at != std::string::npos && (hit.who < 0 || from + at < hit.at)) {
      hit = {static_cast<int>(i), from + at, wait.sought[i].text.size(), 0, false};
    }
  }
  return hit;
}

void rowEnded(Call& call, const Wait& wait) {
  call.shownSince += call.screen.ended + '\n';
  const size_t kept = std::max(lastSeenKept, wait.longestShown);
  if (call.shownSince.size() > 2 * kept) call.shownSince.erase(0, call.shownSince.size() - kept);
  if (wait.sink != nullptr && wait.matching == Matching::shown) *wait.sink += call.screen.ended + "\r\n";
}

// Feeds the screen the bytes that have come, up to the first of the texts sought.
Hit nextHit(Call& call, Wait& wait) {
  const Hit raw = firstRawHit(call, wait);
  const size_t limit = raw.who >= 0 ? std::max(raw.end, call.fed) : call.pending.size();
  while (call.fed < limit) {
    const TextChange change = feedScreenText(call.screen, static_cast<unsigned char>(call.pending[call.fed++]));
    if (change == TextChange::lineEnded) rowEnded(call, wait);
    if (change == TextChange::none) continue;
    // A text appended at the row's end can only be one that ends with what was written.
    if (change == TextChange::wrote && call.screen.appended && !wait.lastOfShown[static_cast<unsigned char>(call.screen.row.back())]) continue;
    if (change == TextChange::lineEnded && !wait.lastOfShown['\n']) continue;
    Hit hit = firstShownHit(call, wait);
    if (hit.who >= 0) {
      hit.end = call.fed;
      return hit;
    }
  }
  return raw;
}

// What a capture keeps of the rows before a shown hit, and the screen's text taken up to it.
void takeShownHit(Call& call, const Wait& wait, const Hit& hit) {
  ScreenText& screen = call.screen;
  const size_t before = call.shownSince.size();
  if (wait.sink != nullptr) {
    if (hit.at < before) {  // rows that ended inside the text: not the list's
      const std::string inside = call.shownSince.substr(hit.at);
      wait.sink->resize(wait.sink->size() - inside.size() - static_cast<size_t>(std::count(inside.begin(), inside.end(), '\n')));
    } else {
      wait.sink->append(screen.row, std::min(screen.taken, screen.row.size()), hit.at - before);
    }
  }
  const size_t end = hit.at + hit.length;
  screen.taken = end > before ? std::min(screen.taken, screen.row.size()) + (end - before) : 0;
  call.shownSince.clear();
}

void takeRawHit(Call& call, const Wait& wait, const Hit& hit) {
  if (wait.sink != nullptr) {
    if (wait.matching == Matching::raw) wait.sink->append(call.pending, 0, hit.at);
    else wait.sink->append(call.screen.row, std::min(call.screen.taken, call.screen.row.size()));
  }
  call.screen.taken = call.screen.row.size();
  call.shownSince.clear();
}

// The bytes that no text sought can still start in leave pending (to the sink, raw).
void passOver(Call& call, const Wait& wait) {
  const size_t keep = wait.longestRaw > 0 ? wait.longestRaw - 1 : 0;
  const size_t passed = std::min(call.fed, call.pending.size() > keep ? call.pending.size() - keep : 0);
  if (wait.sink != nullptr && wait.matching == Matching::raw) wait.sink->append(call.pending, 0, passed);
  take(call, passed);
}

// Where the script stood: the board's last bytes, then (unless the wait was for bytes) the
// screen as it read, before the last on answer when one moved the board on.
void sayWhereItStood(const Call& call, const Wait& wait) {
  say("The board last sent: \"" + shownText(maskedTail(call.lastSeen, lastSeenShown)) + "\"");
  if (wait.matching == Matching::raw) return;
  const bool answered = !wait.answeredLast.empty();
  const std::string screen = answered ? wait.screenBeforeAnswer : screenfulText(call.screen);
  say(answered ? "The screen read, before the answer to \"" + shownText(wait.answeredLast) + "\" moved the board on:"
               : "The screen read:");
  for (size_t from = 0, to = 0; from < screen.size(); from = to + 1) {
    to = screen.find('\n', from);
    say("  | " + shownText(masked(screen.substr(from, std::min(to - from, rowShown)))));
  }
}

// An "on" text came: its answer sent, or the call ended as it says.
int answer(Call& call, Wait& wait, const Trigger& trigger) {
  if (trigger.failure != Failure::none) {
    const FailureEnd end = failureEnd(trigger.failure);
    say("The board sent \"" + shownText(trigger.text) + "\": " + end.said);
    return end.code;
  }
  wait.answeredLast = trigger.text;
  wait.screenBeforeAnswer = screenfulText(call.screen);
  say("  on \"" + shownText(trigger.text) + "\": sent \"" + shownText(trigger.reply) + "\"");
  return sendToBoard(call, expanded(call, trigger.reply));
}
}  // namespace

std::string expanded(const Call& call, std::string text) {
  const std::pair<const char*, const std::string*> fills[] = {
      {"{user}", &call.user}, {"{password}", &call.password}, {"{files}", &call.files}, {"{quotedfiles}", &call.quotedFiles}};
  for (const auto& [name, value] : fills) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value->size())) {
      text.replace(at, std::strlen(name), *value);
    }
  }
  return text;
}

int sendToBoard(Call& call, std::string_view text) {
  switch (linkWrite(call.link, text, call.timeoutSeconds * 1000)) {
    case WriteResult::sent: return exitSuccess;
    case WriteResult::stopped: say("Stopped."); return exitNoConnection;
    case WriteResult::timeout:
      say("The board took nothing that Pelko sent for " + std::to_string(call.timeoutSeconds) + " seconds.");
      return exitScriptTimeout;
    case WriteResult::closed: break;
  }
  say("The board hung up.");
  return exitNoConnection;
}

void screenAfterTransfer(Call& call) {
  const bool utf8 = call.screen.utf8;
  call.screen = ScreenText{};
  call.screen.utf8 = utf8;
  call.fed = 0;
  call.shownSince.clear();
}

int waitFor(Call& call, const std::vector<std::string>& targets, Matching matching, std::string* sink, int seconds,
            size_t& which, const std::string& awaited) {
  const long long deadline = monotonicMilliseconds() + seconds * 1000LL;
  Wait wait = prepare(call, targets, matching, sink);
  for (;;) {
    const Hit hit = nextHit(call, wait);
    if (hit.who >= 0) {
      if (hit.raw) takeRawHit(call, wait, hit);
      else takeShownHit(call, wait, hit);
      take(call, hit.end);
      if (static_cast<size_t>(hit.who) < wait.targets) {
        which = static_cast<size_t>(hit.who);
        return exitSuccess;
      }
      if (const int answered = answer(call, wait, call.triggers[static_cast<size_t>(hit.who) - wait.targets]); answered != exitSuccess) {
        return answered;
      }
      continue;
    }
    passOver(call, wait);
    if (sink != nullptr && sink->size() > call.listLimit) {
      say("The new-file list passed " + std::to_string(call.listLimit / 1024) +
          " KB (LISTLIMIT= in PELKO.CFG) before \"" + shownText(targets[0]) + "\" came; the board may never end it.");
      return exitOverLimit;
    }
    const long long left = deadline - monotonicMilliseconds();
    const ReadResult read =
        left > 0 ? linkRead(call.link, call.pending, static_cast<int>(std::min(left, 250LL))) : ReadResult::timeout;
    if (stopRequested) {
      say("Stopped.");
      return exitNoConnection;
    }
    if (read == ReadResult::closed) {
      say("The board hung up.");
      return exitNoConnection;
    }
    if (read == ReadResult::timeout && left <= 0) {
      take(call, call.pending.size());
      say("Timed out after " + std::to_string(seconds) + " seconds waiting for " +
          (awaited.empty() ? "\"" + shownText(targets[0]) + "\"" : awaited) + ".");
      sayWhereItStood(call, wait);
      return exitScriptTimeout;
    }
  }
}
