// The key reader: hot keys, the key queue, the idle action, the timed wait and the answers.
#include "platform/terminal/keyboard.h"
#include "platform/windows/screen_state.h"

#include <gtest/gtest.h>

#include "platform/terminal/clock.h"
#include "platform/terminal/key_codes.h"
#include "platform/windows/screen.h"
#include "platform/windows/status.h"
#include "platform/windows/window.h"
#include "support/headless.h"
#include "support/screen_text.h"

namespace {
using KeyReader = HeadlessTest;

// One readKey call uses up both scripted keys: the bound one runs its action and is dropped, and
// the next is returned. The action moves and hides the cursor itself, so the checks for row 7,
// column 9 and Block hold only if the reader restores position and shape afterwards.
TEST_F(KeyReader, HotKeyRunsIsSwallowedAndPutsTheCursorBack) {
  int runs = 0;
  setCursorPosition(7, 9);
  setCursorShape(CursorShape::Block);
  bindHotKey(keyF2, [&] {
    ++runs;
    setCursorPosition(0, 0);
    setCursorShape(CursorShape::Hidden);
  });
  headlessKeys({keyF2, 0x1E61});
  EXPECT_EQ(readKey(), 0x1E61);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(screenCursor.row, 7);
  EXPECT_EQ(screenCursor.column, 9);
  EXPECT_EQ(screenCursor.shape, CursorShape::Block);
}

TEST_F(KeyReader, BindingReplacesAndAnEmptyActionRemoves) {
  int first = 0, second = 0;
  bindHotKey(keyF3, [&] { ++first; });
  bindHotKey(keyF3, [&] { ++second; });
  headlessKeys({keyF3, keyEnter});
  EXPECT_EQ(readKey(), keyEnter);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // A null action takes the binding out of the table, so the same key then reaches the caller as
  // an ordinary one.
  bindHotKey(keyF3, nullptr);
  EXPECT_FALSE(hotKeyBound(keyF3));
  headlessKeys({keyF3});
  EXPECT_EQ(readKey(), keyF3);
}

TEST_F(KeyReader, QueuedKeysComeFirstAndBypassTheHotKeys) {
  int runs = 0;
  bindHotKey(keyF1, [&] { ++runs; });
  headlessKeys({keyEnter});
  // These keys are queued after Enter was scripted and still arrive before it. F1 has a binding,
  // yet coming from the queue it is returned instead of run.
  queueKey(keyF1);
  queueKey(keyEsc);
  EXPECT_EQ(readKey(), keyF1);
  EXPECT_EQ(readKey(), keyEsc);
  EXPECT_EQ(readKey(), keyEnter);
  EXPECT_EQ(runs, 0);
}

TEST_F(KeyReader, ActionThatQueuesKeysFeedsThemToTheReader) {
  bindHotKey(keyCtrlM, [] {
    queueKey(0x1E61);
    queueKey(0x3062);
  });
  // The script holds a single key, so both results below have to come from the queue that the
  // action filled while readKey was still looking for something to return.
  headlessKeys({keyCtrlM});
  EXPECT_EQ(readKey(), 0x1E61);
  EXPECT_EQ(readKey(), 0x3062);
}

TEST_F(KeyReader, SuspendedTableBindsNothingUntilItIsPutBack) {
  int runs = 0;
  bindHotKey(keyF2, [&] { ++runs; });
  // The table moves out to the caller, who owns it until it is handed back with std::move. In
  // between, F2 is returned like an unbound key.
  HotKeyTable saved = suspendHotKeys();
  headlessKeys({keyF2});
  EXPECT_EQ(readKey(), keyF2);
  resumeHotKeys(std::move(saved));
  headlessKeys({keyF2, keyEnter});
  EXPECT_EQ(readKey(), keyEnter);
  EXPECT_EQ(runs, 1);
}

TEST_F(KeyReader, IdleActionRunsEverySecondWhileWaiting) {
  // Static, so that the lambda can reach the counter without a capture. It is set to zero
  // separately because a static keeps its value if the test is run again in the same process.
  static int calls;
  calls = 0;
  setIdleAction([] { ++calls; });
  headlessPause(3500);
  headlessKeys({keyEnter});
  EXPECT_EQ(readKey(), keyEnter);
  // A wait of 3.5 seconds holds three whole seconds, so the bounds ask for at least one run beyond
  // those and allow for two.
  EXPECT_GE(calls, 4);
  EXPECT_LE(calls, 5);
}

TEST_F(KeyReader, TimedWaitRunsOutAfterItsTicks) {
  const long long start = clockTicks();
  // -1 means that time ran out. It has to differ from 0, which stands for a key without a
  // character.
  EXPECT_EQ(waitForKey(36), -1);
  EXPECT_EQ(clockTicks() - start, 36);
}

TEST_F(KeyReader, TimedWaitTakesAnyKeyAndDropsWhatWasTypedBefore) {
  headlessKeys({0x1E61});  // typed before the wait: flushed
  headlessPause(500);
  headlessKeys({keyF4 + 0});  // a key without a character counts, as 0
  EXPECT_EQ(waitForKey(36), 0);
  headlessPause(100);
  headlessKeys({0x3920});
  // The result is the low byte of the key code: 0x3920 gives 0x20, the blank.
  EXPECT_EQ(waitForKey(36), ' ');
  headlessPause(2500);  // comes too late
  headlessKeys({0x3920});
  EXPECT_EQ(waitForKey(36), -1);
}

TEST_F(KeyReader, TimedWaitIgnoresMouseMovement) {
  headlessPause(100);
  // The motion flag is combined with an ordinary key code, so the wait has to test the flag and
  // not just the key. This one arrives in time but does not count, and Enter comes long after the
  // 36 ticks.
  headlessKeys({keyUp | keyMouseMotion});
  headlessPause(3000);
  headlessKeys({keyEnter});
  EXPECT_EQ(waitForKey(36), -1);
}

TEST_F(KeyReader, HotKeyInTheTimedWaitRunsAndTheWaitGoesOnWithoutLimit) {
  int runs = 0;
  bindHotKey(keyF2, [&] { ++runs; });
  headlessPause(500);
  headlessKeys({keyF2});
  // A pause far beyond 36 ticks: the key after it can be returned only if the hot key lifted the
  // limit. Its low byte, 0x73, is the expected 's'.
  headlessPause(60000);
  headlessKeys({0x1F73});
  EXPECT_EQ(waitForKey(36), 's');
  EXPECT_EQ(runs, 1);
}

TEST_F(KeyReader, OneAnswerTakesLettersEnterOrEsc) {
  EXPECT_NE(openWindow(9, 26, 13, 55, 0, 0x6F, 0x6F), 0);
  windowGotoXY(1, 26);
  headlessType("xn");
  EXPECT_EQ(readOneAnswer("YN", 'Y'), 'N');
  EXPECT_EQ(charAt(11, 53), 'N');
  EXPECT_EQ(toolkitStatus, statusOk);
  headlessKeys({keyEnter});
  EXPECT_EQ(readOneAnswer("YN", 'Y'), 'Y');
  headlessKeys({keyEsc});
  EXPECT_EQ(readOneAnswer("YN", 'Y'), 0);
  EXPECT_EQ(toolkitStatus, statusEscape);
}

TEST_F(KeyReader, ConsoleReadBypassesQueueAndHotKeys) {
  int runs = 0;
  bindHotKey(keyF1, [&] { ++runs; });
  // This key must still be queued at the end, which shows that the console read neither took it
  // nor looked at the bindings.
  queueKey(keyEnter);
  headlessKeys({keyF1});
  EXPECT_EQ(readConsoleKey(), keyF1);
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(keyQueueEmpty());
}
}  // namespace
