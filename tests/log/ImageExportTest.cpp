#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "log/ImageExport.h"
#include "log/LogTexts.h"
#include "platform/Exceptions.h"
#include "platform/JPEGImage.h"
#include "tests/TestSupport.h"
#include "tests/log/StopwatchLogs.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// Every byte from 0x20 up (accents, descenders, Latin-1's tall capitals), in texts long enough
// to run past the picture's right edge from every column.
OwnedLog AwkwardLog() {
  std::string all;
  for (int b = 0x20; b <= 0xFF; ++b) all += static_cast<char>(b);
  OwnedLog log;
  log.Captions = {"\xC5\xC9gjpq|", "Zeit \xDC\xE7", "Aktion \xC0\xFF"};
  log.Rows.push_back({"1", "00:00:01.250", "Start"});
  log.Rows.push_back({all.substr(0, 60), all.substr(60, 60), all.substr(120)});
  log.Rows.push_back(
      {"gggggggggg", "", "jjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjj"});
  log.Rows.push_back(
      {"\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5"
       "\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5",
       "", ""});
  log.Rows.push_back({all, all, all});
  return log;
}

// The reference: the whole picture drawn at once and encoded in one go.
ByteVector WholeRasterJpeg(const TLogTexts& Log, double Dpi) {
  const TBitmap picture = DrawLogPicture(Log, Dpi);
  return EncodeJPEG(picture.ScanLine(0), picture.Width(), picture.Height(), picture.BytesPerLine(),
                    ImageExportQuality);
}

// The whole picture drawn at once, as an image to look at.
QImage DrawnPicture(const TLogTexts& Log, double Dpi) {
  const TBitmap picture = DrawLogPicture(Log, Dpi);
  EXPECT_EQ(picture.PixelFormat(), pf24bit);
  return QImage(picture.ScanLine(0), picture.Width(), picture.Height(),
                static_cast<qsizetype>(picture.BytesPerLine()), QImage::Format_RGB888)
      .copy();
}

QImage DecodeJpeg(const ByteVector& Bytes) {
  QImage image;
  EXPECT_TRUE(image.loadFromData(Bytes.data(), static_cast<int>(Bytes.size()), "JPEG"));
  return image.convertToFormat(QImage::Format_RGB888);
}

// The darkest channel of a pixel.
int Darkness(const QImage& Image, int X, int Y) {
  const uint8_t* p = Image.constScanLine(Y) + 3 * X;
  return 255 - std::min({p[0], p[1], p[2]});
}

// The smallest rectangle holding every pixel of Area that is not white; empty when none.
QRect InkIn(const QImage& Image, const QRect& Area) {
  QRect ink;
  const QRect area = Area.intersected(Image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Darkness(Image, x, y) > 0) ink |= QRect(x, y, 1, 1);
  return ink;
}

// ---------------------------------------------------------------------------------------------
// Geometry

struct HeightCase {
  int64_t Rows;
  int LineHeight;
  int64_t Height;
};

class ImageExportHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(ImageExportHeightTest, FollowsTheHeightRule) {
  const HeightCase c = GetParam();
  EXPECT_EQ(ImageExportHeight(c.Rows, c.LineHeight), c.Height);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ImageExportHeightTest,
    ::testing::Values(HeightCase{0, 18, 12}, HeightCase{1, 18, 76}, HeightCase{2, 18, 102},
                      HeightCase{3, 18, 128},
                      // The longest log JPEG can hold at 96 dpi, and one row more.
                      HeightCase{2517, 18, 65492}, HeightCase{2518, 18, 65518},
                      HeightCase{1, 23, 86}, HeightCase{2, 23, 117},
                      // Counts far beyond int stay exact, so they fail as too tall.
                      HeightCase{int64_t{3'000'000'000}, 18, int64_t{78'000'000'050}}));

struct PixelSizeCase {
  double Dpi;
  int PixelSize;
};

class ImageExportPixelSizeTest : public ::testing::TestWithParam<PixelSizeCase> {};

TEST_P(ImageExportPixelSizeTest, TwelvePointsRoundedHalfUp) {
  EXPECT_EQ(ImageExportPixelSize(GetParam().Dpi), GetParam().PixelSize);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ImageExportPixelSizeTest,
    ::testing::Values(PixelSizeCase{96, 16}, PixelSizeCase{120, 20}, PixelSizeCase{72, 12},
                      PixelSizeCase{144, 24}, PixelSizeCase{99, 17} /* 16.5 */,
                      PixelSizeCase{105, 18} /* 17.5 */, PixelSizeCase{98, 16} /* 16.33 */,
                      PixelSizeCase{101.9, 17} /* 16.98 */, PixelSizeCase{1, 1},
                      PixelSizeCase{0.01, 1},
                      // A screen that reports no resolution is taken as 96 dpi.
                      PixelSizeCase{0, 16}, PixelSizeCase{-120, 16},
                      PixelSizeCase{std::numeric_limits<double>::quiet_NaN(), 16},
                      PixelSizeCase{std::numeric_limits<double>::infinity(), 16},
                      PixelSizeCase{6000, 1000}, PixelSizeCase{1e12, 1000}));

