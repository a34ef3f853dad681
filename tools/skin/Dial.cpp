#include "tools/skin/Dial.h"

#include <array>

#include <QLinearGradient>
#include <QPen>
#include <QRadialGradient>
#include <QRectF>
#include <QString>

#include "tools/skin/Palette.h"

namespace {

// The needle's colour across its seven columns (87 to 93) and how opaque each column is.
struct NeedleColumn {
  int x;
  QRgb rgb;
  int alpha;
};

constexpr int kNeedleTop = 7;
constexpr int kNeedleBottom = 87;
const std::array<NeedleColumn, 7> kNeedle{{
    {87, qRgb(168, 18, 26), 112},
    {88, qRgb(196, 24, 30), 255},
    {89, qRgb(232, 46, 44), 255},
    {90, qRgb(246, 84, 72), 255},
    {91, qRgb(226, 40, 40), 255},
    {92, qRgb(184, 20, 28), 255},
    {93, qRgb(168, 18, 26), 112},
}};

// How much of each column the two top rows keep: the tip narrows to a point.
int NeedleAlpha(int x, int y, int alpha) {
  if (y == kNeedleTop) {
    static const std::array<int, 7> tip{0, 40, 150, 230, 150, 40, 0};
    return tip[x - 87] * alpha / 255;
  }
  if (y == kNeedleTop + 1) {
    static const std::array<int, 7> shoulder{48, 190, 255, 255, 255, 190, 48};
    return shoulder[x - 87] * alpha / 255;
  }
  return alpha;
}

}  // namespace

void DrawChronometer(QPainter& p, const SkinLayout& layout) {
  const QPointF c = layout.DialCentre();

  // Case: a steel ring with a dark edge.
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(c, kCaseRadius, kCaseRadius);
  QLinearGradient steel(c + QPointF(-70, -80), c + QPointF(70, 80));
  steel.setColorAt(0, kSteelLight);
  steel.setColorAt(0.5, kSteel);
  steel.setColorAt(1, kSteelDark);
  p.setBrush(steel);
  p.drawEllipse(c, kCaseRadius - 2.2, kCaseRadius - 2.2);
  QLinearGradient bevel(c + QPointF(70, 80), c + QPointF(-70, -80));
  bevel.setColorAt(0, kSteelLight);
  bevel.setColorAt(1, kSteelDark);
  p.setBrush(bevel);
  p.drawEllipse(c, 93, 93);
  p.setBrush(kInk);
  p.drawEllipse(c, 91, 91);

  // Face.
  QRadialGradient face(c + QPointF(-20, -26), 120);
  face.setColorAt(0, kFaceLight);
  face.setColorAt(0.6, kFaceLight);
  face.setColorAt(1, kFaceDark);
  p.setBrush(face);
  p.drawEllipse(c, 89.5, 89.5);

  // Track: a tick for every second, longer and bolder every five.
  for (int s = 0; s < 60; ++s) {
    const double a = s * 6.0;
    if (s % 5 == 0) {
      const QColor colour = s == 0 ? QColor(226, 58, 48) : kInk;
      p.setPen(InkPen(s == 0 ? 3.2 : 2.6, colour));
      p.drawLine(Polar(c, 74.5, a), Polar(c, 85, a));
    } else {
      QPen pen(kInkSoft, 1.2);
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      p.drawLine(Polar(c, 79.5, a), Polar(c, 86, a));
    }
  }
  p.setPen(QPen(WithAlpha(kInkSoft, 140), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 86.5, 86.5);

  // Numerals, 5 to 60, upright.
  p.setFont(BoldFont("Arial", 14));
  for (int n = 5; n <= 60; n += 5) {
    const QPointF at = Polar(c, 63.5, n * 6.0);
    const QRectF box(at.x() - 14, at.y() - 9, 28, 18);
    p.setPen(n == 60 ? QColor(200, 40, 36) : kInk);
    p.drawText(box, Qt::AlignCenter, QString::number(n));
  }

  // The maker's name, small, above the hub.
  QFont small = BoldFont("Arial", 9);
  small.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  p.setFont(small);
  p.setPen(WithAlpha(kInkSoft, 220));
  p.drawText(QRectF(c.x() - 40, c.y() - 37, 80, 12), Qt::AlignCenter, QStringLiteral("VINTARO"));

  // Window for the read-out: a dark bezel around the label, which covers the orange.
  const QRectF readout(layout.readout);
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(Qt::white, 150));
  p.drawRoundedRect(readout.adjusted(-4, -3, 4, 5), 5, 5);
  p.setBrush(kInk);
  p.drawRoundedRect(readout.adjusted(-4, -4, 4, 4), 5, 5);
  p.fillRect(layout.readout, kOrange);

  // Hub ring under the dot.
  p.setBrush(kInk);
  p.drawEllipse(c, 7.5, 7.5);
}

// Set pixel by pixel: the needle's columns and rows are exact, everything else is (0, 0, 0, 0).
QImage HandPicture() {
  QImage image(180, 180, QImage::Format_RGBA8888);
  image.fill(Qt::transparent);
  for (int y = kNeedleTop; y <= kNeedleBottom; ++y) {
    for (const NeedleColumn& column : kNeedle) {
      const int alpha = NeedleAlpha(column.x, y, column.alpha);
      if (alpha == 0) continue;
      image.setPixel(column.x, y,
                     qRgba(qRed(column.rgb), qGreen(column.rgb), qBlue(column.rgb), alpha));
    }
  }
  return image;
}

QImage DotPicture(QSize size) {
  QImage image = Canvas(size.width(), size.height());
  QPainter p(&image);
  Smooth(p);
  QRadialGradient g(QPointF(4.6, 4.2), 7.0);
  g.setColorAt(0, QColor(196, 255, 170));
  g.setColorAt(0.45, QColor(86, 196, 76));
  g.setColorAt(1, QColor(30, 112, 44));
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(g);
  p.drawEllipse(QPointF(6, 6), 5.3, 5.3);
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(Qt::white, 200));
  p.drawEllipse(QPointF(4.4, 4.2), 1.3, 1.3);
  return image;
}
