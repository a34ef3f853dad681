// Points and rectangles in pixels, in the program's own terms rather than a toolkit's.
#pragma once

#include <cstdint>

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

// Left and Top are inside, Right and Bottom just outside: {0, 0, 2, 3} is 2 x 3 pixels.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
};
