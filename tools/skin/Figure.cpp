/*
 * Paints the window's background back to front on a single canvas, so each layer may cover parts
 * of those before it: shoes, body, head, chronometer, fingers, sockets, pushers and panel. The
 * figure is symmetrical about x = 108, and a factor m of 1 or -1 chooses the side. While the
 * pushers are painted, their pixels are also marked in a mask. Flatten then reads the canvas and
 * the mask together and gives each pixel its final opaque colour.
 */
#include "tools/skin/Figure.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QRectF>

#include "tools/skin/Buttons.h"
#include "tools/skin/Dial.h"
#include "tools/skin/Palette.h"

namespace {

const QColor kSkin(255, 205, 70);  // the character
const QColor kSkinLight(255, 230, 140);
const QColor kSkinShade(234, 160, 38);
const QColor kCheek(255, 150, 104);
const QColor kLeaf(104, 192, 72);
const QColor kLeafDark(58, 140, 52);
const QColor kShirt(44, 166, 174);
const QColor kShirtLight(122, 214, 214);
const QColor kShirtShade(26, 114, 128);
const QColor kShoe(232, 96, 24);
const QColor kShoeLight(255, 170, 90);
const QColor kPanelTop(70, 84, 132);
const QColor kPanelBottom(44, 52, 88);
const QColor kPanelEdge(118, 136, 196);
const QColor kTitle(255, 236, 200);

void DrawShoes(QPainter& p) {
  for (int side = 0; side < 2; ++side) {
    const double m = side == 0 ? -1 : 1;
    p.save();
    p.translate(108 + m * 60, 369);
    // One path serves both feet: a scale of -1 mirrors it, so local +x is outward on either side.
    // The toe at x = 30 lands at 48 - 30 = 18 on the left and at 168 + 30 = 198 on the right.
    p.scale(m, 1);
    // A round-toed sneaker pointing outward, with a white sole.
    QPainterPath shoe;
    shoe.moveTo(-24, 8);
    shoe.cubicTo(-26, -4, -14, -11, 0, -10);
    shoe.cubicTo(14, -10, 30, -6, 30, 3);
    shoe.cubicTo(30, 9, 24, 11, 16, 11);
    shoe.lineTo(-20, 11);
    shoe.cubicTo(-23, 11, -24, 10, -24, 8);
    shoe.closeSubpath();
    QLinearGradient g(0, -10, 0, 11);
    g.setColorAt(0, kShoeLight);
    g.setColorAt(0.6, kShoe);
    p.setPen(InkPen(2));
    p.setBrush(g);
    p.drawPath(shoe);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.save();
    // The sole's rectangle is wider than the shoe, and the clip trims it. The clip has to be gone
    // before the outline is stroked again, because half of that stroke lies outside the path.
    p.setClipPath(shoe);
    p.drawRect(QRectF(-30, 6, 64, 8));
    p.restore();
    p.setPen(InkPen(2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shoe);
    p.setPen(InkPen(1.2));
    p.drawLine(QPointF(-22, 6), QPointF(28, 6));
    p.restore();
  }
}

void DrawBody(QPainter& p) {
  // Arms: reaching from the shoulders down the sides of the case to the hands.
  for (int side = 0; side < 2; ++side) {
    const double m = side == 0 ? 1 : -1;
    // Mirrors a left-hand x about 108 when m is -1: X(46) stays 46 for the left arm and becomes
    // 108 + 62 = 170 for the right.
    auto X = [m](double x) { return 108 + m * (x - 108); };
    QPainterPath arm;
    arm.moveTo(X(46), 160);
    arm.cubicTo(X(10), 180, X(2), 230, X(11), 272);
    QPen outline = InkPen(19);
    // The path is stroked 19 wide in ink, then 15 wide in the shirt colour, which leaves an ink
    // edge of 2 on each side.
    p.strokePath(arm, outline);
    QPen fill = InkPen(15, kShirt);
    p.strokePath(arm, fill);
  }

  // The torso, mostly hidden by the chronometer held in front of it.
  QPainterPath torso;
  // Painted after the arms so that it hides their upper ends, which start inside this ellipse at
  // (46, 160) and (170, 160).
  torso.addEllipse(QPointF(108, 216), 90, 94);
  QLinearGradient g(0, 122, 0, 260);
  g.setColorAt(0, kShirtLight);
  g.setColorAt(0.35, kShirt);
  g.setColorAt(1, kShirtShade);
  p.setPen(InkPen(2.2));
  p.setBrush(g);
  p.drawPath(torso);

  // Sleeve cuffs just before the hands.
  for (int side = 0; side < 2; ++side) {
    const double m = side == 0 ? 1 : -1;
    p.save();
    p.translate(108 + m * (10 - 108), 266);
    p.rotate(m * -8);
    p.setPen(InkPen(2));
    p.setBrush(kShirtLight);
    p.drawRoundedRect(QRectF(-10.5, -5, 21, 10), 4, 4);
    p.restore();
  }

  // Palms, behind the case; the fingers come round its rim in front.
  for (int side = 0; side < 2; ++side) {
    const double m = side == 0 ? 1 : -1;
    QLinearGradient skin(0, 272, 0, 310);
    skin.setColorAt(0, kSkinLight);
    skin.setColorAt(1, kSkinShade);
    p.setPen(InkPen(2));
    p.setBrush(skin);
    p.drawEllipse(QPointF(108 + m * (10.5 - 108), 290), 8.5, 17);
  }

  // A white shirt collar either side of the neck.
  for (int side = 0; side < 2; ++side) {
    const double m = side == 0 ? -1 : 1;
    QPainterPath flap;
    // This inner corner at y = 121 is tucked under the head, whose circle reaches down to 124, so
    // DrawHead has to run later.
    flap.moveTo(108 + m * 6, 121);
    flap.cubicTo(108 + m * 18, 119, 108 + m * 30, 120, 108 + m * 36, 124);
    flap.cubicTo(108 + m * 34, 132, 108 + m * 28, 138, 108 + m * 20, 142);
    flap.cubicTo(108 + m * 15, 134, 108 + m * 10, 127, 108 + m * 6, 121);
    flap.closeSubpath();
    QLinearGradient white(0, 120, 0, 142);
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(214, 226, 236));
    p.setPen(InkPen(2));
    p.setBrush(white);
    p.drawPath(flap);
  }
}

// The sprout's position follows the radius r, but the features of the face are fixed offsets from
// the centre c. A change to r alone would leave the face at its old size.
void DrawHead(QPainter& p) {
  const QPointF c(108, 72);
  const double r = 52;

  // A sprout on top of the head.
  QPainterPath stem;
  // Starts 2 below the top of the head's circle, so that the head, painted later, hides the root.
  stem.moveTo(c.x(), c.y() - r + 2);
  stem.cubicTo(c.x() - 1, c.y() - r - 4, c.x() + 2, c.y() - r - 7, c.x() + 1, c.y() - r - 9);
  p.setPen(InkPen(4.2));
  p.drawPath(stem);
  p.setPen(InkPen(2, kLeafDark));
  p.drawPath(stem);
  auto leaf = [&](const QPointF& base, double angle, double length) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(length * 0.3, -length * 0.45, length * 0.8, -length * 0.4, length, 0);
    path.cubicTo(length * 0.8, length * 0.35, length * 0.3, length * 0.35, 0, 0);
    p.save();
    p.translate(base);
    p.rotate(angle);
    QLinearGradient g(0, -length * 0.4, 0, length * 0.3);
    g.setColorAt(0, kLeaf.lighter(125));
    g.setColorAt(1, kLeafDark);
    p.setPen(InkPen(1.6));
    p.setBrush(g);
    p.drawPath(path);
    p.setPen(InkPen(1.0, WithAlpha(kLeafDark.darker(130), 200)));
    p.drawLine(QPointF(2, 0), QPointF(length * 0.75, 0));
    p.restore();
  };
  leaf(QPointF(c.x() + 1, c.y() - r - 8), -24, 15);
  leaf(QPointF(c.x() + 1, c.y() - r - 8), 180 + 20, 11);

