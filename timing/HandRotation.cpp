#include "timing/HandRotation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "timing/HandAngle.h"

namespace {

// 2 pi at x87 extended precision.
constexpr long double kTwoPi = 6.28318530717958647703L;

// The nearest integer, ties to even (the default rounding mode).
int64_t RoundEven(double X) {
  return std::llrint(X);
}

// The step in memory from row 0 to row 1 of a picture's colour or alpha rows, which may be
// negative; with one row there is no step to take.
ptrdiff_t ColourStep(const TPNGObject& Picture) {
  return Picture.Height() > 1 ? Picture.Scanline(1) - Picture.Scanline(0) : 0;
}
ptrdiff_t AlphaStep(const TPNGObject& Picture) {
  return Picture.Height() > 1 ? Picture.AlphaScanline(1) - Picture.AlphaScanline(0) : 0;
}

// Fills every pixel of Turned with the pixel of Source that lands on it when Source is turned
// by the angle whose single-precision sine and cosine are s and c.
//
// For destination pixel (x, y), dx2 and dy2 are twice the offset of its centre from the centre
// of Turned, whole numbers, so no fractions arise. The source column is half of
// R(dx2 * c - dy2 * s) + W - 1 and the row half of R(dx2 * s + dy2 * c) + H - 1, each sum made
// in double, R rounding to the nearest integer with ties to even and the halving truncating
// toward zero. A whole number times a float is exact in double, so making the dy2 products
// once per row changes no result.
void TurnPixels(const TPNGObject& Source, TPNGObject& Turned, float s, float c) {
  const int64_t W = Source.Width();
  const int64_t H = Source.Height();
  const int DW = Turned.Width();
  const int DH = Turned.Height();
  const bool withAlpha = Source.ColorType() == COLOR_RGBALPHA;
  const uint8_t* const colour0 = Source.Scanline(0);
  const ptrdiff_t colourStep = ColourStep(Source);
  const uint8_t* const alpha0 = withAlpha ? Source.AlphaScanline(0) : nullptr;
  const ptrdiff_t alphaStep = withAlpha ? AlphaStep(Source) : 0;
  // What falls outside Source takes the colour of its bottom-left pixel.
  const uint8_t* const outside = Source.Scanline(static_cast<int>(H - 1));

  // The column products are the same on every row.
  std::vector<double> columnC(DW), columnS(DW);
  for (int x = 0; x < DW; ++x) {
    const double dx2 = 2.0 * x + 1 - DW;
    columnC[x] = dx2 * c;
    columnS[x] = dx2 * s;
  }
  for (int y = 0; y < DH; ++y) {
    const double dy2 = 2.0 * y + 1 - DH;
    const double rowS = dy2 * s;
    const double rowC = dy2 * c;
    uint8_t* const to = Turned.Scanline(y);
    uint8_t* const toAlpha = withAlpha ? Turned.AlphaScanline(y) : nullptr;
    for (int x = 0; x < DW; ++x) {
      const int64_t sx = (RoundEven(columnC[x] - rowS) + W - 1) / 2;
      const int64_t sy = (RoundEven(columnS[x] + rowC) + H - 1) / 2;
      const bool inside = sx >= 0 && sx < W && sy >= 0 && sy < H;
      std::memcpy(to + 3 * x, inside ? colour0 + sy * colourStep + 3 * sx : outside, 3);
      if (withAlpha) toAlpha[x] = inside ? alpha0[sy * alphaStep + sx] : 0;
    }
  }
}

}  // namespace

void RotatePngImage(const TPNGObject& Source, TPNGObject& Dest, double Angle) {
  const double a = NormalizeAngle(Angle);
  const auto rad = static_cast<double>(-(static_cast<long double>(a) * kTwoPi) / 360.0L);
  const auto s = static_cast<float>(std::sin(rad));
  const auto c = static_cast<float>(std::cos(rad));
  const int W = Source.Width();
  const int H = Source.Height();

  // When the corners would move by a pixel at most there is nothing to turn. A NaN angle
  // fails the comparison and lands here too.
  if (!(std::fabs(rad) * std::max(W, H) > 1.0)) {
    if (&Dest != &Source) Dest.Assign(Source);
    return;
  }

  const int64_t DW = std::abs(RoundEven(H * double{s})) + std::abs(RoundEven(W * double{c}));
  const int64_t DH = std::abs(RoundEven(W * double{s})) + std::abs(RoundEven(H * double{c}));
  // The new picture is made whole before Dest is touched; a size over the limits is refused
  // here.
  TPNGObject turned;
  turned.CreateForWriting(Source.ColorType(), static_cast<int>(DW), static_cast<int>(DH));
  TurnPixels(Source, turned, s, c);
  Dest.Swap(turned);
}
