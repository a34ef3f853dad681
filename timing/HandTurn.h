// Filling a turned picture, pixel by pixel: where each pixel of the turned picture comes from,
// the plain loop that copies them, and a faster fill for pictures that are mostly blank, such
// as the dial's hand. Both fills give the same bytes; RotatePngImage sizes the turned picture.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/PNGImage.h"

// The nearest integer, ties to even (the default rounding mode).
inline int64_t RoundEven(double X) {
  return std::llrint(X);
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
