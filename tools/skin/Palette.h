// The colours that more than one family of the skin's pictures shares, and the few ways every
// picture is painted: antialiased, outlined in ink with round joins, on a transparent canvas.
// Each family keeps its own colours beside its drawing.
#pragma once

#include <cmath>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QString>

inline constexpr QColor kInk(34, 30, 52);           // outlines, numerals
inline constexpr QColor kInkSoft(86, 80, 112);      // minor ticks, inner lines
inline constexpr QColor kFaceLight(255, 251, 240);  // dial face
inline constexpr QColor kFaceDark(238, 229, 207);
inline constexpr QColor kSteelLight(246, 248, 252);
inline constexpr QColor kSteel(192, 200, 214);
inline constexpr QColor kSteelDark(122, 132, 154);
inline constexpr QColor kOrange(255, 128, 0);  // the read-out's own colour

inline QColor WithAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

inline QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

inline void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

inline QFont BoldFont(const char* family, int pixels) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  font.setBold(true);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

inline QPen InkPen(double width, const QColor& color = kInk) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// The point `radius` from `centre` at `degrees` clockwise from straight up.
inline QPointF Polar(const QPointF& centre, double radius, double degrees) {
  const double a = degrees * M_PI / 180.0;
  return centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}
