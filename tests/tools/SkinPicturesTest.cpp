// The skin's nineteen committed pictures (resources/) as the window needs them: the size of the
// control that shows each, the kind of file the asset store takes, the background's key colour
// without a fringe and figure under every control, the hand's exact needle.
#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "tools/skin/SkinLayout.h"

namespace {

// As the pictures and the form are found through the source directory, the tests need no
// particular working directory. The unnamed namespace keeps this and the helpers below apart from
// those of the same name in other test files.
const QString kSet = QStringLiteral(VINTARO_SOURCE_DIR "/resources/");

// The form is read on the first call and shared from then on. If loading throws, the test that
// called fails, and the next call tries again because the static was never initialised.
const SkinLayout& Layout() {
  static const SkinLayout layout = LoadSkinLayout(VINTARO_SOURCE_DIR "/resources/ZelmorKod.dfm");
  return layout;
}

// Empty when the file can't be opened, which the size assertions catch before any byte is indexed.
QByteArray Bytes(const QString& file) {
  QFile f(kSet + file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Straight, not premultiplied, alpha in the byte order R, G, B, A. A file that doesn't load gives
// a null image.
QImage Rgba(const QString& file) {
  return QImage(kSet + file).convertToFormat(QImage::Format_RGBA8888);
}

// PNG stores its numbers with the highest byte first: 00 00 00 B4 is 180. Each byte becomes
// unsigned before the shift, so one from 0x80 up can't overflow a signed int.
unsigned BigEndian32(const QByteArray& b, int at) {
  return (unsigned(uchar(b[at])) << 24) | (unsigned(uchar(b[at + 1])) << 16) |
         (unsigned(uchar(b[at + 2])) << 8) | unsigned(uchar(b[at + 3]));
}

// Bitmap headers store the lowest byte first: 36 00 00 00 is 54. At most 4 bytes fit the result,
// and the caller vouches that they are there.
unsigned LittleEndian(const QByteArray& b, int at, int bytes) {
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uchar(b[at + i]);
  return v;
}

using Field = QRect (*)(const SkinLayout&);

// ---------------------------------------------------------------------------------------------
// The buttons' pictures and the hub

struct Picture {
  // The test's suffix, kept apart from the file because GoogleTest allows no dot in it.
  const char* name;
  const char* file;
  Field control;  // the control that shows it
  bool opaque;    // or a shape with transparent corners
};

void PrintTo(const Picture& picture, std::ostream* out) {
  *out << picture.file;
}

// These pick a rectangle only when a test calls them, so the tables can be built at start-up
// without reading the form.
const Field kMinimise = [](const SkinLayout& l) { return l.minimise; };
const Field kClose = [](const SkinLayout& l) { return l.close; };
const Field kDelete = [](const SkinLayout& l) { return l.bars[0]; };
const Field kClear = [](const SkinLayout& l) { return l.bars[1]; };
const Field kSave = [](const SkinLayout& l) { return l.bars[2]; };
const Field kStartStop = [](const SkinLayout& l) { return l.startStop; };
const Field kReset = [](const SkinLayout& l) { return l.reset; };
const Field kNext = [](const SkinLayout& l) { return l.next; };

// The l pictures belong to Reset and the r pictures to Next. The opaque ones fill their control's
// rectangle; the others leave its corners clear.
const Picture kPictures[] = {
    {"a", "a.png", [](const SkinLayout& l) { return l.dot; }, false},
    {"min0", "min0.png", kMinimise, true},
    {"min1", "min1.png", kMinimise, true},
    {"zam", "zam.png", kClose, true},
    {"zam0", "zam0.png", kClose, true},
    {"pa0", "pa0.png", kDelete, true},
    {"pa1", "pa1.png", kDelete, true},
    {"pb0", "pb0.png", kClear, true},
    {"pb1", "pb1.png", kClear, true},
    {"pc0", "pc0.png", kSave, true},
    {"pc1", "pc1.png", kSave, true},
    {"s0", "s0.png", kStartStop, false},
    {"s1", "s1.png", kStartStop, false},
    {"r0", "r0.png", kNext, false},
    {"r1", "r1.png", kNext, false},
    {"l0", "l0.png", kReset, false},
    {"l1", "l1.png", kReset, false},
};

class SkinPictureTest : public testing::TestWithParam<Picture> {};

TEST_P(SkinPictureTest, IsAn8BitRgbaPngTheSizeOfItsControl) {
  const QByteArray bytes = Bytes(QString::fromLatin1(GetParam().file));
  // The signature (8 bytes) and the whole IHDR chunk (25), so that every fixed offset below
  // exists.
  ASSERT_GE(bytes.size(), 33);
  // IHDR's type follows the signature and a 4-byte length, at 8 + 4 = 12. Its data starts at 16
  // with the width, then the height at 20.
  ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n") && bytes.mid(12, 4) == "IHDR");
  // The form decides the size, so a control resized there needs its pictures redrawn.
  const QSize control = GetParam().control(Layout()).size();
  EXPECT_EQ(QSize(int(BigEndian32(bytes, 16)), int(BigEndian32(bytes, 20))), control);
  EXPECT_EQ(uchar(bytes[24]), 8);  // bit depth
  EXPECT_EQ(uchar(bytes[25]), 6);  // colour type: RGBA
}

TEST_P(SkinPictureTest, IsOpaqueOrAShapeWithTransparentCorners) {
  const QImage image = Rgba(QString::fromLatin1(GetParam().file));
  ASSERT_FALSE(image.isNull());
  int opaque = 0, clear = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // A partly transparent pixel counts as neither opaque nor clear.
      opaque += qAlpha(image.pixel(x, y)) == 255;
      clear += qAlpha(image.pixel(x, y)) == 0;
    }
  // One pixel with alpha 254 is enough to fail here.
  if (GetParam().opaque) {
    EXPECT_EQ(opaque, image.width() * image.height());
    return;
  }
  const int right = image.width() - 1, bottom = image.height() - 1;
  for (const QPoint corner :
       {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
    EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << ", " << corner.y();
  // An empty picture would pass the corner check, so something must be fully opaque too.
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, 0);
}

INSTANTIATE_TEST_SUITE_P(Skin, SkinPictureTest, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<Picture>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Each lit picture beside its normal one

struct LitPair {
  const char* normal;
  const char* lit;
};

void PrintTo(const LitPair& pair, std::ostream* out) {
  *out << pair.lit;
}

class SkinLitPictureTest : public testing::TestWithParam<LitPair> {};

TEST_P(SkinLitPictureTest, HasTheShapeOfTheNormalOneAndIsBrighter) {
  const QImage normal = Rgba(QString::fromLatin1(GetParam().normal) + ".png");
  const QImage lit = Rgba(QString::fromLatin1(GetParam().lit) + ".png");
  // Two files that both failed to load would have equal sizes, so the next check alone would not
  // notice.
  ASSERT_FALSE(normal.isNull());
  // The loop reads both pictures at the same coordinates.
  ASSERT_EQ(lit.size(), normal.size());
  int otherAlpha = 0;
  double normalLight = 0, litLight = 0;
  for (int y = 0; y < normal.height(); ++y)
    for (int x = 0; x < normal.width(); ++x) {
      const QRgb a = normal.pixel(x, y), b = lit.pixel(x, y);
      // Alpha must agree pixel by pixel, so changing from one picture to the other never moves the
      // outline.
      otherAlpha += qAlpha(a) != qAlpha(b);
      // Weighting by alpha leaves out colour that can't be seen: a grey of 200 adds 0 at alpha 0,
      // 25600 at 128 and 51000 at 255.
      normalLight += qGray(a) * qAlpha(a);
      litLight += qGray(b) * qAlpha(b);
    }
  EXPECT_EQ(otherAlpha, 0);
  // The totals are compared, so single pixels may be darker in the lit picture.
  EXPECT_GT(litLight, normalLight);
}

// In seven pairs the picture ending in 1 is the lit one; for the close button zam0 is the normal
// one and zam the lit one.
INSTANTIATE_TEST_SUITE_P(Skin, SkinLitPictureTest,
                         testing::Values(LitPair{"s0", "s1"}, LitPair{"l0", "l1"},
                                         LitPair{"r0", "r1"}, LitPair{"min0", "min1"},
                                         LitPair{"zam0", "zam"}, LitPair{"pa0", "pa1"},
                                         LitPair{"pb0", "pb1"}, LitPair{"pc0", "pc1"}),
                         [](const testing::TestParamInfo<LitPair>& info) {
                           return std::string(info.param.lit);
                         });

// ---------------------------------------------------------------------------------------------
// The hand: the window turns it pixel by pixel, so only the needle's columns and rows carry
// anything, every other pixel (0, 0, 0, 0).

constexpr int kNeedleLeft = 87, kNeedleRight = 93, kNeedleTop = 7, kNeedleBottom = 87;

TEST(SkinHandTest, IsAnRgbaPngWithNothingOffTheRedNeedle) {
  const QByteArray bytes = Bytes(QStringLiteral("ok.png"));
  ASSERT_GE(bytes.size(), 33);
  EXPECT_EQ(uchar(bytes[25]), 6);  // colour type: RGBA
  const QImage hand = Rgba(QStringLiteral("ok.png"));
  ASSERT_EQ(hand.size(), QSize(180, 180));
  // Counts both pixels that should be empty and aren't, and needle pixels that aren't red.
  int stray = 0;
  for (int y = 0; y < hand.height(); ++y) {
    const uchar* row = hand.constScanLine(y);
    for (int x = 0; x < hand.width(); ++x) {
      const uchar* px = row + 4 * x;
      // Both ends are included: 7 columns by 81 rows.
      const bool needle =
          x >= kNeedleLeft && x <= kNeedleRight && y >= kNeedleTop && y <= kNeedleBottom;
      // All four bytes must be zero, not just alpha: (255, 0, 0, 0) looks empty but still counts
      // as stray.
      if (!needle || px[3] == 0)
        stray += (px[0] | px[1] | px[2] | px[3]) != 0;
      else
        stray += px[0] < 150 || px[1] > 100 || px[2] > 100;  // not red
    }
  }
  EXPECT_EQ(stray, 0);
}

TEST(SkinHandTest, TheNeedleRunsFromRow7To87OpaqueWithHalfClearEdges) {
  const QImage hand = Rgba(QStringLiteral("ok.png"));
  ASSERT_EQ(hand.size(), QSize(180, 180));
  // Column 90, the middle of 87 to 93.
  const int middle = (kNeedleLeft + kNeedleRight) / 2;
  // The tip may be soft, so its first row need only show something, while the last row must be
  // opaque.
  EXPECT_GT(qAlpha(hand.pixel(middle, kNeedleTop)), 0);
  EXPECT_EQ(qAlpha(hand.pixel(middle, kNeedleTop - 1)), 0);
  EXPECT_EQ(qAlpha(hand.pixel(middle, kNeedleBottom)), 255);
  EXPECT_EQ(qAlpha(hand.pixel(middle, kNeedleBottom + 1)), 0);
  // Below the two rows of the tip.
  for (int y = kNeedleTop + 2; y <= kNeedleBottom; ++y) {
    // The inner columns, 88 to 92.
    for (int x = kNeedleLeft + 1; x < kNeedleRight; ++x)
      EXPECT_EQ(qAlpha(hand.pixel(x, y)), 255) << x << ", " << y;
    // The two edge columns must lie between 96 and 128 of 255, about 38 to 50 percent.
    for (const int x : {kNeedleLeft, kNeedleRight}) {
      EXPECT_GE(qAlpha(hand.pixel(x, y)), 96) << x << ", " << y;
      EXPECT_LE(qAlpha(hand.pixel(x, y)), 128) << x << ", " << y;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The background

QImage Background() {
  // The key is a colour and not transparency, so the comparisons below need only red, green and
  // blue.
  return QImage(kSet + "oknon.bmp").convertToFormat(QImage::Format_RGB32);
}

// Sets the alpha byte to 255, as qRgb() does in the key, so that == compares the colours alone.
// The point must lie within the image.
QRgb At(const QImage& image, int x, int y) {
  return image.pixel(x, y) | 0xFF000000u;
}

TEST(SkinBackgroundTest, IsAnUncompressed24BitBitmapOfTheWindowsSize) {
  const QByteArray bytes = Bytes(QStringLiteral("oknon.bmp"));
  // The 14-byte file header and the 40-byte info header.
  ASSERT_GE(bytes.size(), 54);
  ASSERT_TRUE(bytes.startsWith("BM"));
  const QSize window = Layout().window;
  EXPECT_EQ(int(LittleEndian(bytes, 18, 4)), window.width());
  // A positive height means rows stored bottom-up; a top-down bitmap has a negative one and would
  // fail.
  EXPECT_EQ(int(LittleEndian(bytes, 22, 4)), window.height());
  EXPECT_EQ(LittleEndian(bytes, 28, 2), 24u);  // bits per pixel
  EXPECT_EQ(LittleEndian(bytes, 30, 4), 0u);   // BI_RGB
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) / 4 * 4 = 16.
  const int row = (window.width() * 3 + 3) / 4 * 4;
  // The pixels follow the headers directly and nothing follows them, so there is no room for a
  // palette or a longer header.
  EXPECT_EQ(bytes.size(), 54 + row * window.height());
}

// A pixel is the key exactly or plainly something else: nothing pink, nothing near the key, and
// on the silhouette's edge (figure touching the key) nothing that is even a soft blend with it.
TEST(SkinBackgroundTest, HasTheKeyColourAroundTheFigureWithoutAFringe) {
  const QImage image = Background();
  const QRgb key = Layout().key;
  const int right = image.width() - 1, bottom = image.height() - 1;
  EXPECT_TRUE(At(image, 0, 0) == key && At(image, right, 0) == key && At(image, 0, bottom) == key &&
              At(image, right, bottom) == key);
  int fringe = 0, softEdge = 0;
  for (int y = 0; y <= bottom; ++y)
    for (int x = 0; x <= right; ++x) {
      const QRgb c = At(image, x, y);
      // The exact key is allowed everywhere here; only other colours are measured against it.
      if (c == key) continue;
      // The straight-line distance in RGB, from 0 for the key itself to about 441 between black
      // and white.
      const double distance =
          std::hypot(qRed(c) - qRed(key), qGreen(c) - qGreen(key), qBlue(c) - qBlue(key));
      // Strong red with blue between green and red: (220, 60, 140) is pinkish, since 140 > 60 + 40
      // and 140 < 220.
      const bool pinkish = qRed(c) > 150 && qBlue(c) > qGreen(c) + 40 && qBlue(c) < qRed(c);
      fringe += distance < 48 || pinkish;
      bool edge = false;
      // The four direct neighbours; one that touches only at a corner doesn't make an edge.
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        // The bounds come first, because a pixel on the image's border has neighbours outside it.
        edge |= nx >= 0 && ny >= 0 && nx <= right && ny <= bottom && At(image, nx, ny) == key;
      }
      // Stricter than the fringe limit: a colour 80 away from the key passes inside the figure but
      // fails beside the key.
      softEdge += edge && distance < 120;
    }
  EXPECT_EQ(fringe, 0);
  EXPECT_EQ(softEdge, 0);
}

TEST(SkinBackgroundTest, IsFigureAllOverTheDial) {
  const QImage image = Background();
  const QPointF centre = Layout().DialCentre();
  int holes = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Measured from the middle of the pixel, hence the half.
      const double dx = x + 0.5 - centre.x(), dy = y + 0.5 - centre.y();
      // Comparing squares avoids a root. A pixel whose middle is exactly 97 from the centre still
      // belongs to the circle.
      if (dx * dx + dy * dy <= 97.0 * 97.0) holes += At(image, x, y) == Layout().key;
    }
  EXPECT_EQ(holes, 0);
}

// Under every control that shows something, the background is figure, never key: under the
// whole rectangle, or under every pixel that the control's picture shows.
struct Covered {
  const char* name;
  Field control;
  const char* picture;  // or nullptr for the whole rectangle
};

void PrintTo(const Covered& covered, std::ostream* out) {
  *out << covered.name;
}

class SkinBackgroundUnderTest : public testing::TestWithParam<Covered> {};

TEST_P(SkinBackgroundUnderTest, IsFigureNeverKey) {
  const QImage image = Background();
  const QRect r = GetParam().control(Layout());
  QImage shown(r.size(), QImage::Format_RGBA8888);
  // Opaque white stands for "shown everywhere", so the loop below serves both the whole rectangle
  // and a picture.
  shown.fill(Qt::white);
  if (GetParam().picture != nullptr) shown = Rgba(QString::fromLatin1(GetParam().picture));
  // Keeps the loop within the picture, and catches one that didn't load, whose size is 0 by 0.
  ASSERT_EQ(shown.size(), r.size());
  int holes = 0;
  // Each point is looked up in the picture as it is and in the background moved by the rectangle's
  // corner. Any alpha above 0 counts as shown, since the key would show through a soft edge too.
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x)
      holes += qAlpha(shown.pixel(x, y)) > 0 && At(image, r.x() + x, r.y() + y) == Layout().key;
  EXPECT_EQ(holes, 0);
}

// Start/Stop, Reset and Next have clear corners where the key may lie, so they are checked under
// their pictures, normal and lit. The dot's picture has clear corners as well, but its whole
// rectangle must be figure.
INSTANTIATE_TEST_SUITE_P(
    Skin, SkinBackgroundUnderTest,
    testing::Values(
        Covered{"readout", [](const SkinLayout& l) { return l.readout; }, nullptr},
        Covered{"list", [](const SkinLayout& l) { return l.list; }, nullptr},
        Covered{"dot", [](const SkinLayout& l) { return l.dot; }, nullptr},
        Covered{"minimise", kMinimise, nullptr}, Covered{"close", kClose, nullptr},
        Covered{"delete", kDelete, nullptr}, Covered{"clear", kClear, nullptr},
        Covered{"save", kSave, nullptr},
        Covered{"deleteCaption", [](const SkinLayout& l) { return l.captions[0]; }, nullptr},
        Covered{"clearCaption", [](const SkinLayout& l) { return l.captions[1]; }, nullptr},
        Covered{"saveCaption", [](const SkinLayout& l) { return l.captions[2]; }, nullptr},
        Covered{"s0", kStartStop, "s0.png"}, Covered{"s1", kStartStop, "s1.png"},
        Covered{"l0", kReset, "l0.png"}, Covered{"l1", kReset, "l1.png"},
        Covered{"r0", kNext, "r0.png"}, Covered{"r1", kNext, "r1.png"}),
    [](const testing::TestParamInfo<Covered>& info) { return std::string(info.param.name); });

}  // namespace
