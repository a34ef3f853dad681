#include "tools/skin/Icon.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRadialGradient>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSvgGenerator>
#include <QTransform>

#include "tools/skin/Buttons.h"
#include "tools/skin/Palette.h"

namespace {

const QPointF kIconCentre(24, 27);     // a pixel corner at every size; 24 shifts it there
constexpr double kIconCase = 19;       // the case's outer edge
constexpr double kIconFace = 15;       // the face inside the bezel
constexpr double kIconTrack = 13.8;    // where the ticks end
constexpr double kIconHandAngle = 60;  // pointing at 10 seconds

// The application's id names the icon's files, as it names the launcher (cmake/Install.cmake).
const QString kIconName = QStringLiteral("org.vintaro.vintaro");

// What the icon keeps at one size; lengths in grid units. As it stands, the drawing from 32 to
// 64 pixels.
struct IconDetail {
  bool seconds = false;          // a fine tick for every second
  bool fives = true;             // the eight five-second ticks between the quarters
  bool quarters = true;          // the dark ticks at 15, 30 and 45 seconds beside the red one
  double quarterWidth = 2;       // the ticks at the quarters
  double quarterFrom = 9.5;      // how far from the centre they start
  bool bevel = true;             // the steel bevel and the dark ring round the face
  double caseEdge = 1.3;         // the case's dark outer edge
  bool readout = true;           // the read-out's orange window
  bool gloss = true;             // the light on the pusher caps
  double hub = 2.6;              // the radius of the green hub; 0 for none
  double needle = 1.5;           // the needle's half width at the hub
  double needleTip = 0.6;        // and near its tip
  double hand = kIconHandAngle;  // the hand's angle, clockwise from the top
  double thinnest = 0;           // no outline is thinner
  double shift = 0;              // in pixels, down, so that the centre is on a pixel corner
  bool snap = true;              // upright edges on whole pixels
};

// From 128 pixels on the icon has a fine tick for every second, and needs no snapping. Below 32
// it keeps what stays crisp: the quarter ticks two pixels wide, the case a dark edge round the
// face, the pushers, the hand and the hub, with outlines of most of a pixel; at 16 no hub and
// only the red tick, the hand bolder and at 45 degrees, where its edges are steps.
IconDetail IconDetailAt(int pixels) {
  IconDetail d;
  d.caseEdge = std::max(d.caseEdge, double(kIconGrid) / pixels);  // at least a pixel
  if (pixels >= 128) {
    d.seconds = true;
    d.snap = false;
  }
  if (pixels <= 32) {
    d.quarterWidth = 3;
    d.quarterFrom = 10.5;  // clear of the read-out's frame
  }
  if (pixels <= 24) {
    d.fives = d.bevel = d.readout = d.gloss = false;
    d.quarterWidth = 4;
    d.quarterFrom = 9.8;
    d.hub = 3;
    d.needle = 2.4;
    d.needleTip = 1.3;
    d.thinnest = 1.6;
    d.shift = 0.5;
  }
  if (pixels <= 16) {
    d.quarters = false;
    d.quarterWidth = 6;
    d.quarterFrom = 12;
    d.hub = 0;
    d.needleTip = 1.5;
    d.hand = 45;
    d.thinnest = 1.5;
    d.shift = 0;
  }
  return d;
}

QPen IconPen(const IconDetail& d, double width, const QColor& color = kInk) {
  return InkPen(std::max(width, d.thinnest), color);
}

// `r`, grown by `outline` (half of the pen that draws its edge), moved to whole pixels and
// shrunk back: a rectangle with sharp edges at small sizes. Only where the painter keeps
// rectangles upright, turned by quarters at most; elsewhere `r` as it is.
QRectF Snapped(const QPainter& p, const IconDetail& d, const QRectF& r, double outline = 0) {
  const QTransform& t = p.transform();
  const bool upright = (qFuzzyIsNull(t.m12()) && qFuzzyIsNull(t.m21())) ||
                       (qFuzzyIsNull(t.m11()) && qFuzzyIsNull(t.m22()));
  if (!d.snap || !upright) return r;
  const QRectF device = t.mapRect(r.adjusted(-outline, -outline, outline, outline));
  const QRectF whole(QPointF(std::round(device.left()), std::round(device.top())),
                     QPointF(std::round(device.right()), std::round(device.bottom())));
  return t.inverted().mapRect(whole).adjusted(outline, outline, -outline, -outline);
}

// A pusher standing on the case at `angle`: a steel stem out of the rim and a rounded cap
// from `capInner` to `capOuter` along the axis, lit from the left like the skin's.
void DrawIconPusher(QPainter& p, const IconDetail& d, double angle, double capInner,
                    double capOuter, double capHalf, double stemHalf, const PusherColours& c) {
  p.save();
  p.translate(kIconCentre);
  p.rotate(angle);

  QLinearGradient rod(-stemHalf, 0, stemHalf, 0);
  rod.setColorAt(0, kSteel);
  rod.setColorAt(0.35, kSteelLight);
  rod.setColorAt(1, kSteelDark);
  const QPen stemPen = IconPen(d, 1.0);
  p.setPen(stemPen);
  p.setBrush(rod);
  p.drawRect(Snapped(p, d,
                     QRectF(-stemHalf, -capInner - 0.5, 2 * stemHalf, capInner - kIconCase + 3),
                     stemPen.widthF() / 2));

  const QPen capPen = IconPen(d, 1.2);
  const QRectF cap = Snapped(p, d, QRectF(-capHalf, -capOuter, 2 * capHalf, capOuter - capInner),
                             capPen.widthF() / 2);
  QLinearGradient body(cap.left(), 0, cap.right(), 0);
  body.setColorAt(0, c.mid);
  body.setColorAt(0.3, c.light);
  body.setColorAt(0.65, c.mid);
  body.setColorAt(1, c.dark);
  p.setPen(capPen);
  p.setBrush(body);
  p.drawRoundedRect(cap, 1.8, 1.8);
  if (d.gloss) {
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(Qt::white, 130));
    p.drawRoundedRect(QRectF(cap.left() + 1.4, cap.top() + 1.1, cap.width() * 0.3, 1.6), 0.8, 0.8);
  }
  p.restore();
}

