#include "timing/ElapsedTime.h"

#include <cmath>

namespace {

constexpr int64_t kMillisecondsPerHour = 3600000;
constexpr int64_t kMillisecondsPerMinute = 60000;
constexpr int64_t kMillisecondsPerSecond = 1000;

// What a non-number shows: zero, rather than whatever converting it to an integer would make.
constexpr const char* kZeroReadOut = "00:00:00.000";

void PutTwoDigits(char* Out, int64_t Value) {
  Out[0] = static_cast<char>('0' + Value / 10);
  Out[1] = static_cast<char>('0' + Value % 10);
}

}  // namespace

double ElapsedDaysBetween(int64_t Start, int64_t Now, double Period) {
  // The counter may wrap, and Now - Start in signed integers would then overflow. Subtracting
  // in unsigned arithmetic wraps by definition and, cast back, gives the true tick count.
  const int64_t ticks =
      static_cast<int64_t>(static_cast<uint64_t>(Now) - static_cast<uint64_t>(Start));
  const double seconds = static_cast<double>(ticks) * Period;
  return seconds / kSecondsPerDay;
}

std::string FormatReadOut(double ElapsedDays, char TimeSeparator) {
  if (!std::isfinite(ElapsedDays)) return kZeroReadOut;

  // Only the time of day is shown; whole days are cut off toward zero. nearbyint rounds in the
  // current rounding mode, which is to nearest with ties to even; std::round would send every
  // half millisecond up and disagree with the rounding the read-out is defined by.
  const double fraction = ElapsedDays - std::trunc(ElapsedDays);
  int64_t ms =
      static_cast<int64_t>(std::nearbyint(fraction * static_cast<double>(kMillisecondsPerDay)));
  // The fraction lies in (-1, 1), so ms lies within one day either way. A fraction that rounds
  // up to a whole day shows as midnight, and a negative one (a clock going backwards) counts
  // back from midnight instead of printing minus signs.
  ms %= kMillisecondsPerDay;
  if (ms < 0) ms += kMillisecondsPerDay;

  std::string text(12, '\0');
  char* out = text.data();
  PutTwoDigits(out, ms / kMillisecondsPerHour);
  out[2] = TimeSeparator;
  PutTwoDigits(out + 3, ms / kMillisecondsPerMinute % 60);
  out[5] = TimeSeparator;
  PutTwoDigits(out + 6, ms / kMillisecondsPerSecond % 60);
  out[8] = '.';
  const int64_t millis = ms % kMillisecondsPerSecond;
  out[9] = static_cast<char>('0' + millis / 100);
  out[10] = static_cast<char>('0' + millis / 10 % 10);
  out[11] = static_cast<char>('0' + millis % 10);
  return text;
}
