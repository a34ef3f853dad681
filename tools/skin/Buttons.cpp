#include "tools/skin/Buttons.h"

#include <cmath>

#include <QLinearGradient>
#include <QPen>
#include <QRectF>

#include "tools/skin/Dial.h"
#include "tools/skin/Palette.h"

// Each pusher is drawn in its own frame: the origin is the centre of its picture, the axis points
// outward along -y, and the frame is turned so that the axis runs through the dial's centre. The
// stem ends where the picture does; the background carries the socket that takes it into the case.
struct PusherShape {
  double capTop, capBottom, capHalf, capRound;  // cap, along the axis (y) and across (x)
  double collarTop, collarBottom, collarHalf;
  double stemEnd, stemHalf;
};

namespace {

// The middle pusher stands straight up; the side ones are smaller and leaning.
constexpr PusherShape kBigPusher{-21, -4, 12.5, 4.5, -5.5, -1.5, 6.5, 22, 4.5};
constexpr PusherShape kSmallPusher{-15, -3, 9, 3.5, -4.5, -1, 5.5, 18.5, 3.5};

QPointF RectCentre(const QRect& r) {
  return QPointF(r.x() + r.width() / 2.0, r.y() + r.height() / 2.0);
}

// The angle, clockwise from straight up, of the line from the dial's centre through a pusher.
PusherPlace Leaning(const QRect& rect, const QPointF& dialCentre) {
  const QPointF d = RectCentre(rect) - dialCentre;
  return {rect, &kSmallPusher, std::atan2(d.x(), -d.y()) * 180.0 / M_PI};
}

void DrawPusher(QPainter& p, const QPointF& centre, double angle, const PusherShape& s,
                const PusherColours& c) {
  p.save();
  p.translate(centre);
  p.rotate(angle);

  // Stem: a polished rod, lit from the left.
  const QRectF stem(-s.stemHalf, s.capBottom - 1, 2 * s.stemHalf, s.stemEnd - s.capBottom + 1);
  QLinearGradient rod(-s.stemHalf, 0, s.stemHalf, 0);
  rod.setColorAt(0, kSteel);
  rod.setColorAt(0.35, kSteelLight);
  rod.setColorAt(1, kSteelDark);
  p.setPen(InkPen(1.2));
  p.setBrush(rod);
  p.drawRect(stem);

  // Collar just under the cap.
  QLinearGradient ring(-s.collarHalf, 0, s.collarHalf, 0);
  ring.setColorAt(0, kSteelDark);
  ring.setColorAt(0.4, kSteelLight);
  ring.setColorAt(1, kSteelDark);
  p.setBrush(ring);
  p.drawRoundedRect(
      QRectF(-s.collarHalf, s.collarTop, 2 * s.collarHalf, s.collarBottom - s.collarTop), 1.2, 1.2);

  // Cap: a rounded button with a glossy top.
  const QRectF cap(-s.capHalf, s.capTop, 2 * s.capHalf, s.capBottom - s.capTop);
  QLinearGradient body(cap.left(), 0, cap.right(), 0);
  body.setColorAt(0, c.mid);
  body.setColorAt(0.3, c.light);
  body.setColorAt(0.65, c.mid);
  body.setColorAt(1, c.dark);
  p.setPen(InkPen(1.5));
  p.setBrush(body);
  p.drawRoundedRect(cap, s.capRound, s.capRound);

  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(Qt::white, 120));
  const double inset = s.capHalf * 0.45;
  p.drawRoundedRect(
      QRectF(cap.left() + inset * 0.5, cap.top() + 2, cap.width() * 0.32, cap.height() - 4.5), 2,
      2);
  // A groove across the cap, so it reads as something to press.
  p.setPen(InkPen(1.0, WithAlpha(c.dark, 200)));
  const double gy = cap.top() + cap.height() * 0.62;
  p.drawLine(QPointF(cap.left() + 2.5, gy), QPointF(cap.right() - 2.5, gy));
  p.restore();
}

