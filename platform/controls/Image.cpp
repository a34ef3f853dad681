#include "platform/controls/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "platform/Exceptions.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "platform/controls/Forms.h"
#include "platform/controls/RgbBitmap.h"
#include "platform/controls/WindowSystem.h"

class TImage::View final : public QWidget {
 public:
  explicit View(TImage& Image) : FImage(Image) {}

 protected:
  void paintEvent(QPaintEvent* Event) override {
    if (!FImage.FBitmap && FImage.FShown.isNull()) return;
    QPainter painter(this);
    FImage.Paint(painter, Event->region().boundingRect());
  }

 private:
  TImage& FImage;
};

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {
  SetWidget(new View(*this));
}

void TImage::Paint(QPainter& Painter, const QRect& Area) const {
  if (FBitmap) return PaintBitmap(Painter, Area);
  if (!FShown.isNull()) Painter.drawImage(Origin() + FShownAt, FShown);
}

void TImage::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (FAutoSize && !FSize.isEmpty()) SetBounds(Left(), Top(), FSize.width(), FSize.height());
}

void TImage::SetCenter(bool Value) {
  FCenter = Value;
  Widget()->update();
}

void TImage::SetTransparent(bool Value) {
  FTransparent = Value;
  if (FKey && !FTransparent) Unkey();
  if (!FKey && NeedsKey()) Key();
  Widget()->update();
}

bool TImage::NeedsKey() const {
  // A picture with an alpha channel is drawn with it; only one without leaves out a colour.
  return FTransparent && !FKey && (FBitmap || (!FShown.isNull() && !FShown.hasAlphaChannel()));
}

void TImage::Key() {
  // Every pixel of the colour of the bottom-left pixel becomes 0, so what lies beneath shows
  // there, and every other pixel opaque: the premultiplied form Qt draws without converting on
  // every paint. The picture is kept only in this form; the key colour is remembered, so the
  // picture can be given back exactly (Unkey, Picture). Where the picture is already 32-bit
  // RGB and held nowhere else, this takes no memory beyond it. A bitmap drawn from its bytes
  // leaves the colour out as it is drawn.
  if (FBitmap) {
    const QRgb key = FBitmap->Pixel(0, FBitmap->Size().height() - 1) & 0xFFFFFF;
    FKey = key;
    FVisible = FBitmap->BoundsWithout(key);
    return;
  }
  const QRgb key = FShown.pixel(0, FShown.height() - 1) & 0xFFFFFF;
  FShown = std::move(FShown).convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < FShown.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(FShown.scanLine(y));
    for (int x = 0; x < FShown.width(); ++x)
      line[x] = (line[x] & 0xFFFFFF) == key ? 0 : line[x] | 0xFF000000;
  }
  FShown.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  FKey = key;
  FVisible = VisibleBounds(FShown);
}

void TImage::Unkey() {
  if (FBitmap) {
    FKey.reset();
    FVisible = QRect(QPoint(), FSize);
    return;
  }
  const QRgb opaqueKey = *FKey | 0xFF000000;
  for (int y = 0; y < FShown.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(FShown.scanLine(y));
    for (int x = 0; x < FShown.width(); ++x)
      if (line[x] == 0) line[x] = opaqueKey;
  }
  FShown.reinterpretAsFormat(QImage::Format_RGB32);
  FKey.reset();
  FVisible = FShown.rect();
}

QImage TImage::Picture() const {
  if (FSize.isEmpty()) return QImage();
  if (FBitmap) return FBitmap->Image();
  if (FKey) {
    QImage picture(FSize, QImage::Format_RGB32);
    const QRgb opaqueKey = *FKey | 0xFF000000;
    for (int y = 0; y < FShown.height(); ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(FShown.constScanLine(y));
      auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < FShown.width(); ++x) to[x] = from[x] == 0 ? opaqueKey : from[x];
    }
    return picture;
  }
  if (FShown.size() == FSize) return FShown;
  // The visible part of a picture with alpha, back in its clear surroundings.
  QImage picture(FSize, QImage::Format_ARGB32_Premultiplied);
  picture.fill(0);
  for (int y = 0; y < FShown.height(); ++y)
    std::memcpy(picture.scanLine(FShownAt.y() + y) + FShownAt.x() * sizeof(QRgb),
                FShown.constScanLine(y), static_cast<size_t>(FShown.width()) * sizeof(QRgb));
  return picture;
}

void TImage::SetPicture(const QImage& Picture) {
  // Qt's images share their pixels until one of them is changed: the control's copy costs
  // nothing until then.
  Show(Picture, QPoint(), Picture.size(), DrawnArea(), std::nullopt);
}

