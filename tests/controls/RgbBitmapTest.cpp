// The 24-bit BMP decoder gives QImage's own reading of every file it takes, and leaves every
// other file to QImage's reader.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "platform/controls/RgbBitmap.h"

namespace {

// Writes v at offset at, lowest byte first, as BMP headers store numbers: 54 becomes the bytes 54,
// 0, 0, 0. The array must already reach at + 4.
void Put32(QByteArray& b, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
void Put16(QByteArray& b, int at, uint16_t v) {
  b[at] = static_cast<char>(v), b[at + 1] = static_cast<char>(v >> 8);
}

// A BMP file of Width x Height (negative: top-down) at Bits a pixel, with an information header
// of HeaderSize bytes, the given compression, and pixel bytes that differ from pixel to pixel;
// Cut bytes fewer at its end.
QByteArray Bitmap(int width, int height, int bits = 24, int headerSize = 40, int compression = 0,
                  int cut = 0) {
  const int rows = height < 0 ? -height : height;
  // Rows are padded to a multiple of four bytes. At 24 bits, a width of 5 needs 15 bytes and takes
  // 16; a width of 7 needs 21 and takes 24.
  const int stride = (width * bits / 8 + 3) / 4 * 4;
  // Four bytes for each possible index, so 8 bits give 4 << 8 = 1024 bytes for 256 colours; deeper
  // pixels have no palette.
  const int palette = bits <= 8 ? 4 << bits : 0;
  const int pixelsAt = 14 + headerSize + palette;
  QByteArray b(pixelsAt + stride * rows, '\0');
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(pixelsAt));
  Put32(b, 14, static_cast<uint32_t>(headerSize));
  // The 12-byte header holds width and height in 16 bits each and ends after the bit depth, so it
  // has no place for a compression or an image size.
  if (headerSize == 12) {
    Put16(b, 18, static_cast<uint16_t>(width));
    Put16(b, 20, static_cast<uint16_t>(height));
    Put16(b, 22, 1);
    Put16(b, 24, static_cast<uint16_t>(bits));
  } else {
    Put32(b, 18, static_cast<uint32_t>(width));
    // The sign survives the cast as two's complement: -4 is stored as 0xFFFFFFFC, which marks the
    // rows as top-down, while rows above holds the plain count of 4.
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<uint16_t>(bits));
    Put32(b, 30, static_cast<uint32_t>(compression));
    Put32(b, 34, static_cast<uint32_t>(stride * rows));
  }
  // Sets only the first byte of each entry, its blue, which makes the palette a ramp from black to
  // blue.
  for (int i = 0; i < palette / 4; ++i) b[14 + headerSize + 4 * i] = static_cast<char>(i);
  // Fills the row padding too, so a decoder that took padding for pixels, or stepped by the
  // unpadded width, would give a different picture.
  for (int i = pixelsAt; i < b.size(); ++i) b[i] = static_cast<char>(i * 7 + i / 13);
  // Comes after the header is written, so a shortened file still declares its full size.
  b.chop(cut);
  return b;
}

// Gives a null image when Qt cannot read the bytes, so callers must check for that before
// comparing.
QImage ReadByQt(const QByteArray& bytes) {
  QImage image;
  image.loadFromData(bytes, "BMP");
  return image;
}

struct BitmapCase {
  const char* Name;
  // A plain function pointer, so the bytes are built, or the file read, when the test runs and not
  // when the cases are registered. The lambdas below convert to it because they capture nothing.
  QByteArray (*Make)();
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BitmapCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const BitmapCase& c, std::ostream* os) {
  *os << c.Name;
}

// Two fixtures, since each list of cases is bound to one fixture and the two expect opposite
// results.
class RgbBitmapTest : public testing::TestWithParam<BitmapCase> {};
class OtherBitmapTest : public testing::TestWithParam<BitmapCase> {};

}  // namespace

TEST_P(RgbBitmapTest, DecodesAsQImagesReaderDoes) {
  const QByteArray bytes = GetParam().Make();
  // An unreadable resource file arrives here as an empty array, so it fails as missing input and
  // not as a decoding error.
  ASSERT_FALSE(bytes.isEmpty());
  const std::optional<QImage> decoded = DecodeRgbBitmap(bytes);
  ASSERT_TRUE(decoded.has_value());
  const QImage expected = ReadByQt(bytes);
  // Without this, a null result on both sides could pass as equal pictures.
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(decoded->format(), expected.format());
  EXPECT_EQ(*decoded, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bitmap, RgbBitmapTest,
    testing::Values(BitmapCase{"SkinBackground",
                               [] {
                                 QFile file(VINTARO_SOURCE_DIR "/resources/oknon.bmp");
                                 return file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                       : QByteArray();
                               }},
                    BitmapCase{"SavedByQt",
                               [] {
                                 // Eleven pixels take 33 bytes at 24 bits, so each saved row ends
                                 // in 3 bytes of padding.
                                 QImage picture(11, 6, QImage::Format_RGB32);
                                 for (int y = 0; y < 6; ++y)
                                   for (int x = 0; x < 11; ++x)
                                     picture.setPixel(x, y, qRgb(x * 23, y, 99));
                                 QByteArray bytes;
                                 QBuffer buffer(&bytes);
                                 buffer.open(QIODevice::WriteOnly);
                                 picture.save(&buffer, "BMP");
                                 return bytes;
                               }},
                    BitmapCase{"PaddedRows", [] { return Bitmap(5, 3); }},
                    BitmapCase{"TopDown", [] { return Bitmap(7, -4); }},
                    BitmapCase{"V5Header", [] { return Bitmap(3, 2, 24, 124); }},
                    BitmapCase{"OnePixel", [] { return Bitmap(1, 1); }}),
    [](const testing::TestParamInfo<BitmapCase>& info) { return std::string(info.param.Name); });

// What it leaves to QImage's reader: other depths, compression, the old OS/2 header, a file
// cut short, no width, pixels said to start inside the header, bytes that are no BMP.
TEST_P(OtherBitmapTest, AreLeftToQImagesReader) {
  EXPECT_FALSE(DecodeRgbBitmap(GetParam().Make()).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Bitmap, OtherBitmapTest,
    testing::Values(BitmapCase{"Palette8", [] { return Bitmap(4, 4, 8); }},
                    BitmapCase{"Bits32", [] { return Bitmap(4, 4, 32); }},
                    BitmapCase{"Rle8", [] { return Bitmap(4, 4, 8, 40, 1); }},
                    BitmapCase{"Bitfields", [] { return Bitmap(4, 4, 24, 40, 3); }},
                    BitmapCase{"Os2Header", [] { return Bitmap(4, 4, 24, 12); }},
                    BitmapCase{"CutShort", [] { return Bitmap(4, 4, 24, 40, 0, 1); }},
                    BitmapCase{"NoWidth", [] { return Bitmap(0, 4); }},
                    BitmapCase{"PixelsInsideTheHeader",
                               [] {
                                 QByteArray b = Bitmap(4, 4);
                                 // Both headers together take 14 + 40 = 54 bytes, so an offset of
                                 // 40 points into the information header.
                                 Put32(b, 10, 40);
                                 return b;
                               }},
                    BitmapCase{"NoBitmap",
                               [] { return QByteArray("BM not a bitmap at all......"); }},
                    BitmapCase{"Empty", [] { return QByteArray(); }}),
    [](const testing::TestParamInfo<BitmapCase>& info) { return std::string(info.param.Name); });
