#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "timing/HandAngle.h"

namespace {

// The elapsed time, in days, of Sec seconds and MSec milliseconds.
double Days(int sec, int msec) {
  return (sec * 1000.0 + msec) / 86400000.0;
}

}  // namespace

TEST(HandAngleTest, SixDegreesASecondWithinTheMinute) {
  EXPECT_EQ(HandAngle(0.0), 0.0f);
  EXPECT_EQ(HandAngle(Days(0, 53)), 0.318f);
  EXPECT_EQ(HandAngle(Days(0, 54)), 0.324f);
  EXPECT_EQ(HandAngle(Days(2, 500)), 15.0f);
  EXPECT_EQ(HandAngle(Days(15, 0)), 90.0f);
  EXPECT_EQ(HandAngle(Days(59, 999)), 359.994f);
  // Only the seconds within the minute count: one minute is 0 again, 1:15 is 90.
  EXPECT_EQ(HandAngle(Days(60, 0)), 0.0f);
  EXPECT_EQ(HandAngle(Days(75, 0)), 90.0f);
  EXPECT_EQ(HandAngle(1.0 + Days(30, 0)), 180.0f);
  // Milliseconds round to the nearest, ties to even: 3/2048 of a day is 126562.5 ms exactly,
  // which gives 2:06.562 of which 6.562 s count.
  EXPECT_EQ(HandAngle(3.0 / 2048), 39.372f);
}

TEST(NormalizeAngleTest, ReducesIntoAWholeTurn) {
  struct Case {
    double X, Expected;
  };
  const Case cases[] = {
      {-90, 270},
      {450, 90},
      {360, 0},
      {0, 0},
      {-0.0, 0},
      {359.994, 359.994},
      {-360, 0},
      {720.5, 0.5},
      {-719.75, 0.25},
      // The reduction is carried at extended precision: in doubles 1e20 / 360 keeps no
      // fraction at all and would give 0.
      {1e20, 281.25},
      {-1e20, 78.75},
      // A tiny negative angle is a whole turn less a hair; it comes back as 0, not 360.
      {-1e-300, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeAngle(c.X), c.Expected) << c.X;
  EXPECT_TRUE(std::isnan(NormalizeAngle(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(NormalizeAngle(std::numeric_limits<double>::infinity())));
}
