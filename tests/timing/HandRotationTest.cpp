#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/Dane.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "tests/TestSupport.h"
#include "tests/timing/HandPictures.h"
#include "timing/HandAngle.h"
#include "timing/HandRotation.h"
#include "timing/HandTurn.h"

namespace {

// R, G, B and, for RGBA, alpha of pixel (x, y).
std::vector<int> PixelOf(const TPNGObject& picture, int x, int y) {
  const uint8_t* colour = picture.Scanline(y) + 3 * x;
  std::vector<int> pixel(colour, colour + 3);
  if (picture.ColorType() == COLOR_RGBALPHA) pixel.push_back(picture.AlphaScanline(y)[x]);
  return pixel;
}

// Same size, kind and samples, compared row by row.
bool SamePixels(const TPNGObject& a, const TPNGObject& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.ColorType() != b.ColorType())
    return false;
  const bool alpha = a.ColorType() == COLOR_RGBALPHA;
  for (int y = 0; y < a.Height(); ++y) {
    if (!std::equal(a.Scanline(y), a.Scanline(y) + 3 * a.Width(), b.Scanline(y))) return false;
    if (alpha &&
        !std::equal(a.AlphaScanline(y), a.AlphaScanline(y) + a.Width(), b.AlphaScanline(y)))
      return false;
  }
  return true;
}

void ExpectSamePicture(const TPNGObject& actual, const TPNGObject& expected) {
  EXPECT_EQ(actual.Width(), expected.Width());
  EXPECT_EQ(actual.Height(), expected.Height());
  EXPECT_EQ(actual.ColorType(), expected.ColorType());
  EXPECT_TRUE(SamePixels(actual, expected));
}

// The elapsed time, in days, of Sec seconds and MSec milliseconds.
double Days(int sec, int msec) {
  return (sec * 1000.0 + msec) / 86400000.0;
}

// The rotation written out plainly, pixel by pixel with the rows taken by index: what the
// routine under test must match on every pixel.
TPNGObject ReferenceTurn(const TPNGObject& source, double angle) {
  const double a = NormalizeAngle(angle);
  const auto rad =
      static_cast<double>(-(static_cast<long double>(a) * 6.28318530717958647703L) / 360.0L);
  const auto s = static_cast<float>(std::sin(rad));
  const auto c = static_cast<float>(std::cos(rad));
  const int64_t W = source.Width(), H = source.Height();
  if (!(std::fabs(rad) * static_cast<double>(std::max(W, H)) > 1.0)) return source;
  const auto R = [](double v) { return static_cast<int64_t>(std::nearbyint(v)); };
  const int64_t DW = std::abs(R(H * double{s})) + std::abs(R(W * double{c}));
  const int64_t DH = std::abs(R(W * double{s})) + std::abs(R(H * double{c}));
  TPNGObject dest;
  dest.CreateBlank(source.ColorType(), 8, static_cast<int>(DW), static_cast<int>(DH));
  const bool alpha = source.ColorType() == COLOR_RGBALPHA;
  const uint8_t* corner = source.Scanline(static_cast<int>(H - 1));
  for (int64_t y = 0; y < DH; ++y) {
    for (int64_t x = 0; x < DW; ++x) {
      const int64_t dx2 = 2 * x + 1 - DW;
      const int64_t dy2 = 2 * y + 1 - DH;
      const int64_t u =
          R(static_cast<double>(dx2) * double{c} - static_cast<double>(dy2) * double{s});
      const int64_t v =
          R(static_cast<double>(dx2) * double{s} + static_cast<double>(dy2) * double{c});
      const int64_t sx = (u + W - 1) / 2;
      const int64_t sy = (v + H - 1) / 2;
      uint8_t* to = dest.Scanline(static_cast<int>(y)) + 3 * x;
      if (u < -W || u > W || v < -H || v > H) {  // the same as sx or sy outside the picture
        to[0] = corner[0], to[1] = corner[1], to[2] = corner[2];
        if (alpha) dest.AlphaScanline(static_cast<int>(y))[x] = 0;
        continue;
      }
      EXPECT_TRUE(sx >= 0 && sx < W && sy >= 0 && sy < H);
      const uint8_t* from = source.Scanline(static_cast<int>(sy)) + 3 * sx;
      to[0] = from[0], to[1] = from[1], to[2] = from[2];
      if (alpha)
        dest.AlphaScanline(static_cast<int>(y))[x] = source.AlphaScanline(static_cast<int>(sy))[sx];
    }
  }
  return dest;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The turned hand

namespace {

struct SizeCase {
  int Sec, MSec;
  int Size;  // width and height of the turned 180 x 180 hand
};

class HandSizeTest : public testing::TestWithParam<SizeCase> {};

}  // namespace

TEST_P(HandSizeTest, TheTurnedPictureJustHoldsTheTurnedHand) {
  const SizeCase& c = GetParam();
  const TPNGObject hand = UniquePicture(COLOR_RGBALPHA, 180, 180);
  const TPNGObject turned = Turned(hand, HandAngle(Days(c.Sec, c.MSec)));
  EXPECT_EQ(turned.Width(), c.Size);
  EXPECT_EQ(turned.Height(), c.Size);
  EXPECT_EQ(turned.ColorType(), COLOR_RGBALPHA);
}

INSTANTIATE_TEST_SUITE_P(HandRotation, HandSizeTest,
                         testing::Values(SizeCase{0, 0, 180}, SizeCase{0, 54, 181},
                                         SizeCase{2, 500, 221}, SizeCase{5, 0, 246},
                                         SizeCase{7, 500, 254}, SizeCase{15, 0, 180},
                                         SizeCase{30, 0, 180}, SizeCase{45, 0, 180}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return "Sec" + std::to_string(info.param.Sec) + "MSec" +
                                  std::to_string(info.param.MSec);
                         });

// The quarter turns move every pixel exactly: (x, y) takes the source pixel named here.
TEST(HandRotationTest, QuarterTurnsMapEveryPixelExactly) {
  struct Case {
    double Angle;
    int (*SourceX)(int x, int y);
    int (*SourceY)(int x, int y);
  };
  const Case cases[] = {
      {90, [](int, int y) { return y; }, [](int x, int) { return 179 - x; }},
      {180, [](int x, int) { return 179 - x; }, [](int, int y) { return 179 - y; }},
      {270, [](int, int y) { return 179 - y; }, [](int x, int) { return x; }},
  };
  const TPNGObject hand = UniquePicture(COLOR_RGBALPHA, 180, 180);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Angle);
    const TPNGObject turned = Turned(hand, c.Angle);
    ASSERT_EQ(turned.Width(), 180);
    ASSERT_EQ(turned.Height(), 180);
    int wrong = 0;
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 180; ++x)
        if (PixelOf(turned, x, y) != PixelOf(hand, c.SourceX(x, y), c.SourceY(x, y))) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

