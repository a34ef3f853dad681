#include "timing/HandAngle.h"

#include <cmath>

namespace {

constexpr long double kMSecsPerDay = 86400000.0L;
constexpr long double kMSecsPerMinute = 60000.0L;

}  // namespace

float HandAngle(double ElapsedDays) {
  // Whole milliseconds, ties to even; only those within the current minute count.
  const long double msecs = std::nearbyint(static_cast<long double>(ElapsedDays) * kMSecsPerDay);
  const long double inMinute = std::fmod(std::fmod(msecs, kMSecsPerDay), kMSecsPerMinute);
  const long double sec = std::trunc(inMinute / 1000.0L);
  const long double msec = inMinute - sec * 1000.0L;
  return static_cast<float>(sec * 6.0L + msec / (1000.0L / 6.0L));
}

double NormalizeAngle(double X) {
  const long double t = static_cast<long double>(X) / 360.0L;
  const long double f = t - std::trunc(t);
  auto r = static_cast<double>(f * 360.0L);
  if (r < 0) r = static_cast<double>(static_cast<long double>(r) + 360.0L);
  // A tiny negative angle rounds up to a whole turn; that is 0, as promised.
  if (r == 360.0) r = 0.0;
  return r;
}
