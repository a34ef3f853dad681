#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "timing/ElapsedTime.h"

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr double kNanosecond = 1e-9;
constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kNanosecondsPerHour = 3600 * kNanosecondsPerSecond;
constexpr int64_t kNanosecondsPerDay = 24 * kNanosecondsPerHour;

// ---------------------------------------------------------------------------------------------
// From counter values to the read-out

// Each row is a pair of counter values as the stopwatch would read them, the days between them
// and the text they show. The days are compared with a relative tolerance, since the elapsed
// time goes through a multiplication and a division in double.
TEST(ElapsedTime, CounterValuesToDaysAndReadOut) {
  struct Case {
    const char* Name;
    int64_t Start;
    int64_t Now;
    double Period;
    char Separator;
    double Days;
    std::string ReadOut;
  };
  const std::vector<Case> Cases = {
      {"nothing elapsed", 5, 5, kNanosecond, ':', 0.0, "00:00:00.000"},
      {"1.2346 s is rounded, not cut", 0, 1234600000, kNanosecond, ':', 1.2346 / 86400,
       "00:00:01.235"},
      {"the separator goes between h, n and s only", 0, 1234600000, kNanosecond, '.',
       1.2346 / 86400, "00.00.01.235"},
      {"every field in its place", 1000 * kNanosecondsPerSecond,
       1000 * kNanosecondsPerSecond + kNanosecondsPerHour + 123004000000, kNanosecond, ':',
       3723.004 / 86400, "01:02:03.004"},
      {"25 hours show the hour past the day", 0, 25 * kNanosecondsPerHour, kNanosecond, ':',
       25.0 / 24.0, "01:00:00.000"},
      {"half a millisecond before a day rounds up to midnight", 0, kNanosecondsPerDay - 500000,
       kNanosecond, ':', 86399.9995 / 86400, "00:00:00.000"},
      {"the last millisecond of a day", 0, kNanosecondsPerDay - 600000, kNanosecond, ':',
       86399.9994 / 86400, "23:59:59.999"},
      {"400 days and a second", 0, 400 * kNanosecondsPerDay + kNanosecondsPerSecond, kNanosecond,
       ':', 400.0 + 1.0 / 86400, "00:00:01.000"},
      {"a millisecond counter", 0, 1500, 1e-3, ':', 1.5 / 86400, "00:00:01.500"},
      {"a counter that wraps between the two reads", kMax - 499999999, kMin + 500000000,
       kNanosecond, ':', 1.0 / 86400, "00:00:01.000"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    const double days = ElapsedDaysBetween(c.Start, c.Now, c.Period);
    EXPECT_NEAR(days, c.Days, 1e-12 * std::max(1.0, c.Days));
    EXPECT_EQ(FormatReadOut(days, c.Separator), c.ReadOut);
  }
}

// Counter values at the ends of the 64-bit range. Their difference overflows int64 unless it is
// taken with wrap-around, which the sanitizer build would report; the results are still exact.
TEST(ElapsedTime, CounterValuesAtTheEndsOfTheRange) {
  struct Case {
    const char* Name;
    int64_t Start;
    int64_t Now;
    double Days;
    std::string ReadOut;
  };
  // INT64_MAX nanoseconds are 106751 days and 85636.854775807 s; 2^63 of them backwards are 763.145
  // s short of a whole number of days, shown as that much past midnight.
  const std::vector<Case> Cases = {
      {"the whole positive range", 0, kMax, 9223372036.854775807 / 86400, "23:47:16.855"},
      {"one tick backwards across the wrap", kMin, kMax, -1e-9 / 86400, "00:00:00.000"},
      {"one tick forwards across the wrap", kMax, kMin, 1e-9 / 86400, "00:00:00.000"},
      {"half the range backwards", kMin, 0, -9223372036.854775808 / 86400, "00:12:43.145"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    const double days = ElapsedDaysBetween(c.Start, c.Now, kNanosecond);
    EXPECT_NEAR(days, c.Days, 1e-12 * std::max(1.0, std::abs(c.Days)));
    EXPECT_EQ(FormatReadOut(days, ':'), c.ReadOut);
  }
}

// ---------------------------------------------------------------------------------------------
// Rounding to the millisecond

// Day fractions that come to exactly half a millisecond more than a whole one: the read-out
// rounds them to the even neighbour. std::round would take every one of them up, and cutting
// or adding a half and cutting would take 1.5 and 2.5 to the same side.
TEST(ElapsedTime, HalfMillisecondsRoundToEven) {
  struct Case {
    double Milliseconds;  // the exact product of the day fraction and 86400000
    std::string ReadOut;
  };
  const std::vector<Case> Cases = {
      {0.5, "00:00:00.000"},        {1.5, "00:00:00.002"},        {2.5, "00:00:00.002"},
      {3.5, "00:00:00.004"},        {43200000.5, "12:00:00.000"}, {43200001.5, "12:00:00.002"},
      {86399998.5, "23:59:59.998"}, {86399999.5, "00:00:00.000"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(testing::Message() << c.Milliseconds << " ms");
    const double days = c.Milliseconds / 86400000.0;
    // The case is only a tie when the product comes back exact in double; these all do on
    // IEEE 754 binary64, and this guards the premise rather than the code.
    ASSERT_EQ(days * 86400000.0, c.Milliseconds);
    EXPECT_EQ(FormatReadOut(days, ':'), c.ReadOut);
  }
}

// ---------------------------------------------------------------------------------------------
// Values the stopwatch never means to show

// A clock that goes backwards, or a period that is not a number, must still give a valid
// read-out: negative times count back from midnight, non-numbers show zero, and days too
// large for any integer type lose their fraction rather than overflowing a conversion.
TEST(ElapsedTime, UnusableDaysStillGiveAValidReadOut) {
  struct Case {
    const char* Name;
    double Days;
    std::string ReadOut;
  };
  const std::vector<Case> Cases = {
      {"NaN", std::numeric_limits<double>::quiet_NaN(), "00:00:00.000"},
      {"+infinity", std::numeric_limits<double>::infinity(), "00:00:00.000"},
      {"-infinity", -std::numeric_limits<double>::infinity(), "00:00:00.000"},
      {"the largest double", std::numeric_limits<double>::max(), "00:00:00.000"},
      {"negative zero", -0.0, "00:00:00.000"},
      {"minus a whole day", -1.0, "00:00:00.000"},
      {"1.2346 s backwards", -1.2346 / 86400, "23:59:58.765"},
      {"a day and 1.2346 s backwards", -1.0 - 1.2346 / 86400, "23:59:58.765"},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FormatReadOut(c.Days, ':'), c.ReadOut);
  }
  EXPECT_EQ(FormatReadOut(ElapsedDaysBetween(0, kNanosecondsPerSecond,
                                             std::numeric_limits<double>::quiet_NaN()),
                          ':'),
            "00:00:00.000");
}

}  // namespace