void DrawIconDial(QPainter& p, const IconDetail& d) {
  const QPointF c = kIconCentre;

  // Case and bezel, as on the skin's chronometer.
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(c, kIconCase, kIconCase);
  QLinearGradient steel(c + QPointF(-14, -16), c + QPointF(14, 16));
  steel.setColorAt(0, kSteelLight);
  steel.setColorAt(0.5, kSteel);
  steel.setColorAt(1, kSteelDark);
  p.setBrush(steel);
  p.drawEllipse(c, kIconCase - d.caseEdge, kIconCase - d.caseEdge);
  if (d.bevel) {
    QLinearGradient bevel(c + QPointF(14, 16), c + QPointF(-14, -16));
    bevel.setColorAt(0, kSteelLight);
    bevel.setColorAt(1, kSteelDark);
    p.setBrush(bevel);
    p.drawEllipse(c, kIconFace + 1.6, kIconFace + 1.6);
    p.setBrush(kInk);
    p.drawEllipse(c, kIconFace + 0.8, kIconFace + 0.8);
  }

  QRadialGradient face(c + QPointF(-4, -5), 22);
  face.setColorAt(0, kFaceLight);
  face.setColorAt(0.55, kFaceLight);
  face.setColorAt(1, kFaceDark);
  p.setBrush(face);
  p.drawEllipse(c, kIconFace, kIconFace);
  p.setBrush(Qt::NoBrush);

  // A fine tick for every second under the five-second ticks; the quarters are longer and
  // bolder, and the one at the top is red.
  for (int s = 0; s < 60; ++s) {
    const double a = s * 6.0;
    if (s % 15 == 0) {
      if (s > 0 && !d.quarters) continue;
      p.save();
      p.translate(c);
      p.rotate(a);
      const double w = d.quarterWidth;
      p.fillRect(Snapped(p, d, QRectF(-w / 2, -kIconTrack, w, kIconTrack - d.quarterFrom)),
                 s == 0 ? QColor(226, 58, 48) : kInk);
      p.restore();
      continue;
    }
    if (s % 5 == 0 ? !d.fives : !d.seconds) continue;
    QPen pen = s % 5 == 0 ? QPen(kInk, 1.3) : QPen(kInkSoft, 0.45);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(Polar(kIconCentre, s % 5 == 0 ? 11 : 12.4, a), Polar(kIconCentre, kIconTrack, a));
  }

  // The read-out's orange window below the hub.
  if (d.readout) {
    const QRectF readout = Snapped(p, d, QRectF(c.x() - 4.5, c.y() + 4.5, 9, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRoundedRect(Snapped(p, d, readout.adjusted(-1, -1, 1, 1)), 1.2, 1.2);
    p.setBrush(kOrange);
    p.drawRect(readout);
  }
}

void DrawIconHand(QPainter& p, const IconDetail& d) {
  p.save();
  p.translate(kIconCentre);
  p.rotate(d.hand);
  // A tapering needle with a short counterweight tail, red across like the skin's hand.
  const double w = d.needle, tip = d.needleTip;
  QPainterPath needle;
  needle.moveTo(-w, 3.8);
  needle.lineTo(-w, 0);
  needle.lineTo(-tip, -12.4);
  needle.quadTo(0, -12.4 - 2 * tip, tip, -12.4);
  needle.lineTo(w, 0);
  needle.lineTo(w, 3.8);
  needle.closeSubpath();
  QLinearGradient g(-w, 0, w, 0);
  g.setColorAt(0, QColor(196, 24, 30));
  g.setColorAt(0.45, QColor(246, 84, 72));
  g.setColorAt(1, QColor(184, 20, 28));
  QPen edge(QColor(150, 16, 24), std::max(0.7, d.thinnest / 2));
  edge.setJoinStyle(Qt::RoundJoin);
  p.setPen(edge);
  p.setBrush(g);
  p.drawPath(needle);
  p.restore();

  // The green hub, as the skin's dot.
  if (d.hub <= 0) return;
  QRadialGradient hub(kIconCentre + QPointF(-0.35, -0.4) * d.hub, 1.25 * d.hub);
  hub.setColorAt(0, QColor(196, 255, 170));
  hub.setColorAt(0.45, QColor(86, 196, 76));
  hub.setColorAt(1, QColor(30, 112, 44));
  p.setPen(IconPen(d, 0.9));
  p.setBrush(hub);
  p.drawEllipse(kIconCentre, d.hub, d.hub);
}

// The whole icon in grid units, on a painter scaled to the size it is drawn for.
void DrawIcon(QPainter& p, const IconDetail& d) {
  Smooth(p);
  DrawIconPusher(p, d, 0, 21.2, 25.6, 5.6, 2.0, kGreen);
  DrawIconPusher(p, d, -45, 20.6, 24.4, 4.0, 1.6, kRed);
  DrawIconPusher(p, d, 45, 20.6, 24.4, 4.0, 1.6, kBlue);
  DrawIconDial(p, d);
  DrawIconHand(p, d);
}

}  // namespace

QString IconPngPath(int size) {
  return QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kIconName);
}