// Up to about a pixel of movement at the corners nothing is turned: the result is a copy.
TEST(HandRotationTest, TinyTurnsLeaveThePictureAsItIs) {
  const TPNGObject hand = UniquePicture(COLOR_RGBALPHA, 180, 180);
  for (const double angle : {0.0, double{HandAngle(Days(0, 53))}, double{HandAngle(Days(60, 0))},
                             360.0, -720.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(angle);
    TPNGObject dest = UniquePicture(COLOR_RGB, 3, 2);
    RotatePngImage(hand, dest, angle);
    ExpectSamePicture(dest, hand);
  }
  // 0.324 degrees moves the corners just over a pixel, so it turns; see HandSizeTest.
}

// Just short of a whole turn is turned by the full amount: the test looks at the angle
// itself, not at how far the corners go, so a very wide picture grows a row.
TEST(HandRotationTest, JustShortOfAWholeTurnIsTurned) {
  const double angle = HandAngle(Days(59, 999));
  const TPNGObject hand = UniquePicture(COLOR_RGBALPHA, 180, 180);
  ExpectSamePicture(Turned(hand, angle), hand);  // on the hand the turn moves no pixel

  const TPNGObject wide = UniquePicture(COLOR_RGB, 12000, 2);
  const TPNGObject turned = Turned(wide, angle);
  EXPECT_EQ(turned.Width(), 12000);
  EXPECT_EQ(turned.Height(), 3);
  ExpectSamePicture(turned, ReferenceTurn(wide, angle));
}

// An RGB picture turns as RGB: outside pixels take the colour of the bottom-left pixel (not
// the top-left one) and there is no alpha to write.
TEST(HandRotationTest, AnRGBPictureFillsOutsideWithItsBottomLeftColour) {
  TPNGObject source = UniquePicture(COLOR_RGB, 40, 30);
  const uint8_t bottomLeft[3] = {201, 202, 203};
  std::copy(bottomLeft, bottomLeft + 3, source.Scanline(29));
  const TPNGObject turned = Turned(source, 45);
  EXPECT_EQ(turned.ColorType(), COLOR_RGB);
  EXPECT_EQ(turned.AlphaScanline(0), nullptr);
  EXPECT_EQ(PixelOf(turned, 0, 0), (std::vector<int>{201, 202, 203}));
  EXPECT_EQ(PixelOf(turned, turned.Width() - 1, turned.Height() - 1),
            (std::vector<int>{201, 202, 203}));
  ExpectSamePicture(turned, ReferenceTurn(source, 45));
}

TEST(HandRotationTest, OutsidePixelsOfAnRGBAPictureAreTransparent) {
  const TPNGObject hand = UniquePicture(COLOR_RGBALPHA, 180, 180);
  const TPNGObject turned = Turned(hand, 45);
  // The corner of the turned picture lies outside the hand: the colour of the hand's pixel
  // (0, 179), alpha 0.
  EXPECT_EQ(PixelOf(turned, 0, 0), (std::vector<int>{0, 179, 26, 0}));
}

TEST(HandRotationTest, SourceAndDestMayBeTheSameObject) {
  const TPNGObject hand = UniquePicture(COLOR_RGBALPHA, 180, 180);
  for (const double angle : {0.0, 0.3, 45.0, 90.0, 200.5}) {
    SCOPED_TRACE(angle);
    TPNGObject picture = hand;
    RotatePngImage(picture, picture, angle);
    ExpectSamePicture(picture, Turned(hand, angle));
  }
}

TEST(HandRotationTest, AnEmptySourceGivesAnEmptyCopy) {
  for (const unsigned type : {COLOR_RGB, COLOR_RGBALPHA}) {
    TPNGObject empty;
    empty.CreateBlank(type, 8, 0, 0);
    TPNGObject dest = UniquePicture(COLOR_RGB, 3, 2);
    RotatePngImage(empty, dest, 123);
    EXPECT_TRUE(dest.Empty());
    EXPECT_EQ(dest.ColorType(), type);
  }
}

// A turned picture over the size limits is refused, and Dest keeps what it held.
TEST(HandRotationTest, AFailedTurnLeavesDestAsItWas) {
  const TPNGObject strip = UniquePicture(COLOR_RGB, 16384, 1);  // 45 degrees: 11586 x 11586
  TPNGObject dest = UniquePicture(COLOR_RGBALPHA, 3, 2);
  const std::string message = MessageOf<EPNGError>([&] { RotatePngImage(strip, dest, 45); });
  EXPECT_EQ(message.rfind("PNG image too large: 11586 x 11586 pixels", 0), 0u) << message;
  ExpectSamePicture(dest, UniquePicture(COLOR_RGBALPHA, 3, 2));

  TPNGObject same = strip;
  EXPECT_THROW(RotatePngImage(same, same, 45), EPNGError);
  ExpectSamePicture(same, strip);
}

namespace {

class TurnReferenceTest : public testing::TestWithParam<PictureCase> {};

}  // namespace

// Every pixel at every half degree of the turn matches the plain reference, both from the
// plain loop and from the fill that looks only at the picture's content.
TEST_P(TurnReferenceTest, MatchesThePlainReferenceAtEveryHalfDegree) {
  const TPNGObject source = GetParam().Make();
  for (int step = 0; step <= 720; ++step) {
    const double angle = step * 0.5;
    const TPNGObject expected = ReferenceTurn(source, angle);
    ASSERT_TRUE(SamePixels(Turned(source, angle), expected)) << angle << " degrees";
    const double rad = -(angle * 3.14159265358979323846) / 180.0;
    TPNGObject plain;
    plain.CreateBlank(source.ColorType(), 8, expected.Width(), expected.Height());
    TurnPixels(source, plain, static_cast<float>(std::sin(rad)), static_cast<float>(std::cos(rad)));
    TPNGObject content = plain;
    TurnContentPixels(source, content, static_cast<float>(std::sin(rad)),
                      static_cast<float>(std::cos(rad)));
    ASSERT_TRUE(SamePixels(content, plain)) << angle << " degrees";
  }
}

INSTANTIATE_TEST_SUITE_P(HandRotation, TurnReferenceTest, testing::ValuesIn(TurnedPictureCases()),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                           return std::string(info.param.Name);
                         });
