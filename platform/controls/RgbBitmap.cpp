/*
 * Reads the pixels of an uncompressed 24-bit BMP in place, without first copying them. Of checks
 * the headers and the extent of the pixel data once, then records where the rows start, their
 * stride and their order. Later reads find their row through Row, which relies on those checks and
 * tests no coordinates itself. DecodeRgbBitmap runs the whole path, from bytes through a temporary
 * view to an independent QImage.
 */
#include "platform/controls/RgbBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

uint32_t Le32(const uint8_t* p) {
  // The top byte is widened first: as an int, 0x80 or more shifted by 24 would reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Blue, green and red, as 0xFFRRGGBB.
inline QRgb FromBgr(const uint8_t* Bgr) {
  return 0xFF000000u | (uint32_t{Bgr[2]} << 16) | (uint32_t{Bgr[1]} << 8) | Bgr[0];
}

}  // namespace

std::optional<TRgbBitmap> TRgbBitmap::Of(const uint8_t* Bytes, size_t Size,
                                         std::shared_ptr<const void> Owner) {
  // The file header (14 bytes) and the start of the information header.
  constexpr int64_t kFileHeader = 14;
  const uint8_t* bytes = Bytes;
  const auto size = static_cast<int64_t>(Size);
  if (size < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const int64_t pixelsAt = Le32(bytes + 10);
  const uint32_t headerSize = Le32(bytes + 14);
  // Both sizes are signed in the file, so 0xFFFFFFFF reads as -1. Holding them in 64 bits keeps
  // std::abs defined even for the lowest 32-bit value.
  const int64_t width = static_cast<int32_t>(Le32(bytes + 18));
  const int64_t height = static_cast<int32_t>(Le32(bytes + 22));
  const uint16_t bitsPerPixel = Le16(bytes + 28);
  const uint32_t compression = Le32(bytes + 30);
  if ((headerSize != 40 && headerSize != 108 && headerSize != 124) || bitsPerPixel != 24 ||
      compression != 0 || width <= 0 || height == 0 || std::abs(height) > 32767 || width > 32767 ||
      pixelsAt < kFileHeader + headerSize)
    return std::nullopt;
  // Rows of three bytes a pixel, blue first, each padded to four bytes; bottom-up unless the
  // height is negative.
  const int64_t rows = std::abs(height);
  const int64_t stride = (width * 3 + 3) / 4 * 4;
  // The product can pass 32 bits: 98304 * 32767 is about 3.2 billion.
  if (pixelsAt + stride * rows > size) return std::nullopt;

  TRgbBitmap bitmap;
  bitmap.FOwner = std::move(Owner);
  bitmap.FPixels = bytes + pixelsAt;
  bitmap.FStride = static_cast<size_t>(stride);
  bitmap.FWidth = static_cast<int>(width);
  bitmap.FHeight = static_cast<int>(rows);
  bitmap.FBottomUp = height > 0;
  return bitmap;
}

const uint8_t* TRgbBitmap::Row(int Y) const {
  // In a bottom-up picture of 10 rows, Y = 0 is stored row 9.
  const int stored = FBottomUp ? FHeight - 1 - Y : Y;
  return FPixels + FStride * static_cast<size_t>(stored);
}

QRgb TRgbBitmap::Pixel(int X, int Y) const {
  return FromBgr(Row(Y) + 3 * X);
}

void TRgbBitmap::ReadRow(int Y, int X, int Count, QRgb* Out, std::optional<QRgb> Key) const {
  const uint8_t* from = Row(Y) + 3 * X;
  if (!Key) {
    for (int i = 0; i < Count; ++i, from += 3) Out[i] = FromBgr(from);
    return;
  }
  // FromBgr sets alpha to 0xFF, so the key needs it too: 0x00FF00FF is compared as 0xFFFF00FF.
  const QRgb keyed = *Key | 0xFF000000u;
  for (int i = 0; i < Count; ++i, from += 3) {
    const QRgb pixel = FromBgr(from);
    Out[i] = pixel == keyed ? 0 : pixel;
  }
}

QRect TRgbBitmap::BoundsWithout(QRgb Key) const {
  const QRgb keyed = Key | 0xFF000000u;
  return BoundsOfShown(FWidth, FHeight,
                       [&](int X, int Y) { return FromBgr(Row(Y) + 3 * X) != keyed; });
}

QImage TRgbBitmap::Image() const {
  QImage image(FWidth, FHeight, QImage::Format_RGB32);
  if (image.isNull()) return image;
  for (int y = 0; y < FHeight; ++y)
    ReadRow(y, 0, FWidth, reinterpret_cast<QRgb*>(image.scanLine(y)));
  return image;
}

std::optional<QImage> DecodeRgbBitmap(const QByteArray& Bytes) {
  // No Owner is passed: Bytes outlives this local view, and Image copies the pixels out.
  const std::optional<TRgbBitmap> bitmap = TRgbBitmap::Of(
      reinterpret_cast<const uint8_t*>(Bytes.constData()), static_cast<size_t>(Bytes.size()));
  if (!bitmap) return std::nullopt;
  QImage image = bitmap->Image();
  if (image.isNull()) return std::nullopt;
  return image;
}