  // The head itself.
  QRadialGradient g(c + QPointF(-18, -22), r * 1.5);
  g.setColorAt(0, kSkinLight);
  g.setColorAt(0.45, kSkin);
  g.setColorAt(1, kSkinShade);
  p.setPen(InkPen(2.4));
  p.setBrush(g);
  p.drawEllipse(c, r, r);

  // Cheeks.
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(kCheek, 170));
  p.drawEllipse(c + QPointF(-33, 17), 9, 6);
  p.drawEllipse(c + QPointF(33, 17), 9, 6);

  // Eyes, glancing down at the dial.
  for (int side = 0; side < 2; ++side) {
    const double m = side == 0 ? -1 : 1;
    const QPointF e = c + QPointF(m * 19, -6);
    p.setPen(InkPen(2.2));
    p.setBrush(Qt::white);
    p.drawEllipse(e, 11, 13.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // The offset is not multiplied by m, so both pupils shift the same way and the eyes look in
    // one direction.
    const QPointF pupil = e + QPointF(2.5, 4.5);
    p.drawEllipse(pupil, 6, 7);
    p.setBrush(Qt::white);
    p.drawEllipse(pupil + QPointF(-2, -3), 2.3, 2.3);
    p.drawEllipse(pupil + QPointF(2.2, 2.4), 1.0, 1.0);
    // Brows.
    QPainterPath brow;
    brow.moveTo(e + QPointF(-8, -17));
    brow.quadTo(e + QPointF(0, -22 + m * 0.5), e + QPointF(8, -17));
    p.setPen(InkPen(2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(brow);
  }

  // A wide open smile with a tongue.
  QPainterPath mouth;
  const QPointF m0 = c + QPointF(-15, 19);
  const QPointF m1 = c + QPointF(15, 19);
  mouth.moveTo(m0);
  mouth.quadTo(c + QPointF(0, 22), m1);
  mouth.cubicTo(c + QPointF(13, 40), c + QPointF(-13, 40), m0);
  mouth.closeSubpath();
  p.setPen(InkPen(2.2));
  p.setBrush(QColor(120, 34, 44));
  p.drawPath(mouth);
  p.save();
  // The tongue's ellipse reaches 41.5 below the head's centre, but the mouth ends at about 34.75,
  // so the clip cuts off the tongue's lower part.
  p.setClipPath(mouth);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 128, 88));
  p.drawEllipse(c + QPointF(1, 35), 9, 6.5);
  p.restore();
  p.setPen(InkPen(2.2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(mouth);
}

// Angles run clockwise from straight up, as for the dial's ticks: 96, 105.5 and 115 degrees on the
// right, the same negated on the left. This has to follow DrawChronometer, or the case would cover
// the fingers.
void DrawFingers(QPainter& p, const QPointF& dialCentre) {
  // The hands grip the case from behind: only the fingertips show over the rim.
  for (int side = 0; side < 2; ++side) {
    const double m = side == 0 ? -1 : 1;
    for (int i = 0; i < 3; ++i) {
      const double angle = m * (96 + i * 9.5);
      const QPointF tip = Polar(dialCentre, kCaseRadius - 5.5, angle);
      p.save();
      p.translate(tip);
      // Adding 90 turns local +x towards the dial's centre on both hands. The finger, 20 long and
      // centred at radius 94.5, therefore reaches from 84.5 to 104.5, across the rim at 100.
      p.rotate(angle + 90);
      QLinearGradient g(0, -6, 0, 6);
      g.setColorAt(0, kSkinLight);
      g.setColorAt(1, kSkinShade);
      p.setPen(InkPen(2.0));
      p.setBrush(g);
      p.drawRoundedRect(QRectF(-10, -6.2, 20, 12.4), 6.2, 6.2);
      p.setPen(InkPen(1.0, WithAlpha(kInk, 120)));
      p.drawLine(QPointF(m * 3.5, -2), QPointF(m * 3.5, 2));
      p.restore();
    }
  }
}

// The panel, its icon and its title have fixed coordinates, while the slots and the list's frame
// follow the layout. Controls moved in the layout must still fit this rectangle.
void DrawPanel(QPainter& p, const SkinLayout& layout) {
  const QRectF panel(221, 151, 222, 231);
  QLinearGradient g(0, panel.top(), 0, panel.bottom());
  g.setColorAt(0, kPanelTop);
  g.setColorAt(1, kPanelBottom);
  p.setPen(InkPen(2.4));
  p.setBrush(g);
  p.drawRoundedRect(panel, 11, 11);
  // An inner highlight line, lighter at the top.
  p.setPen(QPen(WithAlpha(kPanelEdge, 150), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(panel.adjusted(2.6, 2.6, -2.6, -2.6), 8.5, 8.5);

  // Title in the header, with a little stopwatch before it.
  const QPointF icon(238, 172.5);
  p.setPen(InkPen(1.6));
  p.setBrush(kOrange);
  p.drawRoundedRect(QRectF(icon.x() - 2.5, icon.y() - 12, 5, 4), 1, 1);
  p.setBrush(kFaceLight);
  p.drawEllipse(icon, 8, 8);
  p.setPen(InkPen(1.8, QColor(200, 40, 36)));
  p.drawLine(icon, icon + QPointF(3.5, -4.5));
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawEllipse(icon, 1.6, 1.6);

  QFont title = BoldFont("Arial", 17);
  p.setFont(title);
  const QRectF titleBox(251, 161, 110, 23);
  p.setPen(WithAlpha(kInk, 200));
  p.drawText(titleBox.translated(1, 1.5), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Vintaro"));
  p.setPen(kTitle);
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vintaro"));

  // Dark slots that the buttons sit in.
  auto slot = [&](const QRect& r) {
    // The ink reaches 2 beyond the controls on each side. The lighter copy, painted first and 1
    // lower, stays visible only as a thin edge below it.
    const QRectF s = QRectF(r).adjusted(-2, -2, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(kPanelEdge, 140));
    p.drawRoundedRect(s.translated(0, 1), 5, 5);
    p.setBrush(kInk);
    p.drawRoundedRect(s, 5, 5);
  };
  slot(layout.minimise.united(layout.close));
  // Relies on bars[0] holding the group's top left corner and bars[2] its bottom right. QRect
  // counts both corner points as inside, so the two give the exact extent.
  slot(QRect(layout.bars[0].topLeft(), layout.bars[2].bottomRight()));

  // Sunken frame around the list, filled white under it.
  const QRectF frame = QRectF(layout.list).adjusted(-3, -3, 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(kPanelEdge, 150));
  p.drawRoundedRect(frame.adjusted(-1, -1, 1, 1).translated(0, 1), 4, 4);
  p.setBrush(kInk);
  p.drawRoundedRect(frame, 3, 3);
  p.fillRect(layout.list, Qt::white);
}

// Flattens the drawn figure onto the key colour: pixels at least half covered (and every pixel
// under a pusher picture) become figure, composed over the outline colour; the rest the key.
QImage Flatten(const QImage& art, const QImage& forced, QRgb key) {
  // The scan lines are read raw, so art has to hold 32-bit premultiplied pixels and forced one
  // byte per pixel, at least as large as art.
  QImage out(art.width(), art.height(), QImage::Format_RGB888);
  const QRgb ink = kInk.rgb();
  for (int y = 0; y < art.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(art.constScanLine(y));
    const uchar* force = forced.constScanLine(y);
    for (int x = 0; x < art.width(); ++x) {
      const QRgb px = src[x];  // premultiplied
      const int a = qAlpha(px);
      // Alpha 127 gives the key and 128 the figure; a nonzero mask byte overrides this however
      // faint the pixel is.
      if (a < 128 && force[x] == 0) {
        out.setPixel(x, y, key);
        continue;
      }
      const int rest = 255 - a;
      // The colour already carries its alpha, so only the ink is weighted, and the 127 rounds to
      // nearest. With alpha 128, red 128 and an ink red of 20, this gives 128 + (20 * 127 + 127) /
      // 255 = 138.
      const int r = qRed(px) + (qRed(ink) * rest + 127) / 255;
      const int g = qGreen(px) + (qGreen(ink) * rest + 127) / 255;
      const int b = qBlue(px) + (qBlue(ink) * rest + 127) / 255;
      // A valid premultiplied channel is at most a and the ink's share at most rest, so the sum
      // stays within 255; the limit matters only for a channel above its alpha.
      out.setPixel(x, y, qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255)));
    }
  }
  return out;
}

}  // namespace

// The shoes, body and head stand at fixed coordinates, while the dial, fingers and pushers follow
// the layout, so moving the dial there does not move the figure with it.
QImage BackgroundPicture(const SkinLayout& layout) {
  const QPointF dialCentre = layout.DialCentre();
  QImage art = Canvas(layout.window.width(), layout.window.height());
  QPainter p(&art);
  Smooth(p);

  DrawShoes(p);
  DrawBody(p);
  DrawHead(p);
  DrawChronometer(p, layout);
  DrawFingers(p, dialCentre);

  // The pushers as they stand at rest, in their sockets. The pictures drawn over them at run
  // time have the same shape, so the background under every pixel they show is never the key.
  const std::array<std::pair<PusherPlace, PusherColours>, 3> pushers{
      {{StartStopPlace(layout), kGreen}, {ResetPlace(layout), kRed}, {NextPlace(layout), kBlue}}};
  for (const auto& [place, colours] : pushers) DrawSocket(p, place, dialCentre);
  // Flatten tests this mask only for zero or nonzero. The fill is needed because a new QImage
  // starts with undefined bytes.
  QImage shown(layout.window, QImage::Format_Grayscale8);
  shown.fill(0);
  for (const auto& [place, colours] : pushers) {
    const QImage picture = PusherPicture(place, colours);
    p.drawImage(place.rect.topLeft(), picture);
    // Even the faint smoothed edge is marked: a pixel of alpha 40 over bare canvas is below
    // Flatten's limit and would otherwise turn into the key.
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qAlpha(picture.pixel(x, y)) > 0)
          shown.setPixel(place.rect.x() + x, place.rect.y() + y, 255);
  }

  DrawPanel(p, layout);
  p.end();
  return Flatten(art, shown, layout.key);
}
