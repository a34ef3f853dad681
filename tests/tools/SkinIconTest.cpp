// The application's committed icon (resources/icons/ and resources/windows/vintaro.ico): a PNG
// of each size in the hicolor theme, the scalable SVG that draws the same, and the Windows icon
// whose entries hold exactly those pixels.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include "tools/skin/IcoWriter.h"
#include "tools/skin/Icon.h"

namespace {

// The directory is a string literal supplied by the build, so the tests read the source tree's
// files from whatever directory they run in. The closing slash is needed because names are
// appended directly.
const QString kSet = QStringLiteral(VINTARO_SOURCE_DIR "/resources/");

// A file that can't be opened gives an empty array, so each caller checks the size, or finds no
// entry, before it indexes.
QByteArray Bytes(const QString& file) {
  QFile f(kSet + file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// RGBA8888 fixes the bytes in memory as R, G, B, A on every machine, which the scan line reads
// below rely on. A picture that fails to load stays null, and its size then fails the callers'
// size assertion.
QImage Png(int size) {
  return QImage(kSet + IconPngPath(size)).convertToFormat(QImage::Format_RGBA8888);
}

// Works down from the last byte, the most significant: 2C 01 gives (0x01 << 8) | 0x2C = 300. The
// uchar cast stops bytes from 0x80 up being sign-extended. The caller must know that at + bytes
// lies within the array.
unsigned LittleEndian(const QByteArray& b, int at, int bytes) {
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uchar(b[at + i]);
  return v;
}

// GoogleTest wants unique suffixes of letters, digits and underscores, so the size lists must hold
// no duplicates.
std::string SizeName(const testing::TestParamInfo<int>& info) {
  return std::to_string(info.param) + "px";
}

class IconPngTest : public testing::TestWithParam<int> {};

TEST_P(IconPngTest, IsAn8BitRgbaPngWithTransparentCornersAroundTheDial) {
  const int size = GetParam();
  const QByteArray bytes = Bytes(IconPngPath(size));
  // The 8-byte signature and the 25-byte IHDR chunk, which covers the header bytes read below.
  ASSERT_GE(bytes.size(), 33);
  ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
  // Read from the raw file, because Png() converts whatever format it loads and would hide a
  // palette or a missing alpha channel.
  EXPECT_EQ(uchar(bytes[24]), 8);  // bit depth
  EXPECT_EQ(uchar(bytes[25]), 6);  // colour type: RGBA
  const QImage image = Png(size);
  ASSERT_EQ(image.size(), QSize(size, size));
  for (const QPoint corner :
       {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << ", " << corner.y();
  EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

INSTANTIATE_TEST_SUITE_P(Icon, IconPngTest, testing::ValuesIn(kIconSizes), SizeName);

// The two are drawn alike, so only the edges' antialiasing may tell them apart.
TEST(IconSvgTest, IsOnTheGridAndDrawsTheLargestPng) {
  QSvgRenderer svg(kSet + IconSvgPath());
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, kIconGrid, kIconGrid));
  EXPECT_EQ(svg.defaultSize(), QSize(kIconGrid, kIconGrid));
  // Takes the list's last size as the largest.
  const int size = kIconSizes.back();
  const QImage png = Png(size);
  ASSERT_EQ(png.size(), QSize(size, size));
  QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, and the SVG leaves some of them unpainted.
  drawn.fill(Qt::transparent);
  {
    // The painter must be gone before the image it paints on is converted and replaced.
    QPainter p(&drawn);
    svg.render(&p);
  }
  drawn = drawn.convertToFormat(QImage::Format_RGBA8888);
  constexpr int kTolerance = 24;  // per channel, of 255
  int differ = 0;
  for (int y = 0; y < size; ++y) {
    const uchar* a = drawn.constScanLine(y);
    const uchar* b = png.constScanLine(y);
    // Four bytes a pixel; the channel that differs most decides, so one pixel counts once at most.
    for (int i = 0; i < 4 * size; i += 4) {
      int most = 0;
      for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(a[i + k] - b[i + k]));
      differ += most > kTolerance;
    }
  }
  // Half a percent of the pixels: at 256 by 256, 65536 / 200 = 327 may differ.
  EXPECT_LE(differ, size * size / 200) << "pixels differing by more than " << kTolerance;
}

// The Windows icon's directory: a header, then an entry per image giving its size, its bits per
// pixel, its length and where it lies.
struct IcoEntry {
  int size;  // 256 is stored as 0
  int bitsPerPixel;
  unsigned length, offset;
};

constexpr int kIcoHeader = 6, kIcoEntry = 16;

// Stops at the last entry that is wholly present, whatever count the header claims. With 40 bytes,
// entries end at 22 and 38 but the third would end at 54, so two are returned and the caller's
// count check fails.
std::vector<IcoEntry> IcoDirectory(const QByteArray& bytes) {
  std::vector<IcoEntry> entries;
  if (bytes.size() < kIcoHeader) return entries;
  const int count = int(LittleEndian(bytes, 4, 2));
  for (int i = 0; i < count && kIcoHeader + kIcoEntry * (i + 1) <= bytes.size(); ++i) {
    const int at = kIcoHeader + kIcoEntry * i;
    const int size = int(LittleEndian(bytes, at, 1));
    entries.push_back({size == 0 ? 256 : size, int(LittleEndian(bytes, at + 6, 2)),
                       LittleEndian(bytes, at + 8, 4), LittleEndian(bytes, at + 12, 4)});
  }
  return entries;
}

TEST(WindowsIconTest, HoldsEachSizeInOrderOneImageAfterTheOther) {
  const QByteArray bytes = Bytes(QStringLiteral("windows/vintaro.ico"));
  ASSERT_GE(bytes.size(), kIcoHeader);
  EXPECT_EQ(LittleEndian(bytes, 0, 2), 0u);  // reserved
  EXPECT_EQ(LittleEndian(bytes, 2, 2), 1u);  // an icon
  const std::vector<IcoEntry> entries = IcoDirectory(bytes);
  ASSERT_EQ(entries.size(), kIcoSizes.size());
  // The first image must start right after the directory: with three entries, at 6 + 3 * 16 = 54.
  // The sum is 64-bit so that large stored offsets and lengths can't wrap.
  qint64 next = kIcoHeader + kIcoEntry * qint64(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].size, kIcoSizes[i]);
    EXPECT_EQ(entries[i].bitsPerPixel, 32);
    EXPECT_EQ(entries[i].offset, next) << "entry " << i;
    next = entries[i].offset + qint64(entries[i].length);
  }
  // Nothing may follow the last image.
  EXPECT_EQ(next, bytes.size());
}

class WindowsIconEntryTest : public testing::TestWithParam<int> {};

// Up to 48 pixels a bottom-up 32-bit DIB of the PNG's pixels with an AND mask that marks exactly
// the clear ones; at 256 the PNG itself.
TEST_P(WindowsIconEntryTest, HoldsThePixelsOfThePngOfItsSize) {
  const int size = GetParam();
  const QByteArray bytes = Bytes(QStringLiteral("windows/vintaro.ico"));
  const std::vector<IcoEntry> entries = IcoDirectory(bytes);
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [size](const IcoEntry& e) { return e.size == size; });
  ASSERT_NE(entry, entries.end());
  // Checked first because mid() would quietly return a shorter piece.
  ASSERT_LE(qint64(entry->offset) + entry->length, bytes.size());
  const QByteArray image = bytes.mid(entry->offset, entry->length);
  if (IcoHoldsPng(size)) {
    EXPECT_EQ(image, Bytes(IconPngPath(size)));
    return;
  }
  const QImage png = Png(size);
  ASSERT_EQ(png.size(), QSize(size, size));
  // The mask has one bit per pixel, each row padded to 4 bytes: 16 pixels take 4 bytes, 48 take
  // (79 / 32) * 4 = 8.
  const int header = 40, stride = (size + 31) / 32 * 4;
  // The mask follows the colours: at size 16 it starts at 40 + 1024 = 1064, and the image ends at
  // 1064 + 16 * 4 = 1128.
  const int masks = header + size * size * 4;
  ASSERT_EQ(image.size(), masks + size * stride);
  EXPECT_EQ(LittleEndian(image, 0, 4), unsigned(header));
  EXPECT_EQ(int(LittleEndian(image, 4, 4)), size);
  EXPECT_EQ(int(LittleEndian(image, 8, 4)), 2 * size);  // the colour rows and the mask rows
  EXPECT_EQ(LittleEndian(image, 12, 2), 1u);            // planes
  EXPECT_EQ(LittleEndian(image, 14, 2), 32u);
  EXPECT_EQ(LittleEndian(image, 16, 4), 0u);  // BI_RGB
  int differ = 0, wrongMask = 0;
  for (int y = 0; y < size; ++y) {
    const uchar* row = png.constScanLine(y);
    // The top row of the PNG is the last row of the DIB.
    const int fileRow = size - 1 - y;
    for (int x = 0; x < size; ++x) {
      const uchar* px = row + 4 * x;
      // The DIB stores B, G, R, A, so bytes 0 and 2 are compared crosswise with the PNG's.
      const char* bgra = image.constData() + header + (fileRow * size + x) * 4;
      differ += uchar(bgra[0]) != px[2] || uchar(bgra[1]) != px[1] || uchar(bgra[2]) != px[0] ||
                uchar(bgra[3]) != px[3];
      // The leftmost pixel is the highest bit: x = 10 is bit 0x80 >> 2 = 0x20 of byte 1.
      const bool masked = uchar(image[masks + fileRow * stride + x / 8]) & (0x80 >> (x % 8));
      wrongMask += masked != (px[3] == 0);
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(wrongMask, 0);
}

INSTANTIATE_TEST_SUITE_P(Icon, WindowsIconEntryTest, testing::ValuesIn(kIcoSizes), SizeName);

}  // namespace
