// Pictures the hand's tests turn, shared by the rotation's own tests and the window's.
#pragma once

#include <cstdint>

#include "platform/PNGImage.h"
#include "timing/HandRotation.h"

// A picture whose every pixel differs from every other: R is the column, G the row (both
// below 256 here), B and alpha mix the two.
inline TPNGObject UniquePicture(unsigned type, int width, int height) {
  TPNGObject picture;
  picture.CreateBlank(type, 8, width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* colour = picture.Scanline(y);
    uint8_t* alpha = picture.AlphaScanline(y);
    for (int x = 0; x < width; ++x) {
      colour[3 * x] = static_cast<uint8_t>(x);
      colour[3 * x + 1] = static_cast<uint8_t>(y);
      colour[3 * x + 2] = static_cast<uint8_t>(x * 7 + y * 3 + 1);
      if (alpha != nullptr) alpha[x] = static_cast<uint8_t>(255 - ((x + 2 * y) & 127));
    }
  }
  return picture;
}

// Source turned by Angle degrees, as the window turns its hand.
inline TPNGObject Turned(const TPNGObject& source, double angle) {
  TPNGObject dest;
  RotatePngImage(source, dest, angle);
  return dest;
}
