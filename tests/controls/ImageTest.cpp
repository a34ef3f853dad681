// The picture control: its own copy of the picture, auto size, centring and transparency; PNG
// pictures and bitmaps; and the shape of a window with a colour key, made from its pictures.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/Image.h"
#include "tests/EventsUntil.h"

namespace {

QImage Filled(int W, int H, QColor Color) {
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(Color);
  return image;
}

// The control's widget rendered over a blue form.
QImage Rendered(TImage& Image) {
  QImage out(Image.Widget()->size(), QImage::Format_RGB32);
  out.fill(Qt::blue);
  Image.Widget()->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
  return out;
}

TEST(ImageTest, KeepsItsOwnCopyAndSizesItselfToThePicture) {
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParentComponent(&form);
  image->SetAutoSize(true);
  QImage picture = Filled(30, 20, Qt::red);
  image->SetPicture(picture);
  picture.fill(Qt::green);  // the caller's picture changes; the control's does not
  EXPECT_EQ(image->Widget()->size(), QSize(30, 20));
  EXPECT_EQ(Rendered(*image).pixelColor(5, 5), QColor(Qt::red));
}

TEST(ImageTest, CentresThePictureInItsBox) {
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParentComponent(&form);
  image->SetBounds(0, 0, 20, 20);
  image->SetCenter(true);
  image->SetPicture(Filled(10, 10, Qt::red));
  const QImage shown = Rendered(*image);
  EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
}

TEST(ImageTest, ATransparentPictureLeavesOutItsBottomLeftColour) {
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParentComponent(&form);
  image->SetBounds(0, 0, 10, 10);
  QImage picture = Filled(10, 10, Qt::white);
  picture.setPixelColor(5, 5, Qt::red);
  image->SetPicture(picture);
  EXPECT_EQ(Rendered(*image).pixelColor(1, 1), QColor(Qt::white));
  image->SetTransparent(true);
  const QImage shown = Rendered(*image);
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::red));
}

}  // namespace

namespace {

// A picture drawn inside the window's shape cannot change it: the hand turning on the dial ten
// times a second must not make the window recompute its shape.
TEST(ImageTest, OnlyTheVisiblePixelsOfAPictureCount) {
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParentComponent(&form);
  image->SetBounds(10, 20, 40, 40);
  image->SetCenter(true);
  QImage hand(20, 20, QImage::Format_ARGB32);
  hand.fill(Qt::transparent);
  hand.setPixelColor(9, 2, Qt::red);
  hand.setPixelColor(10, 12, Qt::red);
  image->SetPicture(hand);
  // Centred: the picture's corner is at (10 + 10, 20 + 10); its visible pixels span x 9..10,
  // y 2..12.
  EXPECT_EQ(image->DrawnArea(), QRect(QPoint(29, 32), QPoint(30, 42)));
  hand.fill(Qt::transparent);
  image->SetPicture(hand);
  EXPECT_TRUE(image->DrawnArea().isEmpty());
}

}  // namespace

namespace {

// The same size and the same pixel() everywhere, whatever the two formats.
bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

struct PngCase {
  const char* Name;
  unsigned Type;
  int Width, Height;
  // R, G, B, A of pixel (x, y); A is ignored for RGB.
  std::function<QRgb(int x, int y)> Pixel;
};

TPNGObject MakePng(const PngCase& c) {
  TPNGObject png;
  png.CreateBlank(c.Type, 8, c.Width, c.Height);
  for (int y = 0; y < c.Height; ++y) {
    uint8_t* colour = png.Scanline(y);
    uint8_t* alpha = png.AlphaScanline(y);
    for (int x = 0; x < c.Width; ++x) {
      const QRgb p = c.Pixel(x, y);
      colour[3 * x] = static_cast<uint8_t>(qRed(p));
      colour[3 * x + 1] = static_cast<uint8_t>(qGreen(p));
      colour[3 * x + 2] = static_cast<uint8_t>(qBlue(p));
      if (alpha != nullptr) alpha[x] = static_cast<uint8_t>(qAlpha(p));
    }
  }
  return png;
}

}  // namespace