// The geometry everything else builds on: Arial comes out as Liberation Sans, and its line
// height is 18 at 96 dpi (so 2517 rows are the most a picture holds) and 23 at 120.
TEST(ImageExportTest, ArialLineHeightAt96And120Dpi) {
  TBitmap bitmap;
  EXPECT_EQ(SelectImageExportFont(*bitmap.Canvas(), 96), 18);
  const QFont font = bitmap.Canvas()->Font()->ToQFont();
  EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(font).pixelSize(), 16);
  EXPECT_FALSE(QFontInfo(font).bold());
  EXPECT_FALSE(QFontInfo(font).italic());
  EXPECT_EQ(SelectImageExportFont(*bitmap.Canvas(), 120), 23);
}

// ---------------------------------------------------------------------------------------------
// The picture

TEST(ImageExportTest, EmptyLogIsTwelveWhiteRowsWithoutHeader) {
  const OwnedLog log;
  const QImage drawn = DrawnPicture(log.Texts(), 96);
  EXPECT_EQ(drawn.size(), QSize(560, 12));
  EXPECT_TRUE(InkIn(drawn, drawn.rect()).isEmpty());

  const QImage decoded = DecodeJpeg(EncodeLogPicture(log.Texts(), 96));
  ASSERT_EQ(decoded.size(), QSize(560, 12));
  EXPECT_TRUE(InkIn(decoded, decoded.rect()).isEmpty());
}

// Each text's glyphs lie inside its line box (the header at y = 0, row i at 26 (i + 1) at
// 96 dpi), starting at its column; every other pixel stays white.
TEST(ImageExportTest, TextsSitInTheirLineBoxesAtTheirColumns) {
  const OwnedLog log = StopwatchLog(3);
  const QImage picture = DrawnPicture(log.Texts(), 96);
  ASSERT_EQ(picture.size(), QSize(560, 128));
  const int h = 18;
  const int columns[] = {12, 90, 220};

  QImage outside = picture;
  for (int line = 0; line <= 3; ++line) {
    const int y = 26 * line;
    for (int column = 0; column < 3; ++column) {
      const int x = columns[column];
      const int end = column < 2 ? columns[column + 1] : 560;
      const QRect ink = InkIn(picture, QRect(x - 4, y - 4, end - x + 4, h + 8));
      SCOPED_TRACE(testing::Message() << "line " << line << " column " << column);
      ASSERT_FALSE(ink.isEmpty());
      EXPECT_TRUE(QRect(x, y, end - x, h).contains(ink))
          << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
      // Digits and capitals start right at the column, not a few pixels in.
      EXPECT_LE(ink.left(), x + 2);
      // Glyph pixels reach full black: no grey text, no box behind it.
      int darkest = 0;
      for (int yy = ink.top(); yy <= ink.bottom(); ++yy)
        for (int xx = ink.left(); xx <= ink.right(); ++xx)
          darkest = std::max(darkest, Darkness(picture, xx, yy));
      EXPECT_EQ(darkest, 255);
    }
    QPainter(&outside).fillRect(0, y, 560, h, Qt::white);
  }
  EXPECT_TRUE(InkIn(outside, outside.rect()).isEmpty());
}

// The JPEG shows the drawn picture: dark where glyphs are solid black, white well away from
// them, nothing shifted or flipped.
TEST(ImageExportTest, JpegShowsTheDrawnPicture) {
  const OwnedLog log = StopwatchLog(3);
  const QImage drawn = DrawnPicture(log.Texts(), 96);
  const QImage decoded = DecodeJpeg(EncodeLogPicture(log.Texts(), 96));
  ASSERT_EQ(decoded.size(), drawn.size());
  int solid = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      if (Darkness(drawn, x, y) == 255) {
        ++solid;
        EXPECT_GT(Darkness(decoded, x, y), 128) << x << "," << y;
      }
      // A 16 x 16 block of the picture without any glyph pixel decodes as white.
      const QRect block(x / 16 * 16, y / 16 * 16, 16, 16);
      if (x % 16 == 0 && y % 16 == 0 && InkIn(drawn, block).isEmpty()) {
        EXPECT_TRUE(InkIn(decoded, block).isEmpty()) << "block at " << x << "," << y;
      }
    }
  EXPECT_GT(solid, 100);
}

