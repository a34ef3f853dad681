// Reading a TBitmap's pixels back in the tests of the canvas and of what is drawn with it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/controls/Graphics.h"

// Pixel X, Y as 0xRRGGBB, read as each format lays it out.
inline uint32_t Rgb(const TBitmap& Bitmap, int X, int Y) {
  const uint8_t* row = Bitmap.ScanLine(Y);
  if (Bitmap.PixelFormat() == pf24bit) {
    const uint8_t* p = row + 3 * X;
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  uint32_t word = 0;
  std::memcpy(&word, row + 4 * X, 4);
  return word & 0xFFFFFF;
}

struct TInk {
  int Left = 0, Top = 0, Right = -1, Bottom = -1;  // inclusive; empty while Right < Left
  bool Empty() const { return Right < Left; }
};

// The smallest box within [Left, Right) x [Top, Bottom) holding every pixel that is not
// Background.
inline TInk InkIn(const TBitmap& Bitmap, uint32_t Background, int Left, int Top, int Right,
                  int Bottom) {
  TInk ink{INT_MAX, INT_MAX, -1, -1};
  for (int y = std::max(Top, 0); y < std::min(Bottom, Bitmap.Height()); ++y)
    for (int x = std::max(Left, 0); x < std::min(Right, Bitmap.Width()); ++x)
      if (Rgb(Bitmap, x, y) != Background) {
        ink.Left = std::min(ink.Left, x), ink.Right = std::max(ink.Right, x);
        ink.Top = std::min(ink.Top, y), ink.Bottom = std::max(ink.Bottom, y);
      }
  return ink;
}

// The smallest box holding every pixel that is not Background.
inline TInk InkOf(const TBitmap& Bitmap, uint32_t Background) {
  return InkIn(Bitmap, Background, 0, 0, Bitmap.Width(), Bitmap.Height());
}
