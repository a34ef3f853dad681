// A point in pixels, in the program's own terms rather than a toolkit's.
#pragma once

#include <cstdint>

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};
