// Ticks from CLOCK_MONOTONIC, the time of day from local time, or both from a fake clock.
#include "platform/terminal/clock.h"

#include <ctime>

namespace {
constexpr long long tickNumerator = 1193182;  // PIT input clock
constexpr long long tickDenominator = 65536;  // counts per tick
constexpr long long nanosPerSecond = 1000000000LL;

bool fakeClock = false;
long long fakeNanos = 0;
int fakeStartSecond = 0;

long long monotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * nanosPerSecond + now.tv_nsec;
}

long long nanosToTicks(long long nanos) {
  return static_cast<long long>(static_cast<__int128>(nanos) * tickNumerator /
                                (tickDenominator * nanosPerSecond));
}

// The time of day as a clock that is exact at the turn of a second reads it (time() reads the
// kernel's coarse clock, which turns over a few milliseconds late): the one reading both the
// shown second and the wake-up for the next are made from.
timespec wallClock() {
  if (fakeClock) return timespec{static_cast<time_t>(fakeStartSecond + fakeNanos / nanosPerSecond), static_cast<long>(fakeNanos % nanosPerSecond)};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}
}  // namespace

long long monotonicMilliseconds() { return monotonicNanos() / 1000000; }

long long clockTicks() { return nanosToTicks(fakeClock ? fakeNanos : monotonicNanos()); }

TimeOfDay timeOfDay() {
  const timespec now = wallClock();
  int secondOfDay = static_cast<int>(now.tv_sec % 86400);
  if (!fakeClock) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  }
  return TimeOfDay{secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60};
}

long long millisecondsToNextSecond() { return (nanosPerSecond - wallClock().tv_nsec + 999999) / 1000000; }

long long millisecondsUntilTick(long long tick) {
  const long long now = fakeClock ? fakeNanos : monotonicNanos();
  if (nanosToTicks(now) >= tick) return 0;
  long long target = static_cast<long long>(static_cast<__int128>(tick) * tickDenominator *
                                                nanosPerSecond / tickNumerator);
  while (nanosToTicks(target) < tick) ++target;
  return (target - now + 999999) / 1000000;
}

long long ticksToMilliseconds(long long ticks) {
  return (ticks * tickDenominator * 1000 + tickNumerator - 1) / tickNumerator;
}

void useFakeClock(int secondOfDay) {
  fakeClock = true;
  fakeNanos = 0;
  fakeStartSecond = secondOfDay;
}

void advanceFakeClockMilliseconds(long long milliseconds) { fakeNanos += milliseconds * 1000000; }