// A PNG picture is shown exactly as Qt's own conversion of the same pixels would show it:
// premultiplied with alpha, 32-bit RGB without; and only its pixels with alpha count as drawn.
TEST(ImageTest, APngPictureShowsAsQtConvertsIt) {
  const PngCase cases[] = {
      // Every alpha, eight samples of it looked at together mixing clear, faint and opaque.
      {"every alpha", COLOR_RGBALPHA, 259, 3,
       [](int x, int y) { return qRgba(x * 7 + y, 255 - x, x * 13 + 50 * y, x % 256); }},
      // Whole words of eight clear or eight opaque samples, and a faint pixel in the tail.
      {"clear with an opaque block and a faint last pixel", COLOR_RGBALPHA, 37, 20,
       [](int x, int y) {
         if (x == 36 && y == 19) return qRgba(9, 8, 7, 1);
         const bool block = x >= 9 && x <= 25 && y >= 5 && y <= 9;
         return block ? qRgba(x, y, 200, 255) : qRgba(0, 0, 0, 0);
       }},
      // Clear pixels keep no colour once premultiplied: nothing of this one is drawn.
      {"clear but coloured", COLOR_RGBALPHA, 16, 4,
       [](int x, int y) { return qRgba(x, y, 77, 0); }},
      {"RGB", COLOR_RGB, 13, 5, [](int x, int y) { return qRgb(x * 19, y * 40, 255 - x); }},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool alpha = c.Type == COLOR_RGBALPHA;
    QImage qt(c.Width, c.Height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRect drawn;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        qt.setPixel(x, y, alpha ? c.Pixel(x, y) : (c.Pixel(x, y) | 0xFF000000));
        if (!alpha || qAlpha(c.Pixel(x, y)) != 0) drawn |= QRect(x, y, 1, 1);
      }
    if (alpha) qt = qt.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    TForm form(nullptr);
    auto* image = new TImage(&form);
    image->SetParentComponent(&form);
    image->SetBounds(3, 4, 300, 30);
    image->SetCenter(true);
    image->SetPicture(MakePng(c));
    const QImage shown = image->Picture();
    EXPECT_EQ(shown.format(), qt.format());
    EXPECT_EQ(shown, qt);
    const QPoint at((300 - c.Width) / 2, (30 - c.Height) / 2);
    EXPECT_EQ(image->DrawnArea(), drawn.isNull() ? QRect() : drawn.translated(at + QPoint(3, 4)));
    // Drawn where Qt would draw the same pixels.
    QImage expected(300, 30, QImage::Format_RGB32);
    expected.fill(Qt::blue);
    QPainter painter(&expected);
    painter.drawImage(at, qt);
    painter.end();
    EXPECT_EQ(Rendered(*image), expected);
  }
}

