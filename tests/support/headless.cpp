// Scripted keys on a fake clock for component tests.
#include "support/headless.h"

#include <algorithm>
#include <deque>

#include "platform/terminal/clock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/console_driver.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/screen.h"
#include "platform/windows/screen_state.h"

namespace {
struct ScriptedKey {
  int key;
  long long pauseBefore;  // milliseconds still to pass before the key is typed
};

std::deque<ScriptedKey> script;
long long pendingPause = 0;  // pause for the next key added
std::string output;
int (*keySource)() = nullptr;
int childRuns = 0;
ScreenCells screenAtChild{};

// Lets time pass for the next key of the script: its pause counts from the moment the key
// before it was read, so the keys behind it wait their turn.
void passTime(long long milliseconds) {
  if (!script.empty()) script.front().pauseBefore -= std::min(milliseconds, script.front().pauseBefore);
}

// Lets the fake clock and the script move on together.
void advance(long long milliseconds) {
  advanceFakeClockMilliseconds(milliseconds);
  passTime(milliseconds);
}

int headlessWaitKey(long long deadlineTick, bool wakeEachSecond) {
  if (script.empty() && keySource != nullptr) {
    const int key = keySource();
    if (key >= 0) script.push_back({key, 0});
  }
  if (script.empty() && deadlineTick < 0) throw HeadlessKeysExhausted{};
  constexpr long long never = 1LL << 60;
  const long long toKey = script.empty() ? never : script.front().pauseBefore;
  const long long toDeadline = deadlineTick < 0 ? never : millisecondsUntilTick(deadlineTick);
  const long long toSecond = wakeEachSecond ? millisecondsToNextSecond() : never;
  const long long wait = std::min({toKey, toDeadline, toSecond});
  advance(wait);
  if (toKey == wait) {
    const int key = script.front().key;
    script.pop_front();
    return key;
  }
  return toDeadline == wait ? noKeyTimeout : noKeySecond;
}

void headlessFlushInput() {
  while (!script.empty() && script.front().pauseBefore == 0) script.pop_front();
}

void headlessDelay(long long ticks) { advance(millisecondsUntilTick(clockTicks() + ticks)); }

void headlessRecordOutput(std::string_view text) { output += text; }

// An outside program starts: the screen as it is handed over is kept for the test.
void headlessChildStarted(TextAttribute) {
  ++childRuns;
  screenAtChild = screenCells;
}

void (*frameHook)(const ScreenCells&, const CursorState&) = nullptr;

void headlessPresent(const ScreenCells& cells, const CursorState& cursor) {
  if (frameHook != nullptr) frameHook(cells, cursor);
}

const ConsoleDriver headlessDriver{
    headlessPresent, headlessWaitKey, headlessFlushInput, headlessDelay, [] {},
    headlessRecordOutput, headlessChildStarted, [] {}, headlessRecordOutput, [] { return 0; }, [] { return -1; }, [] {},
    [](int status) { throw ProgramEnded{status}; },
};
}  // namespace

void startHeadlessConsole(int secondOfDay) {
  useConsoleDriver(headlessDriver);
  useFakeClock(secondOfDay);
  script.clear();
  pendingPause = 0;
  output.clear();
  childRuns = 0;
  fillScreen(Cell{});
  screenCursor = CursorState{};
}

void setHeadlessFrameHook(void (*hook)(const ScreenCells& cells, const CursorState& cursor)) { frameHook = hook; }

void headlessKeys(std::initializer_list<int> keys) {
  for (int key : keys) {
    script.push_back({key, pendingPause});
    pendingPause = 0;
  }
}

void headlessType(std::string_view text) {
  for (unsigned char c : text) headlessKeys({keyForCharacter(c)});
}

void headlessPause(long long milliseconds) { pendingPause += milliseconds; }

size_t headlessKeysLeft() { return script.size(); }

void setHeadlessKeySource(int (*source)()) { keySource = source; }

const std::string& headlessOutput() { return output; }

void clearHeadlessOutput() { output.clear(); }

int headlessChildRuns() { return childRuns; }

const ScreenCells& headlessScreenAtChild() { return screenAtChild; }
