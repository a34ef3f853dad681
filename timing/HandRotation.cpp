#include "timing/HandRotation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "timing/HandAngle.h"
#include "timing/HandTurn.h"

namespace {

// 2 pi at x87 extended precision.
constexpr long double kTwoPi = 6.28318530717958647703L;

}  // namespace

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

  TTurnMap map(static_cast<int>(W), static_cast<int>(H), DW, DH, s, c);
  for (int y = 0; y < DH; ++y) {
    map.SetRow(y);
    uint8_t* const to = Turned.Scanline(y);
    uint8_t* const toAlpha = withAlpha ? Turned.AlphaScanline(y) : nullptr;
    for (int x = 0; x < DW; ++x) {
      const int64_t sx = map.SourceX(x);
      const int64_t sy = map.SourceY(x);
      const bool inside = sx >= 0 && sx < W && sy >= 0 && sy < H;
      std::memcpy(to + 3 * x, inside ? colour0 + sy * colourStep + 3 * sx : outside, 3);
      if (withAlpha) toAlpha[x] = inside ? alpha0[sy * alphaStep + sx] : 0;
    }
  }
}

TTurnGeometry TurnGeometry(int W, int H, double Angle) {
  const double a = NormalizeAngle(Angle);
  const auto rad = static_cast<double>(-(static_cast<long double>(a) * kTwoPi) / 360.0L);
  TTurnGeometry turn;
  turn.s = static_cast<float>(std::sin(rad));
  turn.c = static_cast<float>(std::cos(rad));
  // When the corners would move by a pixel at most there is nothing to turn. A NaN angle
  // fails the comparison and lands here too.
  turn.Still = !(std::fabs(rad) * std::max(W, H) > 1.0);
  if (turn.Still) return turn;
  turn.TurnedW = std::abs(RoundEven(H * double{turn.s})) + std::abs(RoundEven(W * double{turn.c}));
  turn.TurnedH = std::abs(RoundEven(W * double{turn.s})) + std::abs(RoundEven(H * double{turn.c}));
  return turn;
}

void RotatePngImage(const TPNGObject& Source, TPNGObject& Dest, double Angle) {
  const TTurnGeometry turn = TurnGeometry(Source.Width(), Source.Height(), Angle);
  if (turn.Still) {
    if (&Dest != &Source) Dest.Assign(Source);
    return;
  }
  // The new picture is made whole before Dest is touched; a size over the limits is refused
  // here.
  TPNGObject turned;
  turned.CreateForWriting(Source.ColorType(), static_cast<int>(turn.TurnedW),
                          static_cast<int>(turn.TurnedH));
  TurnContentPixels(Source, turned, turn.s, turn.c);
  Dest.Swap(turned);
}