void TImage::Show(QImage Shown, QPoint ShownAt, QSize Size, const QRect& Before,
                  const std::optional<QRect>& Visible, std::optional<TRgbBitmap> Bitmap) {
  FShown = std::move(Shown);
  FBitmap = std::move(Bitmap);
  FShownAt = ShownAt;
  FSize = Size;
  FKey.reset();
  if (NeedsKey())
    Key();
  else if (Visible)
    FVisible = *Visible;
  else
    FVisible = FBitmap ? QRect(QPoint(), FSize) : VisibleBounds(FShown);
  if (FAutoSize && !FSize.isEmpty()) SetBounds(Left(), Top(), FSize.width(), FSize.height());
  // Repaint only where the old or the new picture has visible pixels: a turning hand touches a
  // small part of its box, and everything under the box would be painted again with it.
  const QRect after = DrawnArea();
  const QPoint origin(Left(), Top());
  const QRegion changed = QRegion(Before.translated(-origin)) + QRegion(after.translated(-origin));
  // Painted at once where the window is on screen and the compositor does not pace its frames:
  // a deferred paint wakes the event loop once more for each turn of a hand turned ten times a
  // second.
  QWidget* view = Widget();
  const QWindow* window = view->window()->windowHandle();
  if (view->isVisible() && window && window->isExposed() && !CompositorPacesFrames())
    view->repaint(changed);
  else
    view->update(changed);
  if (TForm* form = ParentForm()) form->PictureChanged(after);
}

QPoint TImage::Origin() const {
  if (!FCenter) return QPoint(0, 0);
  return QPoint((Width() - FSize.width()) / 2, (Height() - FSize.height()) / 2);
}

QRect TImage::DrawnArea() const {
  if (FSize.isEmpty() || FVisible.isEmpty()) return {};
  return FVisible.translated(Origin() + QPoint(Left(), Top()))
      .intersected(QRect(Left(), Top(), Width(), Height()));
}

QRect TImage::VisibleBounds(const QImage& Shown) {
  // Only the pixels that are drawn count: for a picture with alpha, the bounds of its pixels
  // that are not fully transparent.
  if (Shown.isNull()) return {};
  if (!Shown.hasAlphaChannel()) return Shown.rect();
  const QImage argb = Shown.format() == QImage::Format_ARGB32_Premultiplied ||
                              Shown.format() == QImage::Format_ARGB32
                          ? Shown
                          : Shown.convertToFormat(QImage::Format_ARGB32);
  return BoundsOfShown(argb.width(), argb.height(), [&](int X, int Y) {
    return qAlpha(reinterpret_cast<const QRgb*>(argb.constScanLine(Y))[X]) != 0;
  });
}

QImage TImage::TakeBuffer(QSize Size, QImage::Format Format) {
  QImage buffer = std::move(FShown);
  FShown = QImage();
  FBitmap.reset();
  FKey.reset();
  if (buffer.size() == Size && buffer.format() == Format && buffer.isDetached()) return buffer;
  // The old pixels go before the new ones are taken, not after: the two are never held at once.
  buffer = QImage();
  return QImage(Size, Format);
}

namespace {

// A premultiplied pixel from 8-bit samples, as Qt's own conversion of ARGB32 gives it.
inline QRgb Premultiplied(const uint8_t* Colour, uint8_t Alpha) {
  return qPremultiply(qRgba(Colour[0], Colour[1], Colour[2], Alpha));
}

// The first and last samples of an alpha row that are not 0, eight at a time; First is Count
// when there is none.
void AlphaSpan(const uint8_t* Alpha, int Count, int& First, int& Last) {
  First = Count;
  Last = -1;
  int x = 0;
  for (; x + 8 <= Count; x += 8) {
    uint64_t word;
    std::memcpy(&word, Alpha + x, 8);
    if (word == 0) continue;
    if (First == Count) First = x + (__builtin_ctzll(word) >> 3);
    Last = x + ((63 - __builtin_clzll(word)) >> 3);
  }
  for (; x < Count; ++x)
    if (Alpha[x] != 0) {
      First = std::min(First, x);
      Last = x;
    }
}

}  // namespace

