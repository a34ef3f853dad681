// A 24-bit bitmap drawn straight from its file's bytes, for the window's memory: the skin's
// background stays in the asset store for the whole run, and drawn from a 32-bit copy of its own
// it would be held twice. Decoding the whole bitmap and drawing that (TImage::Picture) is the
// reference it gives the same pixels as.
#include <algorithm>

#include <QImage>
#include <QPainter>

#include "platform/controls/Image.h"

void TImage::PaintBitmap(QPainter& Painter, const QRect& Area) const {
  const QPoint origin = Origin();
  const QRect part = Area.translated(-origin).intersected(QRect(QPoint(), FSize));
  if (part.isEmpty()) return;
  // Converted a band of rows at a time, so that even the whole picture takes a few kilobytes
  // while it is drawn. A band that ends up clear is still drawn: it is rare and costs nothing.
  constexpr int kBandBytes = 32 * 1024;
  const int bandRows =
      std::clamp(kBandBytes / (part.width() * static_cast<int>(sizeof(QRgb))), 1, part.height());
  QImage band(part.width(), bandRows,
              FKey ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (band.isNull()) return;
  for (int top = part.top(); top <= part.bottom(); top += bandRows) {
    const int rows = std::min(bandRows, part.bottom() + 1 - top);
    for (int y = 0; y < rows; ++y)
      FBitmap->ReadRow(top + y, part.left(), part.width(),
                       reinterpret_cast<QRgb*>(band.scanLine(y)), FKey);
    Painter.drawImage(origin + QPoint(part.left(), top), band, QRect(0, 0, part.width(), rows));
  }
}
