// The turned picture filled from the box around the source's content; the plain loop in
// HandRotation.cpp is its reference.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "timing/HandTurn.h"

namespace {

// Count copies of the three bytes of Pixel, one after the other.
std::vector<uint8_t> Repeated(const uint8_t* Pixel, int Count) {
  std::vector<uint8_t> row(3 * static_cast<size_t>(Count));
  for (size_t i = 0; i < row.size(); ++i) row[i] = Pixel[i % 3];
  return row;
}

// The blank pixel: the colour of a picture's bottom-left pixel.
const uint8_t* BlankColour(const TPNGObject& Picture) {
  return Picture.Scanline(Picture.Height() - 1);
}

// A picture's pixels told apart from the blank pixel: the colour of its bottom-left pixel and,
// with alpha, alpha 0.
class TBlank {
 public:
  explicit TBlank(const TPNGObject& Picture)
      : FPicture(Picture),
        FWithAlpha(Picture.ColorType() == COLOR_RGBALPHA),
        FRow(Repeated(BlankColour(Picture), Picture.Width())),
        FZeros(static_cast<size_t>(Picture.Width())) {}

  // Whether pixels [X0, X1) of row Y are all blank.
  bool Run(int Y, int X0, int X1) const {
    if (X0 >= X1) return true;
    if (std::memcmp(FPicture.Scanline(Y) + 3 * X0, FRow.data(), 3 * static_cast<size_t>(X1 - X0)))
      return false;
    if (!FWithAlpha) return true;
    return std::memcmp(FPicture.AlphaScanline(Y) + X0, FZeros.data(),
                       static_cast<size_t>(X1 - X0)) == 0;
  }
  bool Pixel(int Y, int X) const { return Run(Y, X, X + 1); }

 private:
  const TPNGObject& FPicture;
  bool FWithAlpha;
  std::vector<uint8_t> FRow, FZeros;
};

TContentBox BoxOfContent(const TPNGObject& Source, const TBlank& Blank) {
  const int W = Source.Width();
  const int H = Source.Height();
  TContentBox box;
  int y = 0;
  while (y < H && Blank.Run(y, 0, W)) ++y;
  if (y == H) return box;
  box.Y0 = y;
  box.Y1 = H;
  while (Blank.Run(box.Y1 - 1, 0, W)) --box.Y1;
  // Columns: each row widens the box only where the part outside it is not blank.
  box.X0 = W;
  box.X1 = 0;
  for (y = box.Y0; y < box.Y1; ++y) {
    if (!Blank.Run(y, 0, box.X0))
      for (int x = 0; x < box.X0; ++x)
        if (!Blank.Pixel(y, x)) box.X0 = x;
    if (!Blank.Run(y, box.X1, W))
      for (int x = W - 1; x >= box.X1; --x)
        if (!Blank.Pixel(y, x)) box.X1 = x + 1;
  }
  return box;
}

}  // namespace

TContentBox ContentBox(const TPNGObject& Source) {
  return BoxOfContent(Source, TBlank(Source));
}

TContentBox TurnedBox(const TContentBox& Box, int W, int H, int DW, int DH, float s, float c) {
  // In the doubled coordinates of TTurnMap a source column sx comes from u within 2 of
  // 2 * sx - W + 1, so the box's columns come from u in [2 * X0 - W - 1, 2 * X1 - W + 1], and
  // the same for rows and v. Turning that rectangle back (the inverse turn is the transpose)
  // gives dx2 and dy2; two more on each side cover what the single-precision sine and cosine
  // leave of a true turn.
  const double u[2] = {2.0 * Box.X0 - W - 1, 2.0 * Box.X1 - W + 1};
  const double v[2] = {2.0 * Box.Y0 - H - 1, 2.0 * Box.Y1 - H + 1};
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  for (const double cu : u)
    for (const double cv : v) {
      const double dx2 = cu * c + cv * s;
      const double dy2 = cv * c - cu * s;
      x0 = std::min(x0, dx2), x1 = std::max(x1, dx2);
      y0 = std::min(y0, dy2), y1 = std::max(y1, dy2);
    }
  // dx2 = 2 * x + 1 - DW.
  const auto column = [](double dx2, int n) { return (dx2 + n - 1) / 2; };
  TContentBox turned;
  turned.X0 = static_cast<int>(std::clamp(std::floor(column(x0 - 2, DW)), 0.0, double(DW)));
  turned.X1 = static_cast<int>(std::clamp(std::ceil(column(x1 + 2, DW)) + 1, 0.0, double(DW)));
  turned.Y0 = static_cast<int>(std::clamp(std::floor(column(y0 - 2, DH)), 0.0, double(DH)));
  turned.Y1 = static_cast<int>(std::clamp(std::ceil(column(y1 + 2, DH)) + 1, 0.0, double(DH)));
  return turned;
}

void TurnContentPixels(const TPNGObject& Source, TPNGObject& Turned, float s, float c) {
  const int DW = Turned.Width();
  const int DH = Turned.Height();
  const bool withAlpha = Source.ColorType() == COLOR_RGBALPHA;
  const TBlank blank(Source);
  const TContentBox box = BoxOfContent(Source, blank);
  // The blank pixel's colour for a whole row of Turned.
  const std::vector<uint8_t> blankRow = Repeated(BlankColour(Source), DW);

  const TContentBox area = box.Y0 == box.Y1
                               ? TContentBox()
                               : TurnedBox(box, Source.Width(), Source.Height(), DW, DH, s, c);
  TTurnMap map(Source.Width(), Source.Height(), DW, DH, s, c);
  for (int y = 0; y < DH; ++y) {
    uint8_t* const colour = Turned.Scanline(y);
    uint8_t* const alpha = withAlpha ? Turned.AlphaScanline(y) : nullptr;
    std::memcpy(colour, blankRow.data(), blankRow.size());
    if (withAlpha) std::memset(alpha, 0, static_cast<size_t>(DW));
    if (y < area.Y0 || y >= area.Y1) continue;
    map.SetRow(y);
    for (int x = area.X0; x < area.X1; ++x) {
      const int64_t sx = map.SourceX(x);
      const int64_t sy = map.SourceY(x);
      if (sx < box.X0 || sx >= box.X1 || sy < box.Y0 || sy >= box.Y1) continue;
      std::memcpy(colour + 3 * x, Source.Scanline(static_cast<int>(sy)) + 3 * sx, 3);
      if (withAlpha) alpha[x] = Source.AlphaScanline(static_cast<int>(sy))[sx];
    }
  }
}