TEST(ImageExportTest, EmptyTimeTextDrawsNothingInItsColumn) {
  OwnedLog log = StopwatchLog(2);
  log.Rows[1][1].clear();
  const QImage picture = DrawnPicture(log.Texts(), 96);
  const int y = 26 * 2;
  EXPECT_TRUE(InkIn(picture, QRect(90, y, 130, 18)).isEmpty());
  EXPECT_FALSE(InkIn(picture, QRect(12, y, 78, 18)).isEmpty());
  EXPECT_FALSE(InkIn(picture, QRect(220, y, 340, 18)).isEmpty());
  EXPECT_FALSE(InkIn(picture, QRect(90, 26, 130, 18)).isEmpty()) << "the row above keeps its time";
}

// A text longer than the picture runs to its right edge, on its own line: not wrapped onto
// the next line, not shortened with an ellipsis.
TEST(ImageExportTest, LongTextIsCutAtTheRightEdge) {
  OwnedLog log = StopwatchLog(2);
  log.Rows[0][2] = std::string(200, 'W');
  const QImage picture = DrawnPicture(log.Texts(), 96);
  const QRect ink = InkIn(picture, QRect(220, 26, 340, 18));
  EXPECT_EQ(ink.right(), 559);
  EXPECT_EQ(InkIn(picture, QRect(220, 26 + 18, 340, 8)), QRect());
  // The next row's action is its own short word.
  EXPECT_LT(InkIn(picture, QRect(220, 52, 340, 18)).right(), 300);
}

// The texts are Latin-1 bytes: 0xE9 is an e with an acute accent, drawn as Qt draws that
// character.
TEST(ImageExportTest, TextBytesAreLatin1) {
  OwnedLog log = StopwatchLog(1);
  log.Rows[0][2] = "Caf\xE9";
  const QImage picture = DrawnPicture(log.Texts(), 96);

  TBitmap bitmap;
  SelectImageExportFont(*bitmap.Canvas(), 96);
  QImage expected(560, 76, QImage::Format_RGB888);
  expected.fill(Qt::white);
  QPainter painter(&expected);
  painter.setFont(bitmap.Canvas()->Font()->ToQFont());
  painter.setPen(Qt::black);
  painter.drawText(QPoint(220, 26 + QFontMetrics(painter.font()).ascent()),
                   QString("Caf") + QChar(0xE9));
  painter.end();
  EXPECT_EQ(picture.copy(200, 20, 360, 30), expected.copy(200, 20, 360, 30));
}

// ---------------------------------------------------------------------------------------------
// Drawing band by band gives the bytes of drawing the whole picture at once, whatever the
// bands' height: lines whose glyphs cross a band's edge are drawn into both bands.

struct IdentityCase {
  const char* Name;
  OwnedLog Log;
  double Dpi;
};

std::vector<IdentityCase> IdentityCases() {
  OwnedLog overlapping = StopwatchLog(5);
  // Texts long enough to run into the next column, so glyphs of two texts blend.
  overlapping.Rows[2] = {"123456789012345678", "00:00:00.000 and more text here", "Next"};
  return {
      {"empty", OwnedLog{}, 96},
      {"oneRow", StopwatchLog(1), 96},
      {"threeRows", StopwatchLog(3), 96},
      {"fortyRows", StopwatchLog(40), 96},
      {"awkwardTexts", AwkwardLog(), 96},
      {"overlapping", overlapping, 96},
      {"awkwardAt120Dpi", AwkwardLog(), 120},
  };
}

class ImageExportIdentityTest : public ::testing::TestWithParam<int> {};

TEST_P(ImageExportIdentityTest, BandsGiveTheWholeRastersBytes) {
  for (const IdentityCase& c : IdentityCases()) {
    SCOPED_TRACE(c.Name);
    const TLogTexts texts = c.Log.Texts();
    EXPECT_EQ(EncodeLogPicture(texts, c.Dpi, GetParam()), WholeRasterJpeg(texts, c.Dpi));
  }
}

INSTANTIATE_TEST_SUITE_P(BandHeights, ImageExportIdentityTest,
                         ::testing::Values(1, 5, 16, 26, 27, 100, ImageExportBandHeight));

// ---------------------------------------------------------------------------------------------
// The longest logs

TEST(ImageExportTest, LogOneRowTooLongForJpegFailsWithError41) {
  const OwnedLog log = StopwatchLog(2518);
  EXPECT_EQ(MessageOf<EJPEG>([&] { EncodeLogPicture(log.Texts(), 96); }), "JPEG error #41");
}

}  // namespace
