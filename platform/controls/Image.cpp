#include "platform/controls/Image.h"

#include <algorithm>

#include <QPainter>
#include <QWidget>

#include "platform/Exceptions.h"
#include "platform/PNGImage.h"
#include "platform/controls/Forms.h"

class TImage::View final : public QWidget {
 public:
  explicit View(TImage& Image) : FImage(Image) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const QImage& picture = FImage.FShown;
    if (picture.isNull()) return;
    QPainter painter(this);
    QPoint at(0, 0);
    if (FImage.FCenter) at = QPoint((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    painter.drawImage(at, picture);
  }

 private:
  TImage& FImage;
};

const TClassInfo& TImage::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TImage, TControl>("TImage", [](auto& c) {
    c.Boolean("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false);
    c.Boolean("Center", &TImage::Center, &TImage::SetCenter, false);
    c.Boolean("Transparent", &TImage::Transparent, &TImage::SetTransparent, false);
    c.Event("OnClick", &TImage::OnClick);
    c.Event("OnMouseDown", &TImage::OnMouseDown);
    c.Event("OnMouseEnter", &TImage::OnMouseEnter);
    c.Event("OnMouseLeave", &TImage::OnMouseLeave);
  });
  return info;
}

TImage::TImage(TComponent* AOwner) : TControl(AOwner) { SetWidget(new View(*this)); }

void TImage::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (FAutoSize && !FPicture.isNull()) SetBounds(Left(), Top(), FPicture.width(), FPicture.height());
}

void TImage::SetCenter(bool Value) {
  FCenter = Value;
  Widget()->update();
}

void TImage::SetTransparent(bool Value) {
  FTransparent = Value;
  PrepareShown();
  Widget()->update();
}

void TImage::PrepareShown() {
  // A picture with an alpha channel is drawn with it. A transparent picture without one leaves
  // out every pixel of the colour of its bottom-left pixel, so what lies beneath shows there.
  if (!FTransparent || FPicture.isNull() || FPicture.hasAlphaChannel()) {
    FShown = FPicture;
    FVisible = VisibleBounds(FShown);
    return;
  }
  const QRgb clear = FPicture.pixel(0, FPicture.height() - 1) & 0xFFFFFF;
  // Premultiplied: the form Qt draws without converting on every paint.
  FShown = FPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < FShown.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(FShown.scanLine(y));
    for (int x = 0; x < FShown.width(); ++x)
      if ((line[x] & 0xFFFFFF) == clear) line[x] = 0;
  }
  FVisible = VisibleBounds(FShown);
}

void TImage::SetPicture(const QImage& Picture) {
  const QRect before = DrawnArea();
  FPicture = Picture;  // Qt's images share their pixels until one of them is changed
  PrepareShown();
  if (FAutoSize && !FPicture.isNull()) SetBounds(Left(), Top(), FPicture.width(), FPicture.height());
  // Repaint only where the old or the new picture has visible pixels: a turning hand touches a
  // small part of its box, and everything under the box would be painted again with it.
  const QRect after = DrawnArea();
  const QPoint origin(Left(), Top());
  Widget()->update(QRegion(before.translated(-origin)) + QRegion(after.translated(-origin)));
  if (TForm* form = ParentForm()) form->PictureChanged(after);
}

QRect TImage::DrawnArea() const {
  if (FShown.isNull()) return {};
  QPoint at(0, 0);
  if (FCenter) at = QPoint((Width() - FShown.width()) / 2, (Height() - FShown.height()) / 2);
  return FVisible.translated(at + QPoint(Left(), Top())).intersected(QRect(Left(), Top(), Width(), Height()));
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
  int left = argb.width(), right = -1, top = argb.height(), bottom = -1;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TImage::SetPicture(const TPNGObject& Picture) {
  if (Picture.Empty()) {
    SetPicture(QImage());
    return;
  }
  const bool alpha = Picture.ColorType() == COLOR_RGBALPHA;
  QImage image(Picture.Width(), Picture.Height(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < Picture.Height(); ++y) {
    const uint8_t* rgb = Picture.Scanline(y);
    const uint8_t* a = alpha ? Picture.AlphaScanline(y) : nullptr;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < Picture.Width(); ++x)
      out[x] = qRgba(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2], a ? a[x] : 255);
  }
  // Drawn many times, changed ten times a second at most: keep it in the form Qt draws fastest.
  SetPicture(alpha ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied) : image);
}

void TImage::LoadBitmapFromStream(TStream& Stream) {
  const int64_t size = Stream.Size() - Stream.Position();
  QByteArray bytes(static_cast<qsizetype>(size > 0 ? size : 0), Qt::Uninitialized);
  Stream.ReadBuffer(bytes.data(), bytes.size());
  QImage image;
  if (!image.loadFromData(bytes, "BMP")) throw EInvalidGraphic("Bitmap image is not valid");
  SetPicture(image);
}
