// The time of day and the wake-up for the next second come from one reading of one clock.
#include "platform/terminal/clock.h"

#include <gtest/gtest.h>

namespace {
TEST(Clock, WakingForTheNextSecondShowsThatSecond) {
  useFakeClock(11 * 3600 + 59 * 60 + 59);  // 11:59:59.000
  advanceFakeClockMilliseconds(998);
  EXPECT_EQ(millisecondsToNextSecond(), 2);
  EXPECT_EQ(timeOfDay().seconds, 59);
  advanceFakeClockMilliseconds(millisecondsToNextSecond());  // the wake-up lands on the boundary
  const TimeOfDay now = timeOfDay();
  EXPECT_EQ(now.hours, 12);
  EXPECT_EQ(now.minutes, 0);
  EXPECT_EQ(now.seconds, 0);
  EXPECT_EQ(millisecondsToNextSecond(), 1000);  // and the next wait is a whole second
}
}  // namespace
