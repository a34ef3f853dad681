// The icon file of Windows (ICO).
#pragma once

#include <vector>

#include <QByteArray>
#include <QImage>

// Whether the entry of that size holds a PNG; the smaller ones hold a DIB.
inline bool IcoHoldsPng(int size) {
  return size >= 256;
}

// An ICO file with an entry for each of `pictures` (square, up to 256 pixels), in their order.
// An entry below 256 pixels is a 32-bit bottom-up DIB (BGRA, alpha not premultiplied) followed
// by its 1-bit AND mask, which marks the fully transparent pixels for the programs that ignore
// the alpha channel; a 256-pixel entry is the picture's PNG, as Windows takes it since Vista.
QByteArray IcoBytes(const std::vector<QImage>& pictures);
