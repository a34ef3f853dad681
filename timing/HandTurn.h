// Filling a turned picture, pixel by pixel: where each pixel of the turned picture comes from,
// the plain loop that copies them, and a faster fill for pictures that are mostly blank, such
// as the dial's hand. Both fills give the same bytes; RotatePngImage sizes the turned picture.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/PNGImage.h"

// The nearest integer, ties to even (the default rounding mode).
inline int64_t RoundEven(double X) {
  return std::llrint(X);
}

// The step in memory from row 0 to row 1 of a picture's colour or alpha rows, which may be
// negative; with one row there is no step to take.
inline ptrdiff_t ColourStep(const TPNGObject& Picture) {
  return Picture.Height() > 1 ? Picture.Scanline(1) - Picture.Scanline(0) : 0;
}
inline ptrdiff_t AlphaStep(const TPNGObject& Picture) {
  return Picture.Height() > 1 ? Picture.AlphaScanline(1) - Picture.AlphaScanline(0) : 0;
}

// Where the pixels of a picture of TurnedW x TurnedH come from when a picture of W x H is turned
// by the angle whose single-precision sine and cosine are s and c.
//
// For destination pixel (x, y), dx2 and dy2 are twice the offset of its centre from the centre
// of the turned picture, whole numbers, so no fractions arise. The source column is half of
// R(dx2 * c - dy2 * s) + W - 1 and the row half of R(dx2 * s + dy2 * c) + H - 1, each sum made
// in double, R rounding to the nearest integer with ties to even and the halving truncating
// toward zero. A whole number times a float is exact in double, so making the products once
// per column and once per row changes no result.
class TTurnMap {
 public:
  TTurnMap(int W, int H, int TurnedW, int TurnedH, float s, float c)
      : FW(W), FH(H), FTurnedH(TurnedH), FS(s), FC(c), FColumnC(TurnedW), FColumnS(TurnedW) {
    for (int x = 0; x < TurnedW; ++x) {
      const double dx2 = 2.0 * x + 1 - TurnedW;
      FColumnC[x] = dx2 * c;
      FColumnS[x] = dx2 * s;
    }
  }

  // Makes Y the row that SourceX and SourceY answer for.
  void SetRow(int Y) {
    const double dy2 = 2.0 * Y + 1 - FTurnedH;
    FRowS = dy2 * FS;
    FRowC = dy2 * FC;
  }
  int64_t SourceX(int X) const { return (RoundEven(FColumnC[X] - FRowS) + FW - 1) / 2; }
  int64_t SourceY(int X) const { return (RoundEven(FColumnS[X] + FRowC) + FH - 1) / 2; }

 private:
  int64_t FW, FH;
  int FTurnedH;
  float FS, FC;
  std::vector<double> FColumnC, FColumnS;
  double FRowS = 0, FRowC = 0;
};

// How a picture of W x H turns by an angle in degrees, clockwise: the single-precision sine and
// cosine of the turn, the size of the picture just large enough for the turned rectangle, and
// whether the corners would move by about a pixel at most (a NaN angle too), when the picture
// is left as it is (and the size is not worked out).
struct TTurnGeometry {
  float s = 0, c = 1;
  int64_t TurnedW = 0, TurnedH = 0;
  bool Still = true;
};
TTurnGeometry TurnGeometry(int W, int H, double Angle);

// Where the pixels of a picture lie that differ from its blank pixel (the colour of its
// bottom-left pixel and, with alpha, alpha 0), which is what a turn puts where nothing of the
// picture lands: columns [X0, X1) of rows [Y0, Y1), empty when Y0 == Y1.
struct TContentBox {
  int X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
};
TContentBox ContentBox(const TPNGObject& Source);

// The rectangle of a picture of TurnedW x TurnedH, Source (W x H) turned as the sine and cosine
// s and c say, whose pixels may come from Box of Source: a little larger than Box turned, and
// within the turned picture. Box is not empty.
TContentBox TurnedBox(const TContentBox& Box, int W, int H, int TurnedW, int TurnedH, float s,
                      float c);

// Fills every pixel of Turned, already made at the turned size with Source's colour type, with
// the pixel of Source that lands on it when Source is turned by the angle whose single-precision
// sine and cosine are s and c. What falls outside Source takes the colour of its bottom-left
// pixel and, with alpha, alpha 0. Source has at least one pixel.
void TurnPixels(const TPNGObject& Source, TPNGObject& Turned, float s, float c);

// The same bytes as TurnPixels, for the CPU the window takes while timing: only the pixels that
// may land on the box around Source's content are looked up, and the rest take the outside
// pixel in whole rows. The hand is a needle in a mostly clear picture: it turns in about a
// seventh of the plain loop's time.
void TurnContentPixels(const TPNGObject& Source, TPNGObject& Turned, float s, float c);
