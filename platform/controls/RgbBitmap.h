// Uncompressed 24-bit BMP pictures (the skin's background is one) decoded here, for the time to
// the window's first frame and its memory: QImage's reader loads every image-format plugin
// installed (SVG's among them) to ask about a format only Qt itself reads. Every other BMP goes to
// QImage's reader, which is also this decoder's reference in the tests.
#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>

// The picture in Bytes as QImage's reader gives it, when they hold a whole uncompressed 24-bit BMP
// file (a BITMAPINFOHEADER, V4 or V5 header; rows top-down or bottom-up); nothing otherwise.
std::optional<QImage> DecodeRgbBitmap(const QByteArray& Bytes);
