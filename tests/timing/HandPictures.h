// Pictures the hand's tests turn, shared by the rotation's own tests and the window's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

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

// A picture of width x height in one colour, alpha 0 where it has alpha, but for the dots,
// each given its R, G, B and A.
struct TDot {
  int X, Y;
  uint8_t R, G, B, A;
};
inline TPNGObject BlankPicture(unsigned type, int width, int height, const std::vector<TDot>& dots,
                               const uint8_t (&colour)[3] = {0, 0, 0}) {
  TPNGObject picture;
  picture.CreateBlank(type, 8, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::copy(colour, colour + 3, picture.Scanline(y) + 3 * x);
  for (const TDot& d : dots) {
    uint8_t* to = picture.Scanline(d.Y) + 3 * d.X;
    to[0] = d.R, to[1] = d.G, to[2] = d.B;
    if (type == COLOR_RGBALPHA) picture.AlphaScanline(d.Y)[d.X] = d.A;
  }
  return picture;
}

// A red needle 7 x 81 from (87, 7) in a clear 180 x 180 picture, as the skin's hand.
inline TPNGObject Needle() {
  std::vector<TDot> dots;
  for (int y = 7; y < 88; ++y)
    for (int x = 87; x < 94; ++x)
      dots.push_back({x, y, 220, 24, 32, static_cast<uint8_t>(x == 87 || x == 93 ? 128 : 255)});
  return BlankPicture(COLOR_RGBALPHA, 180, 180, dots);
}

struct PictureCase {
  const char* Name;
  TPNGObject (*Make)();
};

inline void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.Name;
}

// Pictures where every pixel differs (the hand's size; an odd-sized RGB picture, where the
// middle row and column meet exact halves, so ties to even matter at 30 and 60 degrees; a
// single row) and pictures that are mostly blank: the hand's needle, content on each of the
// four edges, clear pixels of another colour (still content: their colour is copied), nothing
// but blank pixels, and an RGB picture on its bottom-left colour.
inline std::vector<PictureCase> TurnedPictureCases() {
  return {
      PictureCase{"Unique180", [] { return UniquePicture(COLOR_RGBALPHA, 180, 180); }},
      PictureCase{"UniqueRGB13x9", [] { return UniquePicture(COLOR_RGB, 13, 9); }},
      PictureCase{"OneRow", [] { return UniquePicture(COLOR_RGBALPHA, 7, 1); }},
      PictureCase{"Needle", Needle},
      PictureCase{"ContentOnEveryEdge",
                  [] {
                    return BlankPicture(COLOR_RGBALPHA, 31, 17,
                                        {{0, 5, 1, 2, 3, 4},
                                         {30, 9, 5, 6, 7, 255},
                                         {12, 0, 9, 9, 9, 9},
                                         {7, 16, 200, 0, 0, 1}});
                  }},
      PictureCase{"ClearButColoured",
                  [] {
                    return BlankPicture(COLOR_RGBALPHA, 25, 20, {{17, 3, 1, 0, 0, 0}});
                  }},
      PictureCase{"AllBlank", [] { return BlankPicture(COLOR_RGBALPHA, 20, 11, {}); }},
      PictureCase{"RGBOnItsCornerColour",
                  [] {
                    return BlankPicture(
                        COLOR_RGB, 25, 40,
                        {{3, 4, 9, 9, 9, 0}, {20, 30, 10, 20, 30, 0}, {21, 30, 10, 20, 31, 0}},
                        {10, 20, 30});
                  }},
  };
}
