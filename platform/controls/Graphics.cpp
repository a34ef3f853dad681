/*
 * Draws on bitmaps held in memory through Qt. A canvas starts a painter on its bitmap's image at
 * the first drawing call and keeps it for the calls that follow; the bitmap ends it before its
 * pixels are handed out, converted or replaced. Measuring and drawing text share one cached Qt
 * font, checked against the canvas's font on each use, so text is placed and measured with the
 * same metrics.
 */
#include "platform/controls/Graphics.h"

#include <cmath>
#include <cstring>
#include <new>

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QString>

QColor ColorToQColor(TColor Color) {
  // The system colour flag is bit 31, so such a colour is negative as an int32_t. The low byte is
  // its index: clWindow (0x80000005) gives 5 and so Base, while clBtnFace (index 15) takes the
  // default, Button.
  if (Color < 0) {
    const QPalette palette = QApplication::palette();
    switch (Color & 0xFF) {
      case 5:
        return palette.color(QPalette::Base);
      case 8:
        return palette.color(QPalette::Text);
      case 13:
        return palette.color(QPalette::Highlight);
      case 14:
        return palette.color(QPalette::HighlightedText);
      case 18:
        return palette.color(QPalette::ButtonText);
      default:
        return palette.color(QPalette::Button);
    }
  }
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

QFont TFont::ToQFont() const {
  QFont font(QString::fromStdString(Name));
  // Qt accepts only a pixel size above 0: -11 and 11 both give 11, and a height of 0 falls back to
  // 11.
  font.setPixelSize(Height < 0 ? -Height : (Height > 0 ? Height : 11));
  font.setBold(Style & (1u << fsBold));
  font.setItalic(Style & (1u << fsItalic));
  font.setUnderline(Style & (1u << fsUnderline));
  font.setStrikeOut(Style & (1u << fsStrikeOut));
  if (Quality == fqAntialiased) font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

// ---------------------------------------------------------------------------------------------
// TCanvas

namespace {

QString Latin1(std::string_view Text) {
  return QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size()));
}

}  // namespace

TCanvas::TCanvas(QImage& Target) : FTarget(Target) {}

TCanvas::~TCanvas() = default;

void TCanvas::UpdateFont() {
  // Callers change the font through the pointer from Font(), which reports nothing, so the fields
  // are compared here. Colour is left out because TextOut sets it on the pen.
  if (FFontMade && FFont.Name == FMade.Name && FFont.Height == FMade.Height &&
      FFont.Style == FMade.Style && FFont.Quality == FMade.Quality)
    return;
  FMade.Assign(&FFont);
  FFontMade = true;
  FPainterFontCurrent = false;
  FQtFont = FFont.ToQFont();
  FAscent = QFontMetrics(FQtFont).ascent();
  const QFontMetricsF metrics(FQtFont);
  FLineHeight = static_cast<int>(std::ceil(metrics.ascent() + metrics.descent()));
}

QPainter& TCanvas::Painter() {
  if (!FPainter) {
    FPainter = std::make_unique<QPainter>(&FTarget);
    // A new painter starts with its own default font, so TextOut has to set ours again.
    FPainterFontCurrent = false;
  }
  return *FPainter;
}

void TCanvas::Release() {
  FPainter.reset();
}

void TCanvas::FillRect(const TRect& Rect) {
  if (FTarget.isNull()) return;
  Painter().fillRect(QRect(Rect.Left, Rect.Top, Rect.Width(), Rect.Height()),
                     ColorToQColor(FBrush.Color));
}

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  if (FTarget.isNull()) return;
  // This comes before the flag is tested: UpdateFont and Painter can both clear it.
  UpdateFont();
  QPainter& painter = Painter();
  if (!FPainterFontCurrent) {
    painter.setFont(FQtFont);
    FPainterFontCurrent = true;
  }
  const QColor color = ColorToQColor(FFont.Color);
  if (painter.pen().color() != color) painter.setPen(color);
  painter.drawText(QPoint(X, Y + FAscent), Latin1(Text));
}

int TCanvas::TextWidth(std::string_view Text) {
  UpdateFont();
  return QFontMetrics(FQtFont).horizontalAdvance(Latin1(Text));
}

int TCanvas::TextHeight(std::string_view) {
  UpdateFont();
  return FLineHeight;
}

// ---------------------------------------------------------------------------------------------
// TBitmap

namespace {

QImage::Format QtFormat(TPixelFormat Format) {
  return Format == pf32bit ? QImage::Format_RGB32 : QImage::Format_RGB888;
}

}  // namespace

// On the heap, so that the canvas keeps its bitmap when the bitmap is moved.
struct TBitmap::TImpl {
  // Image must stay declared before Canvas, which holds a reference to it; destruction runs in
  // reverse, ending the painter while the image still exists.
  QImage Image;
  TPixelFormat Format = pf24bit;
  TCanvas Canvas{Image};
};

TBitmap::TBitmap() : F(std::make_unique<TImpl>()) {}
TBitmap::TBitmap(TBitmap&& Other) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&& Other) noexcept = default;
TBitmap::~TBitmap() = default;

int TBitmap::Width() const {
  return F->Image.width();
}

int TBitmap::Height() const {
  return F->Image.height();
}

void TBitmap::SetSize(int Width, int Height) {
  F->Canvas.Release();
  // The old pixels go before new ones are allocated, so the two are never held together. A size of
  // 0 or less, or a failed allocation, leaves the bitmap empty.
  F->Image = QImage();
  if (Width <= 0 || Height <= 0) return;
  QImage image(Width, Height, QtFormat(F->Format));
  if (image.isNull()) throw std::bad_alloc();
  // All bits set is white in both formats.
  std::memset(image.bits(), 0xFF, static_cast<size_t>(image.sizeInBytes()));
  F->Image = std::move(image);
}

TPixelFormat TBitmap::PixelFormat() const {
  return F->Format;
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  F->Canvas.Release();
  // Remembered even while the bitmap is empty, for the next SetSize.
  F->Format = Value;
  if (!F->Image.isNull()) F->Image.convertTo(QtFormat(Value));
}

uint8_t* TBitmap::ScanLine(int Y) {
  // Painting ends before the pixels are exposed. Fetch the pointer again after SetSize or
  // SetPixelFormat, which can replace the memory.
  F->Canvas.Release();
  return F->Image.scanLine(Y);
}

const uint8_t* TBitmap::ScanLine(int Y) const {
  F->Canvas.Release();
  return F->Image.constScanLine(Y);
}

ptrdiff_t TBitmap::BytesPerLine() const {
  // Qt pads rows to 4 bytes: a pf24bit row 3 pixels wide has 9 bytes of colour but takes 12.
  return F->Image.bytesPerLine();
}

TCanvas* TBitmap::Canvas() {
  return &F->Canvas;
}

double ScreenLogicalDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}
