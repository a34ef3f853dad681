// The PNG picture: an 8-bit RGB (colour type 2) or RGBA (colour type 6) image over libpng.
//
// Colour samples and alpha samples live apart. Each row of colour samples holds R, G, B per
// pixel and may be longer than 3 x width; rows are addressed by index with row 0 the top, but
// they lie bottom-up in memory, so the step from one row's address to the next is negative.
// Code that walks rows must take the step from Scanline(1) - Scanline(0), never assume it.
// Alpha rows (RGBA only) are one byte per pixel and lie the same way. After the samples of the
// last row in memory come SpareBytes more, so that any sample may be read as part of a 4-byte
// word without leaving the buffer.
//
// Loading converts every other kind of PNG on the way in: palette and grey become RGB, a tRNS
// chunk or an alpha channel gives RGBA, 16-bit samples are scaled to 8 bits, interlaced images
// are de-interlaced. Broken or oversized input is refused with EPNGError before anything large
// is allocated; the picture keeps its previous content whenever a load fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/Streams.h"

// Every failure of a PNG picture: "Invalid PNG image: <why>", "Unsupported PNG image: <what>",
// "PNG image too large: <size>", and the few misuses of the class itself.
class EPNGError : public Exception {
  using Exception::Exception;
};

// The colour types this picture holds (the values are PNG's own).
inline constexpr unsigned COLOR_RGB = 2;
inline constexpr unsigned COLOR_RGBALPHA = 6;

class TPNGObject {
 public:
  // The largest picture loaded or created: each side, and the whole in pixels.
  static constexpr int MaxDimension = 16384;
  static constexpr int64_t MaxPixels = int64_t{64} * 1024 * 1024;
  static constexpr size_t SpareBytes = 4;
  // Whether a picture of Width x Height is over those limits.
  static bool TooLarge(int64_t Width, int64_t Height) {
    return Width > MaxDimension || Height > MaxDimension || Width * Height > MaxPixels;
  }

  // An empty RGB picture, 0 x 0.
  TPNGObject();
  TPNGObject(const TPNGObject& Source);
  TPNGObject(TPNGObject&& Source) noexcept;
  TPNGObject& operator=(const TPNGObject& Source);
  TPNGObject& operator=(TPNGObject&& Source) noexcept;
  ~TPNGObject();

  // Makes this a copy of Source, all of its content. On failure this picture is unchanged.
  void Assign(const TPNGObject& Source);

  // A new picture of the given kind and size, every sample 0. ColorType is COLOR_RGB or
  // COLOR_RGBALPHA and BitDepth 8; anything else, a negative size or one over the limits is
  // refused. A size of 0 x 0 gives an empty picture of that colour type.
  void CreateBlank(unsigned ColorType, unsigned BitDepth, int Width, int Height);
  // The same with 8-bit samples left as the allocator gives them, for code that is about to
  // write every pixel anyway.
  void CreateForWriting(unsigned ColorType, int Width, int Height);

  // Reads one PNG image from Stream's position, up to and including its IEND chunk, where the
  // position is left. Throws EPNGError for anything that is not a readable PNG (on a failure
  // the position is wherever reading stopped) and passes the stream's own exceptions on.
  void LoadFromStream(TStream& Stream);
  // Writes the picture as a PNG image at Stream's position. An empty picture cannot be saved.
  void SaveToStream(TStream& Stream) const;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  unsigned ColorType() const { return FColorType; }
  unsigned BitDepth() const { return 8; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // The colour samples of row Y, 0 <= Y < Height (EPNGError otherwise): 3 bytes a pixel.
  uint8_t* Scanline(int Y);
  const uint8_t* Scanline(int Y) const;
  // The alpha samples of row Y for RGBA, one byte a pixel; nullptr for RGB.
  uint8_t* AlphaScanline(int Y);
  const uint8_t* AlphaScanline(int Y) const;

  // Swaps the whole content of two pictures; never throws.
  void Swap(TPNGObject& Other) noexcept;

 private:
  struct Storage;
  void Create(unsigned ColorType, unsigned BitDepth, int Width, int Height, bool Zeroed);

  int FWidth = 0;
  int FHeight = 0;
  unsigned FColorType = COLOR_RGB;
  std::unique_ptr<Storage> FStorage;  // nullptr while the picture is empty
};
