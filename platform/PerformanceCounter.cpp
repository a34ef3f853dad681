#include "platform/PerformanceCounter.h"

#include <utility>

// The counter is the one system call here, so one small block per system rather than a file each.
#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

// The test clock, when one is set. The override is only set by tests, before the code under
// test reads the counter and from the same thread, so it needs no lock; the stopwatch reads the
// counter on every tick and should not pay for one.
struct TCounterOverride {
  std::function<int64_t()> Counter;
  int64_t Frequency = kNanosecondsPerSecond;
};

TCounterOverride& Override() {
  static TCounterOverride instance;
  return instance;
}

#ifdef _WIN32
// Fixed at boot, so read once.
int64_t SystemFrequency() {
  static const int64_t frequency = [] {
    LARGE_INTEGER value{};
    ::QueryPerformanceFrequency(&value);
    return static_cast<int64_t>(value.QuadPart);
  }();
  return frequency;
}
#else
int64_t ToNanoseconds(const timespec& Time) {
  return static_cast<int64_t>(Time.tv_sec) * kNanosecondsPerSecond + Time.tv_nsec;
}

int64_t SystemFrequency() {
  return kNanosecondsPerSecond;
}
#endif

}  // namespace

int64_t QueryPerformanceCounter() {
  const TCounterOverride& test = Override();
  if (test.Counter) return test.Counter();

#ifdef _WIN32
  // The system's high-resolution counter (never fails from Windows XP on).
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  return static_cast<int64_t>(now.QuadPart);
#else
  // CLOCK_BOOTTIME goes on counting while the machine sleeps, so the read-out after a resume
  // shows the time that really passed. Kernels without it still have CLOCK_MONOTONIC, which
  // is as steady but stands still during a suspend.
  timespec now{};
  if (clock_gettime(CLOCK_BOOTTIME, &now) == 0) return ToNanoseconds(now);
  if (clock_gettime(CLOCK_MONOTONIC, &now) == 0) return ToNanoseconds(now);
  return 0;
#endif
}

int64_t QueryPerformanceFrequency() {
  const TCounterOverride& test = Override();
  return test.Counter ? test.Frequency : SystemFrequency();
}

void SetPerformanceCounterOverride(std::function<int64_t()> Counter, int64_t Frequency) {
  TCounterOverride& test = Override();
  if (Counter) {
    test.Counter = std::move(Counter);
    test.Frequency = Frequency;
  } else {
    test.Counter = nullptr;
    test.Frequency = kNanosecondsPerSecond;
  }
}