// A picture written into the control, its area alone, shows as the same picture given whole.
// An area reaching beyond the picture is cut to it before it is filled; one wholly outside it
// is not filled at all.
TEST(ImageTest, AWrittenPictureShowsAsTheSamePictureGivenWhole) {
  const auto pixel = [](int x, int y) {
    return qRgba(x * 7 + y, 255 - x, x * 13 + 50 * y, (37 * x + 91 * y) % 256);
  };
  struct Case {
    const char* Name;
    TRect Area, Cut;
  };
  const Case cases[] = {
      {"within", {3, 2, 30, 9}, {3, 2, 30, 9}},
      {"beyond every edge", {-4, -1, 50, 20}, {0, 0, 40, 12}},
      {"wholly outside", {41, 0, 60, 12}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto inCut = [&](int x, int y) {
      return x >= c.Cut.Left && x < c.Cut.Right && y >= c.Cut.Top && y < c.Cut.Bottom;
    };
    TImage whole(nullptr), written(nullptr);
    for (TImage* image : {&whole, &written}) image->SetBounds(5, 6, 40, 12);
    whole.SetPicture(MakePng({"", COLOR_RGBALPHA, 40, 12, [&](int x, int y) {
                                return inCut(x, y) ? pixel(x, y) : qRgba(0, 0, 0, 0);
                              }}));
    bool filled = false;
    written.WritePicture(
        40, 12, c.Area, [&](uint32_t* Pixels, ptrdiff_t Stride, const TRect& Area) {
          filled = true;
          EXPECT_EQ(std::vector<int>({Area.Left, Area.Top, Area.Right, Area.Bottom}),
                    std::vector<int>({c.Cut.Left, c.Cut.Top, c.Cut.Right, c.Cut.Bottom}));
          for (int y = Area.Top; y < Area.Bottom; ++y)
            for (int x = Area.Left; x < Area.Right; ++x)
              Pixels[(y - Area.Top) * Stride + x - Area.Left] = pixel(x, y);
        });
    EXPECT_EQ(filled, c.Cut.Width() > 0);
    EXPECT_EQ(written.Picture(), whole.Picture());
    EXPECT_EQ(written.DrawnArea(), whole.DrawnArea());
  }
}

// A picture changed again and again at one size reuses the control's pixels, but never those
// that someone else still holds.
TEST(ImageTest, ANewPngPictureLeavesEarlierCopiesAlone) {
  TImage image(nullptr);
  const PngCase red{"red", COLOR_RGBALPHA, 10, 10, [](int, int) { return qRgba(255, 0, 0, 255); }};
  const PngCase blue{"blue", COLOR_RGBALPHA, 10, 10,
                     [](int, int) { return qRgba(0, 0, 255, 128); }};
  image.SetPicture(MakePng(red));
  const QImage kept = image.Picture();
  image.SetPicture(MakePng(blue));
  image.SetPicture(MakePng(red));
  image.SetPicture(MakePng(blue));
  EXPECT_EQ(kept.pixel(4, 4), qRgba(255, 0, 0, 255));
  EXPECT_EQ(image.Picture().pixel(4, 4), qPremultiply(qRgba(0, 0, 255, 128)));
}

// A transparent picture without alpha is kept only as drawn, with its key colour left out; it
// still gives back the picture it was given, and shows it whole again once no longer
// transparent. Transparency may come before or after the picture, as a form sets it first.
TEST(ImageTest, ATransparentPictureComesBackAsItWasGiven) {
  QImage rgb32(9, 7, QImage::Format_RGB32);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      rgb32.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(221, 48, 134) : qRgb(x * 20, y * 30, 5));
  const QImage rgb888 = rgb32.convertToFormat(QImage::Format_RGB888);
  for (const QImage& given : {rgb32, rgb888}) {
    for (const bool transparentFirst : {true, false}) {
      SCOPED_TRACE(std::to_string(given.format()) +
                   (transparentFirst ? ", transparent first" : ""));
      TForm form(nullptr);
      auto* image = new TImage(&form);
      image->SetParentComponent(&form);
      image->SetBounds(0, 0, 9, 7);
      if (transparentFirst) image->SetTransparent(true);
      image->SetPicture(given);
      image->SetTransparent(true);
      EXPECT_TRUE(SamePixels(image->Picture(), given));
      const QImage keyed = Rendered(*image);
      EXPECT_EQ(keyed.pixelColor(0, 6), QColor(Qt::blue));  // (0, 6) has the key colour
      EXPECT_EQ(keyed.pixelColor(1, 6), QColor(20, 180, 5));
      image->SetTransparent(false);
      EXPECT_TRUE(SamePixels(image->Picture(), given));
      EXPECT_TRUE(SamePixels(Rendered(*image), given));
    }
  }
}

namespace {

// A stream that is not a memory stream: what a file or a socket would be to the control.
class PlainStream : public TStream {
 public:
  explicit PlainStream(std::vector<uint8_t> Bytes) : FBytes(std::move(Bytes)) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(Count, Size() - FPosition));
    if (n > 0) std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    FPosition = Origin == TSeekOrigin::soBeginning ? Offset
                : Origin == TSeekOrigin::soCurrent ? FPosition + Offset
                                                   : Size() + Offset;
    return FPosition;
  }
  int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }

 private:
  std::vector<uint8_t> FBytes;
  int64_t FPosition = 0;
};

}  // namespace

// A bitmap is read from the stream's position to its end, from memory or any other stream;
// bytes that are no bitmap leave the picture as it was.
TEST(ImageTest, LoadsABitmapFromTheStreamsPosition) {
  QImage picture(11, 6, QImage::Format_RGB32);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 11; ++x) picture.setPixel(x, y, qRgb(x * 23, y * 41, 99));
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "BMP"));
  std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};  // something else before the bitmap
  bytes.insert(bytes.end(), bmp.begin(), bmp.end());

  TMemoryStream memory;
  memory.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  PlainStream plain(bytes);
  for (TStream* stream : {static_cast<TStream*>(&memory), static_cast<TStream*>(&plain)}) {
    SCOPED_TRACE(stream == &memory ? "memory" : "plain");
    TImage image(nullptr);
    stream->SetPosition(5);
    image.LoadBitmapFromStream(*stream);
    EXPECT_TRUE(SamePixels(image.Picture(), picture));
    EXPECT_EQ(stream->Position(), stream->Size());

    stream->SetPosition(1);  // not the start of a bitmap
    EXPECT_THROW(image.LoadBitmapFromStream(*stream), EInvalidGraphic);
    EXPECT_TRUE(SamePixels(image.Picture(), picture));
  }
}