// A rounded plate on the panel's dark slot colour, so that its corners melt into the slot.
QImage Plate(QSize size, const QColor& top, const QColor& bottom) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(kInk);
  QPainter p(&image);
  Smooth(p);
  const QRectF face = QRectF(image.rect()).adjusted(1, 1, -1, -1);
  QLinearGradient g(0, face.top(), 0, face.bottom());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(face, 3.5, 3.5);
  // A thin light rim along the top.
  p.setPen(QPen(WithAlpha(Qt::white, 110), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(face.left() + 3.5, face.top() + 1.5),
             QPointF(face.right() - 3.5, face.top() + 1.5));
  p.setPen(QPen(WithAlpha(kInk, 70), 1.0));
  p.drawLine(QPointF(face.left() + 3.5, face.bottom() - 0.5),
             QPointF(face.right() - 3.5, face.bottom() - 0.5));
  return image;
}

}  // namespace

PusherPlace StartStopPlace(const SkinLayout& layout) {
  return {layout.startStop, &kBigPusher, 0.0};
}
PusherPlace ResetPlace(const SkinLayout& layout) {
  return Leaning(layout.reset, layout.DialCentre());
}
PusherPlace NextPlace(const SkinLayout& layout) {
  return Leaning(layout.next, layout.DialCentre());
}

QImage PusherPicture(const PusherPlace& place, const PusherColours& colours) {
  QImage image = Canvas(place.rect.width(), place.rect.height());
  QPainter p(&image);
  Smooth(p);
  DrawPusher(p, QPointF(place.rect.width() / 2.0, place.rect.height() / 2.0), place.angle,
             *place.shape, colours);
  return image;
}

void DrawSocket(QPainter& p, const PusherPlace& place, const QPointF& dialCentre) {
  const PusherShape& s = *place.shape;
  const QPointF centre = RectCentre(place.rect);
  const double distance = std::hypot(centre.x() - dialCentre.x(), centre.y() - dialCentre.y());
  p.save();
  p.translate(centre);
  p.rotate(place.angle);
  // From the end of the stem down into the case's rim.
  const double rimAt = distance - kCaseRadius;  // along +y from the picture centre
  const double half = s.stemHalf + 2.5;
  const QRectF tube(-half, s.stemEnd - 0.5, 2 * half, rimAt + 4 - (s.stemEnd - 0.5));
  QLinearGradient g(-half, 0, half, 0);
  g.setColorAt(0, kSteelDark);
  g.setColorAt(0.35, kSteelLight);
  g.setColorAt(1, kSteelDark);
  p.setPen(InkPen(1.5));
  p.setBrush(g);
  p.drawRoundedRect(tube, 1.5, 1.5);
  p.setPen(InkPen(1.0, kInkSoft));
  p.drawLine(QPointF(-half + 1, s.stemEnd + 2.5), QPointF(half - 1, s.stemEnd + 2.5));
  p.restore();
}

QImage MinimisePicture(QSize size, bool lit) {
  QImage image = Plate(size, lit ? QColor(255, 194, 96) : QColor(255, 160, 48),
                       lit ? QColor(255, 134, 24) : QColor(222, 96, 6));
  QPainter p(&image);
  Smooth(p);
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(kInk, 60));
  p.drawRoundedRect(QRectF(10, 16, 13, 4), 1.5, 1.5);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(10, 15, 13, 3.5), 1.5, 1.5);
  return image;
}

QImage ClosePicture(QSize size, bool lit) {
  QImage image = Plate(size, lit ? QColor(255, 132, 112) : QColor(240, 84, 64),
                       lit ? QColor(236, 56, 48) : QColor(176, 30, 34));
  QPainter p(&image);
  Smooth(p);
  const QPointF c = QRectF(image.rect()).center();
  const double arm = 5.0;
  for (int pass = 0; pass < 2; ++pass) {
    const QPointF off = pass == 0 ? QPointF(0, 1) : QPointF(0, 0);
    QPen pen(pass == 0 ? WithAlpha(kInk, 60) : QColor(Qt::white), 2.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(c + off + QPointF(-arm, -arm), c + off + QPointF(arm, arm));
    p.drawLine(c + off + QPointF(-arm, arm), c + off + QPointF(arm, -arm));
  }
  return image;
}

// Deep enough that the white and silver captions stay readable on it.
QImage BarPicture(QSize size, bool lit) {
  return Plate(size, lit ? QColor(255, 156, 52) : QColor(238, 122, 22),
               lit ? QColor(238, 112, 14) : QColor(196, 84, 6));
}
