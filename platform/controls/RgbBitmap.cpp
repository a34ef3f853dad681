#include "platform/controls/RgbBitmap.h"

#include <cstdint>
#include <cstdlib>

namespace {

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

std::optional<QImage> DecodeRgbBitmap(const QByteArray& Bytes) {
  // The file header (14 bytes) and the start of the information header.
  constexpr int64_t kFileHeader = 14;
  const auto* bytes = reinterpret_cast<const uint8_t*>(Bytes.constData());
  const int64_t size = Bytes.size();
  if (size < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const int64_t pixelsAt = Le32(bytes + 10);
  const uint32_t headerSize = Le32(bytes + 14);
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
  if (pixelsAt + stride * rows > size) return std::nullopt;

  QImage image(static_cast<int>(width), static_cast<int>(rows), QImage::Format_RGB32);
  if (image.isNull()) return std::nullopt;
  for (int64_t y = 0; y < rows; ++y) {
    const uint8_t* from = bytes + pixelsAt + stride * (height > 0 ? rows - 1 - y : y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (int64_t x = 0; x < width; ++x, from += 3) to[x] = qRgb(from[2], from[1], from[0]);
  }
  return image;
}
