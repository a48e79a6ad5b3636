// Clock ticks at 1193182 / 65536 (about 18.2) per second and the local time of day.
// Tests switch to a fake clock that only moves when they advance it.
#pragma once

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};

long long clockTicks();
TimeOfDay timeOfDay();
// Milliseconds of the real monotonic clock (never the fake one), for timeouts that a change of
// the wall clock must not stretch or cut.
long long monotonicMilliseconds();

// Milliseconds from now until the time of day reaches its next whole second.
long long millisecondsToNextSecond();
// Whole milliseconds from now until the clock shows the given tick (0 when it already does).
long long millisecondsUntilTick(long long tick);
long long ticksToMilliseconds(long long ticks);

// The fake clock: starts at the given second of the day and moves only by advanceFakeClock.
void useFakeClock(int secondOfDay);
void advanceFakeClockMilliseconds(long long milliseconds);
