// The toolkit's key reader: the hot-key table, the key queue, the idle action, the timed wait,
// the one-answer read and the direct console read.
#pragma once
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

using HotKeyAction = std::function<void()>;

struct HotKeyTable {
  std::vector<std::pair<int, HotKeyAction>> entries;
};

// Binds a key; a key already bound gets the new action; an empty action removes the entry.
void bindHotKey(int key, HotKeyAction action);
void releaseHotKey(int key);
bool hotKeyBound(int key);
// A binding for as long as it lives: bound when made, released when it goes, on every way out
// of its scope (a return to the main menu included).
struct ScopedHotKey {
  int key;
  ScopedHotKey(int boundKey, HotKeyAction action) : key(boundKey) { bindHotKey(key, std::move(action)); }
  ~ScopedHotKey() { releaseHotKey(key); }
  ScopedHotKey(const ScopedHotKey&) = delete;
  ScopedHotKey& operator=(const ScopedHotKey&) = delete;
};
// Takes the whole table out of force (returning it) and puts it back.
HotKeyTable suspendHotKeys();
void resumeHotKeys(HotKeyTable table);

// Called again and again while the reader waits for a key; none when empty.
void setIdleAction(void (*action)());
// No hot key, no queued key, no idle action (tests and restarts).
void resetKeyboard();

// Keys put here are returned first, oldest first, without the hot-key lookup.
void queueKey(int key);
void clearKeyQueue();
bool keyQueueEmpty();

// The next key: from the queue, else from the keyboard with hot keys acted on and swallowed
// (the cursor's position and shape are saved and put back around the action).
int readKey();
// Drops the keyboard buffer, then waits up to ticks for a key: its character code (0 for a key
// without one), or -1 when the time ran out. Mouse movement does not count. A hot key runs and
// the wait goes on without a time limit.
int waitForKey(int ticks);
// One answer from a set of upper-case letters: Enter takes the default, Esc sets toolkitStatus
// to 1 and returns 0; the letter taken is written at the active window's cursor.
char readOneAnswer(std::string_view answers, char defaultAnswer);
// One key straight from the console: no queue, no hot keys, no idle action, not echoed.
int readConsoleKey();