namespace {

// Picture as a 24-bit BMP file, its rows stored bottom-up (as Qt writes them) or top-down.
std::vector<uint8_t> BmpOf(const QImage& Picture, bool TopDown) {
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(Picture.save(&buffer, "BMP"));
  std::vector<uint8_t> bytes(bmp.begin(), bmp.end());
  if (TopDown) {
    const auto le32 = [&](size_t at) {
      return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                   bytes[at + 3] << 24);
    };
    const size_t pixels = le32(10);
    const size_t stride = (static_cast<size_t>(Picture.width()) * 3 + 3) / 4 * 4;
    const int rows = Picture.height();
    for (int y = 0; y < rows / 2; ++y)
      std::swap_ranges(bytes.begin() + static_cast<ptrdiff_t>(pixels + stride * y),
                       bytes.begin() + static_cast<ptrdiff_t>(pixels + stride * (y + 1)),
                       bytes.begin() + static_cast<ptrdiff_t>(pixels + stride * (rows - 1 - y)));
    const uint32_t height = static_cast<uint32_t>(-rows);
    for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<uint8_t>(height >> (8 * i));
  }
  return bytes;
}

}  // namespace

// A bitmap read from a memory stream is drawn from the stream's bytes. It shows exactly what the
// same bitmap decoded shows (as from any other stream): whole or in part, keyed or not, centred
// in a larger box, rows stored either way, wide enough to be drawn in several bands; and a
// change to the stream afterwards leaves the picture as it was.
TEST(ImageTest, ABitmapDrawnFromTheStreamsBytesShowsWhatItsDecodedPictureShows) {
  QImage skin(VINTARO_SOURCE_DIR "/resources/oknon.bmp");
  ASSERT_FALSE(skin.isNull());
  QImage small(5, 3, QImage::Format_RGB32);  // rows padded to four bytes
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      small.setPixel(x, y, (x + y) % 2 ? qRgb(x * 50, y * 90, 7) : 0x8630DD);
  const struct {
    const char* Name;
    QImage Picture;
    bool TopDown;
  } pictures[] = {{"skin", skin, false}, {"small", small, false}, {"top-down", small, true}};
  for (const auto& c : pictures) {
    const std::vector<uint8_t> bmp =
        BmpOf(c.Picture.convertToFormat(QImage::Format_RGB32), c.TopDown);
    const QSize box = c.Picture.size() + QSize(6, 5);
    const QRect middle(box.width() / 4, box.height() / 3, box.width() / 2, box.height() / 3);
    const std::vector<QRegion> regions = {
        QRegion(QRect(QPoint(), box)), QRegion(middle),
        QRegion(QRect(0, 0, 4, 3)) + QRegion(middle.translated(1, 2)),  // two parts, one clear
    };
    for (const bool transparent : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (transparent ? ", transparent" : ""));
      TForm form(nullptr);
      auto* fromStream = new TImage(&form);
      auto* decoded = new TImage(&form);
      TMemoryStream memory;
      memory.WriteBuffer(bmp.data(), static_cast<int64_t>(bmp.size()));
      memory.SetPosition(0);
      PlainStream plain(bmp);
      for (auto [image, stream] : {std::pair<TImage*, TStream*>{fromStream, &memory},
                                   std::pair<TImage*, TStream*>{decoded, &plain}}) {
        image->SetParentComponent(&form);
        image->SetBounds(2, 1, box.width(), box.height());
        image->SetCenter(true);
        image->SetTransparent(transparent);
        image->LoadBitmapFromStream(*stream);
      }
      memory.Memory()[bmp.size() - 1] ^= 0xFF;  // the stream changes; the picture does not
      memory.Clear();
      EXPECT_TRUE(SamePixels(fromStream->Picture(), c.Picture));
      EXPECT_EQ(fromStream->DrawnArea(), decoded->DrawnArea());
      for (const QRegion& region : regions) {
        SCOPED_TRACE(region.boundingRect().width());
        QImage drawn(box, QImage::Format_RGB32), expected(box, QImage::Format_RGB32);
        drawn.fill(Qt::blue);
        expected.fill(Qt::blue);
        fromStream->Widget()->render(&drawn, QPoint(), region, QWidget::DrawChildren);
        decoded->Widget()->render(&expected, QPoint(), region, QWidget::DrawChildren);
        EXPECT_EQ(drawn, expected);
      }
      // No longer transparent, and transparent again.
      fromStream->SetTransparent(!transparent);
      decoded->SetTransparent(!transparent);
      EXPECT_EQ(fromStream->DrawnArea(), decoded->DrawnArea());
      EXPECT_EQ(Rendered(*fromStream), Rendered(*decoded));
    }
  }
}

