/*
 * Builds an icon file in memory from a list of square pictures. Each picture is first encoded,
 * either as PNG or as an uncompressed bitmap with a transparency mask, because the directory needs
 * the encoded sizes. The header, the directory entries and the image data then follow in the order
 * of the list.
 */
#include "tools/skin/IcoWriter.h"

#include "tools/skin/PictureFiles.h"

namespace {

constexpr int kIcoHeaderSize = 6;
constexpr int kIcoEntrySize = 16;
constexpr int kDibHeaderSize = 40;

int IcoMaskStride(int size) {
  // One bit per pixel, with rows padded to 32 bits: size 16 takes 4 bytes and size 48 takes 8.
  return (size + 31) / 32 * 4;
}

int DibSize(int size) {
  return kDibHeaderSize + size * size * 4 + size * IcoMaskStride(size);
}

void PutLittleEndian(QByteArray& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

// The picture has to be square, because its width also serves as the number of rows read.
QByteArray DibBytes(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
  const int size = image.width(), stride = IcoMaskStride(size);
  QByteArray out;
  // BITMAPINFOHEADER: the height counts the colour rows and the mask rows together.
  PutLittleEndian(out, kDibHeaderSize, 4);
  PutLittleEndian(out, size, 4);
  PutLittleEndian(out, 2 * size, 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 32, 2);
  PutLittleEndian(out, 0, 4);  // BI_RGB
  PutLittleEndian(out, DibSize(size) - kDibHeaderSize, 4);
  for (int i = 0; i < 4; ++i) PutLittleEndian(out, 0, 4);  // resolution, colours used/important
  // Rows go out bottom first, as a positive height in the header means.
  for (int y = size - 1; y >= 0; --y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < size; ++x) {
      const uchar* px = row + 4 * x;
      out.append(char(px[2])).append(char(px[1])).append(char(px[0])).append(char(px[3]));
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    const uchar* row = image.constScanLine(y);
    // A set bit means transparent, the leftmost pixel in the highest bit: x = 10 sets 0x20 in byte
    // 1. Only alpha 0 sets it.
    QByteArray mask(stride, '\0');
    for (int x = 0; x < size; ++x)
      if (row[4 * x + 3] == 0) mask[x / 8] = char(uchar(mask[x / 8]) | (0x80 >> (x % 8)));
    out.append(mask);
  }
  return out;
}

}  // namespace

QByteArray IcoBytes(const std::vector<QImage>& pictures) {
  std::vector<QByteArray> images;
  for (const QImage& picture : pictures)
    images.push_back(IcoHoldsPng(picture.width()) ? Encoded(picture, "PNG") : DibBytes(picture));
  QByteArray out;
  // ICONDIR: reserved, type 1 (icon), the number of images.
  PutLittleEndian(out, 0, 2);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, images.size(), 2);
  // ICONDIRENTRY: width and height (256 as 0), no palette, reserved, planes, bits per pixel,
  // size, offset.
  unsigned offset = kIcoHeaderSize + kIcoEntrySize * images.size();
  for (size_t i = 0; i < images.size(); ++i) {
    PutLittleEndian(out, pictures[i].width() & 0xFF, 1);
    PutLittleEndian(out, pictures[i].width() & 0xFF, 1);
    PutLittleEndian(out, 0, 1);
    PutLittleEndian(out, 0, 1);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 32, 2);
    PutLittleEndian(out, images[i].size(), 4);
    PutLittleEndian(out, offset, 4);
    // With two pictures the first starts at 6 + 2 * 16 = 38; if it takes 1128 bytes, the second
    // starts at 1166.
    offset += images[i].size();
  }
  for (const QByteArray& image : images) out.append(image);
  return out;
}
