#include <chrono>
#include <cstdint>
#include <thread>
#include <time.h>

#include <gtest/gtest.h>

#include "platform/PerformanceCounter.h"

namespace {

// Every test leaves the real clock in place, even when an assertion stops it early.
class PerformanceCounterTest : public testing::Test {
 protected:
  void TearDown() override { SetPerformanceCounterOverride(nullptr, 0); }
};

#ifndef _WIN32
// On Windows the counter is QueryPerformanceCounter: tests/windows/Win32SystemTest.cpp.
int64_t BootTimeNanoseconds() {
  timespec now{};
  EXPECT_EQ(clock_gettime(CLOCK_BOOTTIME, &now), 0);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
#endif

TEST_F(PerformanceCounterTest, OverrideSuppliesTheValuesAndTheFrequency) {
  int64_t next = -7;
  SetPerformanceCounterOverride([&next] { return next++; }, 1000);
  EXPECT_EQ(QueryPerformanceFrequency(), 1000);
  EXPECT_EQ(QueryPerformanceCounter(), -7);
  EXPECT_EQ(QueryPerformanceCounter(), -6);

  // A second override replaces the first one outright.
  SetPerformanceCounterOverride([] { return int64_t{42}; }, 3);
  EXPECT_EQ(QueryPerformanceFrequency(), 3);
  EXPECT_EQ(QueryPerformanceCounter(), 42);
}

#ifndef _WIN32
// The stopwatch must go on counting while the machine sleeps, so the counter is the boot-time
// clock and not the monotonic one (which differ by the time spent suspended). Without an override
// it is that clock in nanoseconds.
TEST_F(PerformanceCounterTest, ClearingTheOverrideRestoresTheBootTimeClockInNanoseconds) {
  SetPerformanceCounterOverride([] { return int64_t{1}; }, 1);
  SetPerformanceCounterOverride(nullptr, 1);
  EXPECT_EQ(QueryPerformanceFrequency(), 1000000000);

  const int64_t before = BootTimeNanoseconds();
  const int64_t first = QueryPerformanceCounter();
  const int64_t after = BootTimeNanoseconds();
  EXPECT_LE(before, first);
  EXPECT_LE(first, after);

  // 20 ms of sleep is 20 million ticks at least; a clock in microseconds or milliseconds would
  // fall far short, and one that does not advance would show nothing. The upper bound only
  // rules out nonsense, since a loaded machine may oversleep by a lot.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t second = QueryPerformanceCounter();
  EXPECT_GE(second - first, 20000000);
  EXPECT_LT(second - first, int64_t{30} * 1000000000);
}
#endif

}  // namespace