void TImage::SetPicture(const TPNGObject& Picture) {
  if (Picture.Empty()) {
    SetPicture(QImage());
    return;
  }
  const QRect before = DrawnArea();
  const QSize size(Picture.Width(), Picture.Height());
  if (Picture.ColorType() != COLOR_RGBALPHA) {
    QImage image = TakeBuffer(size, QImage::Format_RGB32);
    if (image.isNull()) return Show(QImage(), QPoint(), QSize(), before, std::nullopt);
    for (int y = 0; y < size.height(); ++y) {
      const uint8_t* rgb = Picture.Scanline(y);
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < size.width(); ++x)
        out[x] = qRgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
    }
    Show(std::move(image), QPoint(), size, before, std::nullopt);
    return;
  }

  // Only the part that holds the visible pixels is kept (see FShown). Rows are first compared
  // whole with a clear row, which finds the mostly clear rows of the turned hand fastest.
  const std::vector<uint8_t> clear(static_cast<size_t>(size.width()), 0);
  int left = size.width(), right = -1, top = size.height(), bottom = -1;
  for (int y = 0; y < size.height(); ++y) {
    const uint8_t* alpha = Picture.AlphaScanline(y);
    if (std::memcmp(alpha, clear.data(), clear.size()) == 0) continue;
    int first = 0, last = 0;
    AlphaSpan(alpha, size.width(), first, last);
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return Show(QImage(), QPoint(), size, before, QRect());
  const QRect visible(QPoint(left, top), QPoint(right, bottom));

  // Drawn many times, changed ten times a second at most: kept in the premultiplied form Qt
  // draws fastest, written straight from the samples. Eight alpha samples are looked at
  // together: clear ones are 0, and opaque ones need no multiplying.
  QImage image = TakeBuffer(visible.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return Show(QImage(), QPoint(), QSize(), before, std::nullopt);
  const int width = visible.width();
  for (int y = 0; y < visible.height(); ++y) {
    const uint8_t* rgb = Picture.Scanline(top + y) + 3 * left;
    const uint8_t* alpha = Picture.AlphaScanline(top + y) + left;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      uint64_t alphas;
      std::memcpy(&alphas, alpha + x, 8);
      if (alphas == 0) {
        std::memset(out + x, 0, 8 * sizeof(QRgb));
      } else if (alphas == ~uint64_t{0}) {
        for (int i = x; i < x + 8; ++i) out[i] = qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
      } else {
        for (int i = x; i < x + 8; ++i) out[i] = Premultiplied(rgb + 3 * i, alpha[i]);
      }
    }
    for (; x < width; ++x) out[x] = Premultiplied(rgb + 3 * x, alpha[x]);
  }
  Show(std::move(image), visible.topLeft(), size, before, visible);
}

void TImage::WritePicture(int32_t Width, int32_t Height, const TRect& Area,
                          const TPixelFill& Fill) {
  const QSize size(Width, Height);
  if (size.isEmpty()) return SetPicture(QImage());
  const QRect before = DrawnArea();
  const QRect area =
      QRect(Area.Left, Area.Top, Area.Width(), Area.Height()).intersected(QRect(QPoint(), size));
  if (area.isEmpty()) return Show(QImage(), QPoint(), size, before, QRect());
  // Only Area is kept, as SetPicture keeps only the part that holds the visible pixels: the
  // rest is clear.
  QImage image = TakeBuffer(area.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return Show(QImage(), QPoint(), QSize(), before, std::nullopt);
  auto* const pixels = reinterpret_cast<uint32_t*>(image.bits());
  const ptrdiff_t stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  Fill(pixels, stride, TRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
  // Premultiplied in place as SetPicture premultiplies, and the visible pixels' bounds taken.
  int left = area.width(), right = -1, top = area.height(), bottom = -1;
  for (int y = 0; y < area.height(); ++y) {
    uint32_t* const row = pixels + y * stride;
    int first = -1, last = -1;
    for (int x = 0; x < area.width(); ++x) {
      const uint32_t alpha = row[x] >> 24;
      if (alpha == 0) {
        row[x] = 0;
        continue;
      }
      if (alpha != 255) row[x] = qPremultiply(row[x]);
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return Show(QImage(), QPoint(), size, before, QRect());
  Show(std::move(image), area.topLeft(), size, before,
       QRect(QPoint(left, top), QPoint(right, bottom)).translated(area.topLeft()));
}

namespace {

bool LoadBitmap(QImage& Image, const QByteArray& Bytes) {
  if (std::optional<QImage> decoded = DecodeRgbBitmap(Bytes)) {
    Image = std::move(*decoded);
    return true;
  }
  return Image.loadFromData(Bytes, "BMP");
}

}  // namespace

void TImage::LoadBitmapFromStream(TStream& Stream) {
  const QRect before = DrawnArea();
  const int64_t size = std::max<int64_t>(Stream.Size() - Stream.Position(), 0);
  QImage image;
  bool loaded = false;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
    // The bytes are read where they lie: the background's are half a megabyte. A 24-bit bitmap
    // is drawn from them, sharing them with the stream.
    const std::shared_ptr<const std::vector<uint8_t>> shared = memory->Share();
    const uint8_t* at = size > 0 ? shared->data() + memory->Position() : nullptr;
    if (std::optional<TRgbBitmap> bitmap = TRgbBitmap::Of(at, static_cast<size_t>(size), shared)) {
      memory->Seek(size, TSeekOrigin::soCurrent);
      const QSize pictureSize = bitmap->Size();
      Show(QImage(), QPoint(), pictureSize, before, std::nullopt, std::move(bitmap));
      return;
    }
    const QByteArray bytes = at ? QByteArray::fromRawData(reinterpret_cast<const char*>(at),
                                                          static_cast<qsizetype>(size))
                                : QByteArray();
    loaded = image.loadFromData(bytes, "BMP");
    memory->Seek(size, TSeekOrigin::soCurrent);
  } else {
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    Stream.ReadBuffer(bytes.data(), bytes.size());
    loaded = LoadBitmap(image, bytes);
  }
  if (!loaded) throw EInvalidGraphic("Bitmap image is not valid");
  const QSize pictureSize = image.size();
  Show(std::move(image), QPoint(), pictureSize, before, std::nullopt);
}
