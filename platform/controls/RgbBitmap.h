// Uncompressed 24-bit BMP pictures (the skin's background is one) decoded here, for the time to
// the window's first frame and its memory: QImage's reader loads every image-format plugin
// installed (SVG's among them) to ask about a format only Qt itself reads. Every other BMP goes to
// QImage's reader, which is also this decoder's reference in the tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

// The bounds of the pixels of a Width x Height picture for which Shown(X, Y) holds, each row
// looked at from both ends; empty when there is none.
template <typename ShownAt>
QRect BoundsOfShown(int Width, int Height, ShownAt Shown) {
  int left = Width, right = -1, top = Height, bottom = -1;
  for (int y = 0; y < Height; ++y) {
    int first = 0;
    while (first < Width && !Shown(first, y)) ++first;
    if (first == Width) continue;
    int last = Width - 1;
    while (!Shown(last, y)) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A whole uncompressed 24-bit BMP file (a BITMAPINFOHEADER, V4 or V5 header; rows top-down or
// bottom-up), read where its bytes lie: a picture drawn from it needs no 32-bit copy of itself.
class TRgbBitmap {
 public:
  // The file in the Size bytes at Bytes, when they hold one (more may follow it); nothing
  // otherwise. Owner keeps the bytes as they are for as long as the bitmap is kept; without
  // one, the bitmap is only for use while the caller keeps them.
  static std::optional<TRgbBitmap> Of(const uint8_t* Bytes, size_t Size,
                                      std::shared_ptr<const void> Owner = nullptr);

  QSize Size() const { return QSize(FWidth, FHeight); }
  // The pixel at (X, Y), Y counted from the top, as 0xFFRRGGBB.
  QRgb Pixel(int X, int Y) const;
  // Count pixels of row Y from X on, written to Out as 32-bit RGB; with a Key (0x00RRGGBB), its
  // pixels are written as 0 and every other one opaque, the premultiplied form a picture with
  // its key colour left out is drawn in.
  void ReadRow(int Y, int X, int Count, QRgb* Out, std::optional<QRgb> Key = std::nullopt) const;
  // The bounds of the pixels not of the colour Key (0x00RRGGBB); empty when there is none.
  QRect BoundsWithout(QRgb Key) const;
  // The whole picture, as QImage's reader gives it (32-bit RGB).
  QImage Image() const;

 private:
  // Where the pixels of row Y (from the top) begin.
  const uint8_t* Row(int Y) const;

  std::shared_ptr<const void> FOwner;
  const uint8_t* FPixels = nullptr;  // the first row stored
  size_t FStride = 0;                // rows are padded to four bytes
  int FWidth = 0;
  int FHeight = 0;
  bool FBottomUp = true;
};

// The picture in Bytes as QImage's reader gives it, when they hold a whole uncompressed 24-bit BMP
// file; nothing otherwise.
std::optional<QImage> DecodeRgbBitmap(const QByteArray& Bytes);