namespace {

// A window keyed on magenta whose background picture is magenta but for the rectangles
// given, each in its own colour.
struct KeyedWindow {
  static constexpr TColor kKey = 0x8630DD;  // BGR: (221, 48, 134)
  TForm Form{nullptr};
  TImage* Background = new TImage(&Form);

  explicit KeyedWindow(const std::vector<QRect>& Shown) {
    Form.SetClientWidth(100);
    Form.SetClientHeight(80);
    Form.SetColor(kKey);
    Form.TransparentColor = true;
    Form.TransparentColorValue = kKey;
    Background->SetParentComponent(&Form);
    Background->SetBounds(0, 0, 100, 80);
    Background->SetTransparent(true);
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(ColorToQColor(kKey));
    QPainter painter(&picture);
    int shade = 0;
    for (const QRect& r : Shown) painter.fillRect(r, QColor(10 + 40 * shade++, 200, 30));
    painter.end();
    Background->SetPicture(picture);
  }
};

QRegion RegionOf(const std::vector<QRect>& Rects) {
  QRegion region;
  for (const QRect& r : Rects) region += r;
  return region;
}

}  // namespace

// The window shows exactly its pixels that are not of the key colour: shapes across the bands
// of rows the shape is composed in, rows whose runs change and rows that repeat the row above.
TEST(ImageTest, AKeyedWindowShowsExactlyItsPixelsNotOfTheKey) {
  const std::vector<std::vector<QRect>> cases = {
      {QRect(10, 20, 50, 50)},                     // across three bands
      {QRect(0, 0, 100, 1), QRect(99, 1, 1, 79)},  // the top row and the right column
      {QRect(5, 30, 10, 4), QRect(30, 31, 10, 2), QRect(5, 64, 90, 16)},  // runs side by side
      {},                                                                 // nothing at all
  };
  for (const auto& shown : cases) {
    SCOPED_TRACE(shown.size());
    KeyedWindow window(shown);
    window.Form.UpdateShape();
    EXPECT_EQ(window.Form.Shape(), RegionOf(shown));
    // An empty shape would show the whole window: it shows one pixel instead.
    EXPECT_EQ(window.Form.Widget()->mask(), shown.empty() ? QRegion(0, 0, 1, 1) : RegionOf(shown));
  }
}

// Shown, the window goes to the window system before its shape is worked out, with a shape of
// one pixel; its first paint on the screen (not the drawing the shape is worked out from) comes
// with the whole shape in place. Shown again, it is painted within its shape all the same.
TEST(ImageTest, AShownWindowIsFirstPaintedWithinItsShape) {
  KeyedWindow window({QRect(10, 20, 50, 50)});
  QWidget& widget = *window.Form.Widget();
  struct FirstPaint : QObject {
    QWidget* Window = nullptr;
    std::vector<QRegion> Masks;  // the window's mask at each of its paints while exposed
    bool eventFilter(QObject* Watched, QEvent* Event) override {
      if (Watched == Window && Event->type() == QEvent::Paint && Window->windowHandle() &&
          Window->windowHandle()->isExposed())
        Masks.push_back(Window->mask());
      return false;
    }
  } paints;
  paints.Window = &widget;
  widget.installEventFilter(&paints);
  for (int shown = 0; shown < 2; ++shown) {
    SCOPED_TRACE(shown);
    paints.Masks.clear();
    window.Form.Show();
    EXPECT_EQ(window.Form.Shape(), QRegion(10, 20, 50, 50));
    EXPECT_EQ(widget.mask(), QRegion(10, 20, 50, 50));
    ASSERT_TRUE(EventsUntil([&] { return !paints.Masks.empty(); }));
    for (const QRegion& mask : paints.Masks) EXPECT_EQ(mask, QRegion(10, 20, 50, 50));
    widget.hide();
    QCoreApplication::processEvents();
  }
}

// A picture that comes to lie outside the current shape widens it, once the handler that set
// it is done: the window's pixels are composed afresh, its current mask notwithstanding.
TEST(ImageTest, APictureOutsideTheShapeWidensIt) {
  KeyedWindow window({QRect(10, 20, 50, 50)});
  window.Form.UpdateShape();
  auto* badge = new TImage(&window.Form);
  badge->SetParentComponent(&window.Form);
  badge->SetBounds(80, 2, 10, 10);
  QImage square(10, 10, QImage::Format_RGB32);
  square.fill(Qt::white);
  badge->SetPicture(square);
  EXPECT_EQ(window.Form.Shape(), QRegion(10, 20, 50, 50));
  QCoreApplication::processEvents();
  EXPECT_EQ(window.Form.Shape(), QRegion(10, 20, 50, 50) + QRegion(80, 2, 10, 10));
}
