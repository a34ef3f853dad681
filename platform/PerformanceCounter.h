// The high-resolution performance counter. On Linux a monotonic clock that keeps counting through
// a suspend (CLOCK_BOOTTIME), in nanoseconds, so its frequency is 10^9 ticks per second: a
// stopwatch must show the real elapsed time after the lid was closed. On Windows the system's own
// QueryPerformanceCounter and QueryPerformanceFrequency.
//
// Tests replace the clock with one of their own, so timing is tested at exact counter values.
#pragma once

#include <cstdint>
#include <functional>

// The counter's current value.
int64_t QueryPerformanceCounter();
// Ticks per second.
int64_t QueryPerformanceFrequency();

// Replaces the counter with Counter and its frequency with Frequency until the override is
// cleared (pass an empty function). For tests only.
void SetPerformanceCounterOverride(std::function<int64_t()> Counter, int64_t Frequency);