QString IconSvgPath() {
  return QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(kIconName);
}

QImage IconPicture(int size) {
  const IconDetail detail = IconDetailAt(size);
  QImage image = Canvas(size, size);
  QPainter p(&image);
  p.translate(0, detail.shift);
  p.scale(size / double(kIconGrid), size / double(kIconGrid));
  DrawIcon(p, detail);
  return image;
}

// The generator gives the picture's size in millimetres; an icon's is its grid, in pixels.
QByteArray IconSvg() {
  QBuffer buffer;
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(kIconGrid, kIconGrid));
  svg.setViewBox(QRect(0, 0, kIconGrid, kIconGrid));
  svg.setTitle(QStringLiteral("Vintaro"));
  svg.setDescription(QStringLiteral("A chronometer with three pushers and a red hand"));
  QPainter p(&svg);
  DrawIcon(p, IconDetailAt(kIconSizes.back()));
  p.end();
  QByteArray bytes = buffer.data();
  const QByteArray size = QByteArray::number(kIconGrid);
  const qsizetype from = bytes.indexOf("<svg width=\""), to = bytes.indexOf('\n', from);
  if (from >= 0 && to > from)
    bytes.replace(from, to - from, "<svg width=\"" + size + "\" height=\"" + size + "\"");
  return bytes;
}
