// Key reading through hot keys, the key queue and the idle action.
#include "platform/terminal/keyboard.h"

#include <algorithm>
#include <deque>

#include "platform/dos/ascii.h"
#include "platform/terminal/clock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/screen.h"
#include "platform/windows/screen_state.h"
#include "platform/windows/status.h"
#include "platform/windows/window.h"

namespace {
HotKeyTable hotKeyTable;
void (*idleAction)() = nullptr;
}  // namespace

void resetKeyboard() {
  hotKeyTable = HotKeyTable{};
  clearKeyQueue();
  idleAction = nullptr;
}

namespace {
std::deque<int> keyQueue;

auto findHotKey(int key) {
  return std::find_if(hotKeyTable.entries.begin(), hotKeyTable.entries.end(),
                      [key](const auto& entry) { return entry.first == key; });
}

// The next key event from the console, with the idle action run while waiting.
int nextKeyEvent(long long deadlineTick) {
  for (;;) {
    if (idleAction != nullptr) idleAction();
    const int event = waitKeyEvent(deadlineTick, idleAction != nullptr);
    if (event != noKeySecond) return event;
  }
}

// Runs the hot-key action bound to a key, if there is one; true when it did.
bool runHotKey(int key) {
  auto entry = findHotKey(key);
  if (entry == hotKeyTable.entries.end()) return false;
  const HotKeyAction action = entry->second;  // the action may rebind its own key
  const CursorState cursor = screenCursor;
  action();
  screenCursor = cursor;
  return true;
}

int popQueuedKey() {
  const int key = keyQueue.front();
  keyQueue.pop_front();
  return key;
}
}  // namespace

void bindHotKey(int key, HotKeyAction action) {
  auto entry = findHotKey(key);
  if (!action) {
    if (entry != hotKeyTable.entries.end()) hotKeyTable.entries.erase(entry);
  } else if (entry != hotKeyTable.entries.end()) {
    entry->second = std::move(action);
  } else {
    hotKeyTable.entries.emplace_back(key, std::move(action));
  }
}

void releaseHotKey(int key) { bindHotKey(key, nullptr); }

bool hotKeyBound(int key) { return findHotKey(key) != hotKeyTable.entries.end(); }

HotKeyTable suspendHotKeys() { return std::exchange(hotKeyTable, HotKeyTable{}); }

void resumeHotKeys(HotKeyTable table) { hotKeyTable = std::move(table); }

void setIdleAction(void (*action)()) { idleAction = action; }

void queueKey(int key) { keyQueue.push_back(key); }

void clearKeyQueue() { keyQueue.clear(); }

bool keyQueueEmpty() { return keyQueue.empty(); }

int readKey() {
  for (;;) {
    if (!keyQueue.empty()) return popQueuedKey();
    const int key = nextKeyEvent(-1) & 0xFFFF;
    if (!runHotKey(key)) return key;
  }
}

int waitForKey(int ticks) {
  flushKeyboard();
  long long deadline = clockTicks() + ticks;
  for (;;) {
    if (!keyQueue.empty()) return keyCharacter(popQueuedKey());
    const int event = nextKeyEvent(deadline);
    if (event == noKeyTimeout) return -1;
    if (event & keyMouseMotion) continue;  // movement of the mouse is no key press
    if (!runHotKey(event)) return keyCharacter(event);
    deadline = -1;  // after a hot key the wait has no time limit
  }
}

char readOneAnswer(std::string_view answers, char defaultAnswer) {
  for (;;) {
    const int key = readKey();
    if (key == keyEsc) {
      toolkitStatus = statusEscape;
      return 0;
    }
    char answer = 0;
    if (key == keyEnter) {
      answer = defaultAnswer;
    } else {
      const int c = keyCharacter(key);
      const char upper = asciiUpper(static_cast<char>(c));
      if (upper != 0 && answers.find(upper) != std::string_view::npos) answer = upper;
    }
    if (answer == 0) continue;
    windowPutCharacter(answer);
    toolkitStatus = statusOk;
    return answer;
  }
}

int readConsoleKey() {
  for (;;) {
    const int event = waitKeyEvent(-1, false);
    if (event >= 0 && !(event & keyMouseMotion)) return event;
  }
}

