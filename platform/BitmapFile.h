// Windows bitmap files (.bmp) read into 32-bit pixels, with no toolkit beneath: the Win32 back
// end's picture control shows the skin's background from one. Every uncompressed kind is read:
// 1, 4 and 8 bits per pixel with a palette, 16 and 32 bits with or without bit fields, 24 bits;
// the core, info, V4 and V5 headers; rows bottom-up or top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TBitmapPixels {
  int32_t Width = 0;
  int32_t Height = 0;
  // Width x Height pixels, the top row first, each 0xAARRGGBB; premultiplied by its alpha where
  // the file has an alpha channel (Alpha), otherwise alpha 0xFF throughout.
  std::vector<uint32_t> Pixels;
  bool Alpha = false;
};

// Reads the bitmap file of Size bytes at Data. Throws EInvalidGraphic, saying what is wrong,
// when they are not a whole bitmap file of a kind read here (compressed ones are not).
TBitmapPixels DecodeBitmapFile(const uint8_t* Data, size_t Size);
