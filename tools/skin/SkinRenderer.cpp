// vintaro-skin: draws every picture of Vintaro's skin and checks a finished set.
//
//   vintaro-skin <folder>                  draw the pictures into <folder>, then check them
//   vintaro-skin --check <folder>          only check the pictures already in <folder>
//   vintaro-skin --preview <png> <folder>  also compose a picture of the whole window from them
//
// The pictures are the skin's nineteen and the application's icon: a PNG of each size and a
// scalable SVG under icons/hicolor/, laid out as they are installed, and windows/vintaro.ico
// for the Windows build.
//
// Everything is drawn with QPainter on QImage from the numbers below, without randomness or
// timestamps, so the same Qt and the same fonts give the same bytes on every run. The numbers
// and captions use the "Arial" family (Liberation Sans on Debian) in bold.
//
// The window is 444 x 383 and shows only the pixels of its background that are not the key
// colour (221, 48, 134). The background is therefore drawn on a transparent canvas first and
// then flattened: a pixel at least half covered becomes part of the figure, composed over the
// dark outline colour, and every other pixel becomes exactly the key. The figure's outer edge
// is that outline colour everywhere, so no pixel on the silhouette is a blend with the key.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>
#include <QString>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTransform>

namespace {

// ---------------------------------------------------------------------------------------------
// Window geometry: where the program puts its controls over the background.

constexpr int kWidth = 444;
constexpr int kHeight = 383;
constexpr QRgb kKey = 0xFFDD3086;  // (221, 48, 134), the see-through colour
const QPointF kDialCentre(108, 275);
constexpr double kCaseRadius = 100;  // the chronometer fills the 200 x 200 box at (8, 175)
const QRect kReadout(72, 306, 74, 15);
const QRect kList(232, 198, 200, 145);
const QRect kMinimise(367, 160, 33, 25);
const QRect kClose(400, 160, 34, 25);
const std::array<QRect, 3> kPanelButtons{QRect(229, 349, 66, 24), QRect(300, 349, 66, 24),
                                         QRect(370, 349, 66, 24)};
const std::array<QRect, 3> kCaptions{QRect(232, 349, 62, 26), QRect(302, 349, 64, 26),
                                     QRect(372, 349, 64, 26)};
const QRect kStartStop(95, 125, 29, 44);
const QRect kReset(12, 162, 32, 35);
const QRect kNext(173, 165, 32, 36);
const QRect kDot(102, 269, 12, 12);
const QRect kHandBox(8, 175, 200, 200);

// ---------------------------------------------------------------------------------------------
// One palette for everything.

const QColor kInk(34, 30, 52);           // outlines, numerals
const QColor kInkSoft(86, 80, 112);      // minor ticks, inner lines
const QColor kFaceLight(255, 251, 240);  // dial face
const QColor kFaceDark(238, 229, 207);
const QColor kSteelLight(246, 248, 252);
const QColor kSteel(192, 200, 214);
const QColor kSteelDark(122, 132, 154);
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
const QColor kOrange(255, 128, 0);  // the read-out's own colour
const QColor kTitle(255, 236, 200);

QColor WithAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QFont BoldFont(const char* family, int pixels) {
  QFont font(QString::fromLatin1(family));
  font.setPixelSize(pixels);
  font.setBold(true);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QPen InkPen(double width, const QColor& color = kInk) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// ---------------------------------------------------------------------------------------------
// The three pushers. Each is drawn in its own frame: the origin is the centre of its picture,
// the axis points outward along -y, and the frame is turned so that the axis runs through the
// dial's centre. The stem ends where the picture does; the background carries the socket that
// takes it into the case.

struct PusherColours {
  QColor light, mid, dark;
};

struct PusherShape {
  double capTop, capBottom, capHalf, capRound;  // cap, along the axis (y) and across (x)
  double collarTop, collarBottom, collarHalf;
  double stemEnd, stemHalf;
};

const PusherColours kGreen{QColor(150, 232, 120), QColor(76, 184, 72), QColor(34, 120, 48)};
const PusherColours kGreenLit{QColor(196, 255, 168), QColor(118, 226, 100), QColor(56, 160, 66)};
const PusherColours kRed{QColor(255, 128, 112), QColor(226, 58, 48), QColor(150, 26, 30)};
const PusherColours kRedLit{QColor(255, 178, 160), QColor(255, 96, 80), QColor(196, 44, 40)};
const PusherColours kBlue{QColor(128, 186, 255), QColor(52, 124, 226), QColor(26, 66, 156)};
const PusherColours kBlueLit{QColor(182, 220, 255), QColor(96, 164, 255), QColor(42, 98, 204)};

// The middle pusher stands straight up; the side ones are smaller and leaning.
const PusherShape kBigPusher{-21, -4, 12.5, 4.5, -5.5, -1.5, 6.5, 22, 4.5};
const PusherShape kSmallPusher{-15, -3, 9, 3.5, -4.5, -1, 5.5, 18.5, 3.5};

// The angle, clockwise from straight up, of the line from the dial's centre through a point.
double AxisAngle(const QPointF& point) {
  const QPointF d = point - kDialCentre;
  return std::atan2(d.x(), -d.y()) * 180.0 / M_PI;
}

QPointF RectCentre(const QRect& r) {
  return QPointF(r.x() + r.width() / 2.0, r.y() + r.height() / 2.0);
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

// The tube in the case that a pusher's stem slides into, drawn on the background.
void DrawSocket(QPainter& p, const QPointF& centre, double angle, const PusherShape& s,
                double pictureCentreDistance) {
  p.save();
  p.translate(centre);
  p.rotate(angle);
  // From the end of the stem down into the case's rim.
  const double rimAt = pictureCentreDistance - kCaseRadius;  // along +y from the picture centre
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

struct PusherPlace {
  QRect rect;
  const PusherShape* shape;
  double angle;
};

// The middle pusher is upright; the side ones lean along the line from the dial's centre.
PusherPlace StartStopPlace() {
  return {kStartStop, &kBigPusher, 0.0};
}
PusherPlace ResetPlace() {
  return {kReset, &kSmallPusher, AxisAngle(RectCentre(kReset))};
}
PusherPlace NextPlace() {
  return {kNext, &kSmallPusher, AxisAngle(RectCentre(kNext))};
}

QImage PusherPicture(const PusherPlace& place, const PusherColours& colours) {
  QImage image = Canvas(place.rect.width(), place.rect.height());
  QPainter p(&image);
  Smooth(p);
  DrawPusher(p, QPointF(place.rect.width() / 2.0, place.rect.height() / 2.0), place.angle,
             *place.shape, colours);
  return image;
}

// ---------------------------------------------------------------------------------------------
// The opaque buttons: a rounded plate on the panel's dark slot colour, so their corners melt
// into the slot they sit in.

void Plate(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
  p.fillRect(r, kInk);
  const QRectF face = r.adjusted(1, 1, -1, -1);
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
}

QImage OpaqueCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(kInk);
  return image;
}

QImage MinimisePicture(bool lit) {
  QImage image = OpaqueCanvas(33, 25);
  QPainter p(&image);
  Smooth(p);
  Plate(p, QRectF(0, 0, 33, 25), lit ? QColor(255, 194, 96) : QColor(255, 160, 48),
        lit ? QColor(255, 134, 24) : QColor(222, 96, 6));
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(kInk, 60));
  p.drawRoundedRect(QRectF(10, 16, 13, 4), 1.5, 1.5);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(10, 15, 13, 3.5), 1.5, 1.5);
  return image;
}

QImage ClosePicture(bool lit) {
  QImage image = OpaqueCanvas(34, 25);
  QPainter p(&image);
  Smooth(p);
  Plate(p, QRectF(0, 0, 34, 25), lit ? QColor(255, 132, 112) : QColor(240, 84, 64),
        lit ? QColor(236, 56, 48) : QColor(176, 30, 34));
  const QPointF c(17, 12.5);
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

QImage BarPicture(bool lit) {
  QImage image = OpaqueCanvas(66, 24);
  QPainter p(&image);
  Smooth(p);
  // Deep enough that the white and silver captions stay readable on it.
  Plate(p, QRectF(0, 0, 66, 24), lit ? QColor(255, 156, 52) : QColor(238, 122, 22),
        lit ? QColor(238, 112, 14) : QColor(196, 84, 6));
  return image;
}

// ---------------------------------------------------------------------------------------------
// The hand and the hub.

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

QImage DotPicture() {
  QImage image = Canvas(12, 12);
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

// ---------------------------------------------------------------------------------------------
// The background: the character holding the chronometer, and the log panel.

QPointF Polar(double radius, double degrees) {
  const double a = degrees * M_PI / 180.0;
  return kDialCentre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

void DrawShoes(QPainter& p) {
  for (int side = 0; side < 2; ++side) {
    const double m = side == 0 ? -1 : 1;
    p.save();
    p.translate(108 + m * 60, 369);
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
    auto X = [m](double x) { return 108 + m * (x - 108); };
    QPainterPath arm;
    arm.moveTo(X(46), 160);
    arm.cubicTo(X(10), 180, X(2), 230, X(11), 272);
    QPen outline = InkPen(19);
    p.strokePath(arm, outline);
    QPen fill = InkPen(15, kShirt);
    p.strokePath(arm, fill);
  }

  // The torso, mostly hidden by the chronometer held in front of it.
  QPainterPath torso;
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

void DrawHead(QPainter& p) {
  const QPointF c(108, 72);
  const double r = 52;

  // A sprout on top of the head.
  QPainterPath stem;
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
  p.setClipPath(mouth);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 128, 88));
  p.drawEllipse(c + QPointF(1, 35), 9, 6.5);
  p.restore();
  p.setPen(InkPen(2.2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(mouth);
}

void DrawFingers(QPainter& p) {
  // The hands grip the case from behind: only the fingertips show over the rim.
  for (int side = 0; side < 2; ++side) {
    const double m = side == 0 ? -1 : 1;
    for (int i = 0; i < 3; ++i) {
      const double angle = m * (96 + i * 9.5);
      const QPointF tip = Polar(kCaseRadius - 5.5, angle);
      p.save();
      p.translate(tip);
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

void DrawChronometer(QPainter& p) {
  const QPointF c = kDialCentre;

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
      p.drawLine(Polar(74.5, a), Polar(85, a));
    } else {
      QPen pen(kInkSoft, 1.2);
      pen.setCapStyle(Qt::FlatCap);
      p.setPen(pen);
      p.drawLine(Polar(79.5, a), Polar(86, a));
    }
  }
  p.setPen(QPen(WithAlpha(kInkSoft, 140), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 86.5, 86.5);

  // Numerals, 5 to 60, upright.
  p.setFont(BoldFont("Arial", 14));
  for (int n = 5; n <= 60; n += 5) {
    const QPointF at = Polar(63.5, n * 6.0);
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
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(Qt::white, 150));
  p.drawRoundedRect(QRectF(kReadout).adjusted(-4, -3, 4, 5), 5, 5);
  p.setBrush(kInk);
  p.drawRoundedRect(QRectF(kReadout).adjusted(-4, -4, 4, 4), 5, 5);
  p.fillRect(kReadout, kOrange);

  // Hub ring under the dot.
  p.setBrush(kInk);
  p.drawEllipse(c, 7.5, 7.5);
}

void DrawPanel(QPainter& p) {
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
    const QRectF s = QRectF(r).adjusted(-2, -2, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(kPanelEdge, 140));
    p.drawRoundedRect(s.translated(0, 1), 5, 5);
    p.setBrush(kInk);
    p.drawRoundedRect(s, 5, 5);
  };
  slot(kMinimise.united(kClose));
  slot(QRect(kPanelButtons[0].topLeft(), kPanelButtons[2].bottomRight()));

  // Sunken frame around the list, filled white under it.
  const QRectF frame = QRectF(kList).adjusted(-3, -3, 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(kPanelEdge, 150));
  p.drawRoundedRect(frame.adjusted(-1, -1, 1, 1).translated(0, 1), 4, 4);
  p.setBrush(kInk);
  p.drawRoundedRect(frame, 3, 3);
  p.fillRect(kList, Qt::white);
}

QImage PusherMaskedOver(const std::vector<std::pair<QRect, QImage>>& pictures) {
  QImage mask(kWidth, kHeight, QImage::Format_Grayscale8);
  mask.fill(0);
  for (const auto& [rect, picture] : pictures) {
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (qAlpha(picture.pixel(x, y)) > 0) mask.setPixel(rect.x() + x, rect.y() + y, 255);
      }
    }
  }
  return mask;
}

// Flattens the drawn figure onto the key colour: pixels at least half covered (and every pixel
// under a pusher picture) become figure, composed over the outline colour; the rest the key.
QImage Flatten(const QImage& art, const QImage& forced) {
  QImage out(art.width(), art.height(), QImage::Format_RGB888);
  const QRgb ink = kInk.rgb();
  for (int y = 0; y < art.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(art.constScanLine(y));
    const uchar* force = forced.constScanLine(y);
    for (int x = 0; x < art.width(); ++x) {
      const QRgb px = src[x];  // premultiplied
      const int a = qAlpha(px);
      if (a < 128 && force[x] == 0) {
        out.setPixel(x, y, kKey);
        continue;
      }
      const int rest = 255 - a;
      const int r = qRed(px) + (qRed(ink) * rest + 127) / 255;
      const int g = qGreen(px) + (qGreen(ink) * rest + 127) / 255;
      const int b = qBlue(px) + (qBlue(ink) * rest + 127) / 255;
      out.setPixel(x, y, qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255)));
    }
  }
  return out;
}

QImage BackgroundPicture() {
  QImage art = Canvas(kWidth, kHeight);
  QPainter p(&art);
  Smooth(p);

  DrawShoes(p);
  DrawBody(p);
  DrawHead(p);
  DrawChronometer(p);
  DrawFingers(p);

  // The pushers as they stand at rest, in their sockets. The pictures drawn over them at run
  // time have the same shape, so the background under them is never the key.
  std::vector<std::pair<QRect, QImage>> pushers;
  for (const PusherPlace& place : {StartStopPlace(), ResetPlace(), NextPlace()}) {
    const QPointF centre = RectCentre(place.rect);
    const double distance = std::hypot(centre.x() - kDialCentre.x(), centre.y() - kDialCentre.y());
    DrawSocket(p, centre, place.angle, *place.shape, distance);
  }
  const std::array<std::pair<PusherPlace, PusherColours>, 3> rest{
      {{StartStopPlace(), kGreen}, {ResetPlace(), kRed}, {NextPlace(), kBlue}}};
  for (const auto& [place, colours] : rest) {
    QImage picture = PusherPicture(place, colours);
    p.drawImage(place.rect.topLeft(), picture);
    pushers.emplace_back(place.rect, std::move(picture));
  }

  DrawPanel(p);
  p.end();
  return Flatten(art, PusherMaskedOver(pushers));
}

// ---------------------------------------------------------------------------------------------
// The application's icon: the chronometer on its own, with its three pushers and the red hand.
// It is drawn on a grid of 48 x 48 units and scaled to each size, the hicolor theme's PNGs and
// its scalable SVG alike. The drawing is the skin's, simplified: no numerals, a small read-out
// window, and outlines that stay visible at 16 x 16. How much of the dial it shows depends on
// the size (IconDetail).

constexpr int kIconGrid = 48;
constexpr std::array<int, 7> kIconSizes{16, 24, 32, 48, 64, 128, 256};
const QPointF kIconCentre(24, 27);     // a pixel corner at every size; 24 shifts it there
constexpr double kIconCase = 19;       // the case's outer edge
constexpr double kIconFace = 15;       // the face inside the bezel
constexpr double kIconTrack = 13.8;    // where the ticks end
constexpr double kIconHandAngle = 60;  // pointing at 10 seconds

// The application's id names the icon's files, as it names the launcher (cmake/Install.cmake).
const QString kIconName = QStringLiteral("org.vintaro.vintaro");

QString IconPngPath(int size) {
  return QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kIconName);
}

QString IconSvgPath() {
  return QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(kIconName);
}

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

QPointF IconPolar(double radius, double degrees) {
  const double a = degrees * M_PI / 180.0;
  return kIconCentre + QPointF(radius * std::sin(a), -radius * std::cos(a));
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
    p.drawLine(IconPolar(s % 5 == 0 ? 11 : 12.4, a), IconPolar(kIconTrack, a));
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

QImage IconPicture(int size) {
  const IconDetail detail = IconDetailAt(size);
  QImage image = Canvas(size, size);
  QPainter p(&image);
  p.translate(0, detail.shift);
  p.scale(size / double(kIconGrid), size / double(kIconGrid));
  DrawIcon(p, detail);
  return image;
}

// The scalable icon: the largest size's drawing, recorded as SVG on the grid. The generator
// gives the picture's size in millimetres; an icon's is its grid, in pixels.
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

// ---------------------------------------------------------------------------------------------
// Writing.

struct Picture {
  QString file;  // relative to the folder the set is drawn into
  std::function<QImage()> draw;
};

std::vector<Picture> AllPictures() {
  std::vector<Picture> pictures{
      {QStringLiteral("oknon.bmp"), BackgroundPicture},
      {QStringLiteral("ok.png"), HandPicture},
      {QStringLiteral("a.png"), DotPicture},
      {QStringLiteral("min0.png"), [] { return MinimisePicture(false); }},
      {QStringLiteral("min1.png"), [] { return MinimisePicture(true); }},
      {QStringLiteral("zam.png"), [] { return ClosePicture(true); }},
      {QStringLiteral("zam0.png"), [] { return ClosePicture(false); }},
      {QStringLiteral("pa0.png"), [] { return BarPicture(false); }},
      {QStringLiteral("pa1.png"), [] { return BarPicture(true); }},
      {QStringLiteral("pb0.png"), [] { return BarPicture(false); }},
      {QStringLiteral("pb1.png"), [] { return BarPicture(true); }},
      {QStringLiteral("pc0.png"), [] { return BarPicture(false); }},
      {QStringLiteral("pc1.png"), [] { return BarPicture(true); }},
      {QStringLiteral("s0.png"), [] { return PusherPicture(StartStopPlace(), kGreen); }},
      {QStringLiteral("s1.png"), [] { return PusherPicture(StartStopPlace(), kGreenLit); }},
      {QStringLiteral("r0.png"), [] { return PusherPicture(NextPlace(), kBlue); }},
      {QStringLiteral("r1.png"), [] { return PusherPicture(NextPlace(), kBlueLit); }},
      {QStringLiteral("l0.png"), [] { return PusherPicture(ResetPlace(), kRed); }},
      {QStringLiteral("l1.png"), [] { return PusherPicture(ResetPlace(), kRedLit); }},
  };
  for (const int size : kIconSizes)
    pictures.push_back({IconPngPath(size), [size] { return IconPicture(size); }});
  return pictures;
}

// A picture as the set's files hold it: a BMP of RGB888 has 24 bits per pixel, a PNG of
// RGBA8888 is 8-bit RGBA.
QByteArray Encoded(const QImage& image, const char* format) {
  const bool bmp = qstrcmp(format, "BMP") == 0;
  const QImage out = bmp ? image.convertToFormat(QImage::Format_RGB888)
                         : image.convertToFormat(QImage::Format_RGBA8888);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  out.save(&buffer, format);
  return buffer.data();
}

// Writes a file of the set, making its folder first.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()) ||
      !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "vintaro-skin: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

bool Save(const QImage& image, const QString& path) {
  return WriteFile(path, Encoded(image, path.endsWith(QStringLiteral(".bmp")) ? "BMP" : "PNG"));
}

// The icon for Windows: an ICO file with an entry for each of kIcoSizes. Up to 48 pixels an
// entry is a 32-bit bottom-up DIB (BGRA, alpha not premultiplied) followed by its 1-bit AND
// mask, which marks the fully transparent pixels for the programs that ignore the alpha
// channel; the 256-pixel entry is the PNG of that size, as Windows takes it since Vista.
constexpr std::array<int, 5> kIcoSizes{16, 24, 32, 48, 256};
constexpr int kIcoHeaderSize = 6;
constexpr int kIcoEntrySize = 16;
constexpr int kDibHeaderSize = 40;

bool IcoHoldsPng(int size) {
  return size >= 256;
}

int IcoMaskStride(int size) {
  return (size + 31) / 32 * 4;
}

int DibSize(int size) {
  return kDibHeaderSize + size * size * 4 + size * IcoMaskStride(size);
}

void PutLittleEndian(QByteArray& out, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray DibBytes(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
  const int size = image.width(), stride = IcoMaskStride(size);
  QByteArray out;
  // BITMAPINFOHEADER: the height counts the colour rows and the mask rows together.
  PutLittleEndian(out, kDibHeaderSize, 4);
  PutLittleEndian(out, size, 4);
  PutLittleEndian(out, 2 * size, 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 32, 2);
  PutLittleEndian(out, 0, 4);  // BI_RGB
  PutLittleEndian(out, DibSize(size) - kDibHeaderSize, 4);
  for (int i = 0; i < 4; ++i) PutLittleEndian(out, 0, 4);  // resolution, colours used/important
  for (int y = size - 1; y >= 0; --y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < size; ++x) {
      const uchar* px = row + 4 * x;
      out.append(char(px[2])).append(char(px[1])).append(char(px[0])).append(char(px[3]));
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    const uchar* row = image.constScanLine(y);
    QByteArray mask(stride, '\0');
    for (int x = 0; x < size; ++x)
      if (row[4 * x + 3] == 0) mask[x / 8] = char(uchar(mask[x / 8]) | (0x80 >> (x % 8)));
    out.append(mask);
  }
  return out;
}

QByteArray IcoBytes() {
  std::vector<QByteArray> images;
  for (const int size : kIcoSizes) {
    const QImage picture = IconPicture(size);
    images.push_back(IcoHoldsPng(size) ? Encoded(picture, "PNG") : DibBytes(picture));
  }
  QByteArray out;
  // ICONDIR: reserved, type 1 (icon), the number of images.
  PutLittleEndian(out, 0, 2);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, kIcoSizes.size(), 2);
  // ICONDIRENTRY: width and height (256 as 0), no palette, reserved, planes, bits per pixel,
  // size, offset.
  unsigned offset = kIcoHeaderSize + kIcoEntrySize * kIcoSizes.size();
  for (size_t i = 0; i < kIcoSizes.size(); ++i) {
    PutLittleEndian(out, kIcoSizes[i] & 0xFF, 1);
    PutLittleEndian(out, kIcoSizes[i] & 0xFF, 1);
    PutLittleEndian(out, 0, 1);
    PutLittleEndian(out, 0, 1);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 32, 2);
    PutLittleEndian(out, images[i].size(), 4);
    PutLittleEndian(out, offset, 4);
    offset += images[i].size();
  }
  for (const QByteArray& image : images) out.append(image);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Checking a finished set.

class Checker {
 public:
  void Expect(bool ok, const std::string& what) {
    if (ok) {
      std::printf("ok: %s\n", what.c_str());
    } else {
      ++failures_;
      std::printf("FAIL: %s\n", what.c_str());
    }
  }
  void Note(const std::string& what) { std::printf("-- %s\n", what.c_str()); }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

unsigned BigEndian32(const QByteArray& b, int at) {
  return (unsigned(uchar(b[at])) << 24) | (unsigned(uchar(b[at + 1])) << 16) |
         (unsigned(uchar(b[at + 2])) << 8) | unsigned(uchar(b[at + 3]));
}

unsigned LittleEndian(const QByteArray& b, int at, int bytes) {
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uchar(b[at + i]);
  return v;
}

// Pink to magenta, the hue of the key and of anything blended with it.
bool Pinkish(QRgb c) {
  return qRed(c) > 150 && qBlue(c) > qGreen(c) + 40 && qBlue(c) < qRed(c);
}

double KeyDistance(QRgb c) {
  const double dr = qRed(c) - qRed(kKey), dg = qGreen(c) - qGreen(kKey),
               db = qBlue(c) - qBlue(kKey);
  return std::sqrt(dr * dr + dg * dg + db * db);
}

struct Expected {
  std::string file;
  int width, height;
  enum Kind { kOpaque, kShaped, kFree } kind;
};

void CheckPngs(const QString& dir, Checker& check) {
  std::vector<Expected> expected{{
      {"ok.png", 180, 180, Expected::kFree},
      {"a.png", 12, 12, Expected::kShaped},
      {"min0.png", 33, 25, Expected::kOpaque},
      {"min1.png", 33, 25, Expected::kOpaque},
      {"zam.png", 34, 25, Expected::kOpaque},
      {"zam0.png", 34, 25, Expected::kOpaque},
      {"pa0.png", 66, 24, Expected::kOpaque},
      {"pa1.png", 66, 24, Expected::kOpaque},
      {"pb0.png", 66, 24, Expected::kOpaque},
      {"pb1.png", 66, 24, Expected::kOpaque},
      {"pc0.png", 66, 24, Expected::kOpaque},
      {"pc1.png", 66, 24, Expected::kOpaque},
      {"s0.png", 29, 44, Expected::kShaped},
      {"s1.png", 29, 44, Expected::kShaped},
      {"r0.png", 32, 36, Expected::kShaped},
      {"r1.png", 32, 36, Expected::kShaped},
      {"l0.png", 32, 35, Expected::kShaped},
      {"l1.png", 32, 35, Expected::kShaped},
  }};
  for (const int size : kIconSizes)
    expected.push_back({IconPngPath(size).toStdString(), size, size, Expected::kShaped});
  for (const Expected& e : expected) {
    const QString path = dir + QLatin1Char('/') + QString::fromStdString(e.file);
    const QByteArray bytes = ReadAll(path);
    const std::string name = e.file;
    if (bytes.size() < 33 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR") {
      check.Expect(false, name + " is a PNG file");
      continue;
    }
    check.Expect(int(BigEndian32(bytes, 16)) == e.width && int(BigEndian32(bytes, 20)) == e.height,
                 name + " is " + std::to_string(e.width) + " x " + std::to_string(e.height));
    check.Expect(uchar(bytes[24]) == 8 && uchar(bytes[25]) == 6,
                 name + " is 8-bit RGBA (colour type 6)");
    const QImage image = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGBA8888);
    int opaque = 0, clear = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const int a = qAlpha(image.pixel(x, y));
        opaque += a == 255;
        clear += a == 0;
      }
    if (e.kind == Expected::kOpaque) {
      check.Expect(opaque == e.width * e.height, name + " is fully opaque");
    } else if (e.kind == Expected::kShaped) {
      const bool corners = qAlpha(image.pixel(0, 0)) == 0 &&
                           qAlpha(image.pixel(e.width - 1, 0)) == 0 &&
                           qAlpha(image.pixel(0, e.height - 1)) == 0 &&
                           qAlpha(image.pixel(e.width - 1, e.height - 1)) == 0;
      check.Expect(corners && clear > 0 && opaque > 0,
                   name + " has transparent corners around a shape");
    }
  }

  // Each lit picture has exactly the shape of its normal one.
  const std::array<std::pair<const char*, const char*>, 8> pairs{{{"s0.png", "s1.png"},
                                                                  {"l0.png", "l1.png"},
                                                                  {"r0.png", "r1.png"},
                                                                  {"min0.png", "min1.png"},
                                                                  {"zam0.png", "zam.png"},
                                                                  {"pa0.png", "pa1.png"},
                                                                  {"pb0.png", "pb1.png"},
                                                                  {"pc0.png", "pc1.png"}}};
  for (const auto& [normal, lit] : pairs) {
    const QImage a(dir + QLatin1Char('/') + QLatin1String(normal));
    const QImage b(dir + QLatin1Char('/') + QLatin1String(lit));
    bool same = a.size() == b.size() && !a.isNull();
    double lumaA = 0, lumaB = 0;
    for (int y = 0; same && y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
        if (qAlpha(pa) != qAlpha(pb)) same = false;
        lumaA += qGray(pa) * qAlpha(pa);
        lumaB += qGray(pb) * qAlpha(pb);
      }
    check.Expect(same, std::string(lit) + " has the shape of " + normal);
    check.Expect(lumaB > lumaA, std::string(lit) + " is brighter than " + normal);
  }

  // The hand: only the needle's columns and rows carry anything.
  const QImage hand =
      QImage(dir + QStringLiteral("/ok.png")).convertToFormat(QImage::Format_RGBA8888);
  int stray = 0, weakCore = 0, badEdge = 0;
  for (int y = 0; y < hand.height(); ++y) {
    const uchar* row = hand.constScanLine(y);
    for (int x = 0; x < hand.width(); ++x) {
      const uchar* px = row + 4 * x;
      const bool needle = x >= 87 && x <= 93 && y >= kNeedleTop && y <= kNeedleBottom;
      if (!needle || px[3] == 0) {
        if (px[0] | px[1] | px[2] | px[3]) ++stray;
        continue;
      }
      if (px[0] < 150 || px[1] > 100 || px[2] > 100) ++stray;  // not red
      if (y > kNeedleTop + 1) {
        if (x >= 88 && x <= 92 && px[3] != 255) ++weakCore;
        if ((x == 87 || x == 93) && (px[3] < 96 || px[3] > 128)) ++badEdge;
      }
    }
  }
  check.Expect(stray == 0, "ok.png: every pixel off the needle is (0, 0, 0, 0), the needle red");
  check.Expect(weakCore == 0 && badEdge == 0,
               "ok.png: columns 88-92 opaque, columns 87 and 93 at alpha 96-128");
  const uchar* tip = hand.constScanLine(kNeedleTop) + 4 * 90;
  const uchar* below = hand.constScanLine(kNeedleTop - 1) + 4 * 90;
  const uchar* foot = hand.constScanLine(kNeedleBottom) + 4 * 90;
  const uchar* under = hand.constScanLine(kNeedleBottom + 1) + 4 * 90;
  check.Expect(tip[3] > 0 && below[3] == 0 && foot[3] == 255 && under[3] == 0,
               "ok.png: the needle runs from row 7 to row 87");
}

void CheckBackground(const QString& dir, Checker& check) {
  const QString path = dir + QStringLiteral("/oknon.bmp");
  const QByteArray bytes = ReadAll(path);
  if (bytes.size() < 54 || !bytes.startsWith("BM")) {
    check.Expect(false, "oknon.bmp is a Windows bitmap");
    return;
  }
  check.Expect(LittleEndian(bytes, 18, 4) == 444 && LittleEndian(bytes, 22, 4) == 383,
               "oknon.bmp is 444 x 383");
  check.Expect(LittleEndian(bytes, 28, 2) == 24 && LittleEndian(bytes, 30, 4) == 0,
               "oknon.bmp has 24 bits per pixel, uncompressed");
  check.Expect(bytes.size() == 54 + 444 * 3 * 383, "oknon.bmp is 510210 bytes");

  const QImage image = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
  const auto at = [&](int x, int y) { return image.pixel(x, y) | 0xFF000000u; };
  check.Expect(at(0, 0) == kKey && at(443, 0) == kKey && at(0, 382) == kKey && at(443, 382) == kKey,
               "oknon.bmp: the four corners are the key colour");

  // No fringe: a pixel is the key exactly or plainly something else. On the silhouette's edge
  // (figure pixels touching the key) it is plainly dark or otherwise far from the key.
  int fringe = 0, softEdge = 0, keyPixels = 0;
  double nearest = 1e9, nearestEdge = 1e9;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = at(x, y);
      if (c == kKey) {
        ++keyPixels;
        continue;
      }
      const double d = KeyDistance(c);
      nearest = std::min(nearest, d);
      if (d < 48 || Pinkish(c)) ++fringe;
      bool edge = false;
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height() && at(nx, ny) == kKey)
          edge = true;
      }
      if (edge) {
        nearestEdge = std::min(nearestEdge, d);
        if (d < 120) ++softEdge;
      }
    }
  check.Expect(fringe == 0, "oknon.bmp: no pixel near the key colour or pinkish (" +
                                std::to_string(fringe) + ")");
  check.Expect(softEdge == 0,
               "oknon.bmp: every edge pixel far from the key (" + std::to_string(softEdge) + ")");
  check.Note("oknon.bmp: " + std::to_string(keyPixels) + " key pixels; nearest other colour at " +
             std::to_string(int(nearest)) + ", nearest edge colour at " +
             std::to_string(int(nearestEdge)));

  // Under every control that shows something, the background is figure, never key.
  int holes = 0;
  const auto solid = [&](const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) holes += at(x, y) == kKey;
  };
  solid(kReadout);
  solid(kList);
  solid(kMinimise);
  solid(kClose);
  solid(kDot);
  for (const QRect& r : kPanelButtons) solid(r);
  for (const QRect& r : kCaptions) solid(r);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x + 0.5 - kDialCentre.x(), dy = y + 0.5 - kDialCentre.y();
      if (dx * dx + dy * dy <= 97.0 * 97.0) holes += at(x, y) == kKey;
    }
  const std::array<std::pair<QRect, const char*>, 6> pushers{{{kStartStop, "s0.png"},
                                                              {kStartStop, "s1.png"},
                                                              {kReset, "l0.png"},
                                                              {kReset, "l1.png"},
                                                              {kNext, "r0.png"},
                                                              {kNext, "r1.png"}}};
  for (const auto& [rect, file] : pushers) {
    const QImage picture(dir + QLatin1Char('/') + QLatin1String(file));
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qAlpha(picture.pixel(x, y)) > 0) holes += at(rect.x() + x, rect.y() + y) == kKey;
  }
  check.Expect(holes == 0,
               "oknon.bmp: figure under the dial, the read-out, the list, every button "
               "and every visible pusher pixel (" +
                   std::to_string(holes) + " holes)");
}

// One DIB entry of the Windows icon: the layout DibBytes writes, with exactly the pixels of
// `png` and an AND mask that marks exactly its clear pixels.
void CheckDib(const QByteArray& dib, const QImage& png, const std::string& name, Checker& check) {
  const int size = png.width(), stride = IcoMaskStride(size);
  if (dib.size() != DibSize(size)) {
    check.Expect(false, name + ": a DIB of " + std::to_string(DibSize(size)) + " bytes");
    return;
  }
  check.Expect(LittleEndian(dib, 0, 4) == kDibHeaderSize && int(LittleEndian(dib, 4, 4)) == size &&
                   int(LittleEndian(dib, 8, 4)) == 2 * size && LittleEndian(dib, 12, 2) == 1 &&
                   LittleEndian(dib, 14, 2) == 32 && LittleEndian(dib, 16, 4) == 0,
               name + ": an uncompressed 32-bit DIB of its size x twice its size");
  const int pixels = kDibHeaderSize;
  const int masks = pixels + size * size * 4;
  int differ = 0, badMask = 0;
  for (int y = 0; y < size; ++y) {
    const uchar* row = png.constScanLine(y);
    const int fileRow = size - 1 - y;
    for (int x = 0; x < size; ++x) {
      const uchar* px = row + 4 * x;
      const char* bgra = dib.constData() + pixels + (fileRow * size + x) * 4;
      if (uchar(bgra[0]) != px[2] || uchar(bgra[1]) != px[1] || uchar(bgra[2]) != px[0] ||
          uchar(bgra[3]) != px[3])
        ++differ;
      const bool masked = uchar(dib[masks + fileRow * stride + x / 8]) & (0x80 >> (x % 8));
      if (masked != (px[3] == 0)) ++badMask;
    }
  }
  check.Expect(differ == 0, name + ": the pixels of the PNG of that size (" +
                                std::to_string(differ) + " differ)");
  check.Expect(badMask == 0, name + ": the AND mask marks exactly the clear pixels (" +
                                 std::to_string(badMask) + " wrong)");
}

// The Windows icon holds an entry for each of kIcoSizes, in the layout IcoBytes writes, each
// with the pixels of the icon's PNG of its size.
void CheckIco(const QString& dir, Checker& check) {
  const QByteArray bytes = ReadAll(dir + QStringLiteral("/windows/vintaro.ico"));
  const int count = int(kIcoSizes.size());
  if (bytes.size() < kIcoHeaderSize + kIcoEntrySize * count || LittleEndian(bytes, 0, 2) != 0 ||
      LittleEndian(bytes, 2, 2) != 1) {
    check.Expect(false, "windows/vintaro.ico is an icon file with its entries");
    return;
  }
  if (int(LittleEndian(bytes, 4, 2)) != count) {
    check.Expect(false, "windows/vintaro.ico holds " + std::to_string(count) + " images");
    return;
  }
  // The images follow the entries in their order, without gaps, to the end of the file.
  qint64 next = kIcoHeaderSize + kIcoEntrySize * count;
  for (int i = 0; i < count; ++i) {
    const int size = kIcoSizes[i];
    const std::string name =
        "windows/vintaro.ico, " + std::to_string(size) + " x " + std::to_string(size);
    const int entry = kIcoHeaderSize + kIcoEntrySize * i;
    check.Expect(int(LittleEndian(bytes, entry, 1)) == (size & 0xFF) &&
                     int(LittleEndian(bytes, entry + 1, 1)) == (size & 0xFF) &&
                     LittleEndian(bytes, entry + 6, 2) == 32,
                 name + ": its entry gives that size (256 as 0) and 32 bits per pixel");
    const unsigned length = LittleEndian(bytes, entry + 8, 4);
    const unsigned offset = LittleEndian(bytes, entry + 12, 4);
    if (offset != next || offset + qint64(length) > bytes.size()) {
      check.Expect(false, name + ": the image lies right after the one before");
      return;
    }
    next = offset + qint64(length);
    const QByteArray image = bytes.mid(offset, length);
    const QString pngPath = dir + QLatin1Char('/') + IconPngPath(size);
    if (IcoHoldsPng(size)) {
      check.Expect(image == ReadAll(pngPath), name + ": the PNG of that size, byte for byte");
      continue;
    }
    const QImage png = QImage(pngPath).convertToFormat(QImage::Format_RGBA8888);
    if (png.size() != QSize(size, size)) {
      check.Expect(false, name + ": the PNG of that size is there to compare with");
      continue;
    }
    CheckDib(image, png, name, check);
  }
  check.Expect(next == bytes.size(), "windows/vintaro.ico ends with its last image");
}

// The scalable icon: an SVG on the icon's grid that draws what its largest PNG shows. The
// two are drawn alike, so only the edges' antialiasing may tell them apart.
void CheckSvg(const QString& dir, Checker& check) {
  constexpr int kSvgTolerance = 24;  // per channel, of 255
  const std::string name = IconSvgPath().toStdString();
  QSvgRenderer svg(dir + QLatin1Char('/') + IconSvgPath());
  if (!svg.isValid()) {
    check.Expect(false, name + " is an SVG that Qt reads");
    return;
  }
  check.Expect(svg.viewBoxF() == QRectF(0, 0, kIconGrid, kIconGrid) &&
                   svg.defaultSize() == QSize(kIconGrid, kIconGrid),
               name + " is 48 x 48 on a view box of 48 x 48");
  const int size = kIconSizes.back();
  const QImage png =
      QImage(dir + QLatin1Char('/') + IconPngPath(size)).convertToFormat(QImage::Format_RGBA8888);
  if (png.size() != QSize(size, size)) {
    check.Expect(false, name + ": the largest PNG is there to compare with");
    return;
  }
  QImage drawn = Canvas(size, size);
  {
    QPainter p(&drawn);
    svg.render(&p);
  }
  drawn = drawn.convertToFormat(QImage::Format_RGBA8888);
  int differ = 0;
  for (int y = 0; y < size; ++y) {
    const uchar* a = drawn.constScanLine(y);
    const uchar* b = png.constScanLine(y);
    for (int i = 0; i < 4 * size; i += 4) {
      int most = 0;
      for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(a[i + k] - b[i + k]));
      differ += most > kSvgTolerance;
    }
  }
  check.Expect(differ <= size * size / 200,
               name + " draws the " + std::to_string(size) + " x " + std::to_string(size) +
                   " PNG (" + std::to_string(differ) + " pixels differ by more than " +
                   std::to_string(kSvgTolerance) + ", at most 0.5 % may)");
}

int Check(const QString& dir) {
  Checker check;
  CheckBackground(dir, check);
  CheckPngs(dir, check);
  CheckIco(dir, check);
  CheckSvg(dir, check);
  if (check.failures() == 0) {
    check.Note("the nineteen pictures of the skin, the icons and the Windows icon pass");
  } else {
    check.Note(std::to_string(check.failures()) + " check(s) failed");
  }
  return check.failures() == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Preview: the window as the program will show it, on a checked "desktop".

bool Preview(const QString& dir, const QString& out) {
  const QImage background(dir + QStringLiteral("/oknon.bmp"));
  if (background.isNull()) return false;
  auto load = [&](const char* file) {
    return QImage(dir + QLatin1Char('/') + QLatin1String(file));
  };

  // Two copies side by side: at rest with the hand at 0, and lit with the hand at 40 degrees.
  QImage sheet(kWidth * 2 + 60, kHeight + 40, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&sheet);
    for (int y = 0; y < sheet.height(); y += 10)
      for (int x = 0; x < sheet.width(); x += 10)
        p.fillRect(x, y, 10, 10, ((x + y) / 10) % 2 ? QColor(70, 110, 90) : QColor(96, 140, 116));
  }
  for (int copy = 0; copy < 2; ++copy) {
    const bool lit = copy == 1;
    QImage window = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&window);
    Smooth(p);
    p.fillRect(kReadout, kOrange);
    p.setFont(BoldFont("Tahoma", 11));
    p.setPen(Qt::white);
    p.drawText(kReadout, Qt::AlignCenter, QStringLiteral("00:00:15.250"));
    QImage hand = load("ok.png");
    if (lit) hand = hand.transformed(QTransform().rotate(40), Qt::FastTransformation);
    p.save();
    p.setClipRect(kHandBox);
    p.drawImage(
        QPointF(kHandBox.x() + (200 - hand.width()) / 2, kHandBox.y() + (200 - hand.height()) / 2),
        hand);
    p.restore();
    p.drawImage(kStartStop.topLeft(), load(lit ? "s1.png" : "s0.png"));
    p.drawImage(kReset.topLeft(), load(lit ? "l1.png" : "l0.png"));
    p.drawImage(kNext.topLeft(), load(lit ? "r1.png" : "r0.png"));
    p.drawImage(kMinimise.topLeft(), load(lit ? "min1.png" : "min0.png"));
    p.drawImage(kClose.topLeft(), load(lit ? "zam.png" : "zam0.png"));
    const std::array<const char*, 6> bars{"pa0.png", "pb0.png", "pc0.png",
                                          "pa1.png", "pb1.png", "pc1.png"};
    for (int i = 0; i < 3; ++i)
      p.drawImage(kPanelButtons[i].topLeft(), load(bars[lit ? 3 + i : i]));
    p.drawImage(kDot.topLeft(), load("a.png"));
    const std::array<const char*, 3> captions{"Delete", "Clear", "Save"};
    for (int i = 0; i < 3; ++i) {
      p.setPen(i == 0 && !lit ? QColor(192, 192, 192) : QColor(Qt::white));
      p.drawText(kCaptions[i], Qt::AlignCenter, QString::fromLatin1(captions[i]));
    }
    // The list: a header and two rows.
    p.fillRect(kList, Qt::white);
    p.fillRect(QRect(kList.x(), kList.y(), kList.width(), 18), QColor(236, 236, 236));
    p.setFont(BoldFont("Tahoma", 11));
    p.setPen(Qt::black);
    const std::array<int, 3> columns{0, 22, 102};
    const std::array<const char*, 3> heads{"#", "Time", "Action"};
    for (int i = 0; i < 3; ++i)
      p.drawText(QRect(kList.x() + columns[i] + 4, kList.y(), 80, 18), Qt::AlignVCenter, heads[i]);
    QFont plain = p.font();
    plain.setBold(false);
    p.setFont(plain);
    const std::array<std::array<const char*, 3>, 2> rows{
        {{"1", "00:00:05.120", "Next"}, {"2", "00:00:15.250", "Stop"}}};
    for (int r = 0; r < 2; ++r)
      for (int i = 0; i < 3; ++i)
        p.drawText(QRect(kList.x() + columns[i] + 4, kList.y() + 19 + 17 * r, 80, 17),
                   Qt::AlignVCenter, rows[r][i]);
    p.end();

    // Key pixels of the composed window let the desktop through.
    QImage shown = window.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if ((shown.pixel(x, y) | 0xFF000000u) == kKey) shown.setPixel(x, y, 0);
    QPainter s(&sheet);
    s.drawImage(20 + copy * (kWidth + 20), 20, shown);
  }
  return sheet.save(out, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing text needs the font database, and nothing here needs a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  bool checkOnly = false;
  QString preview, dir;
  const QStringList args = QGuiApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--check")) {
      checkOnly = true;
    } else if (args[i] == QStringLiteral("--preview") && i + 1 < args.size()) {
      preview = args[++i];
    } else if (dir.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
      dir = args[i];
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.isEmpty()) {
    std::fprintf(stderr,
                 "usage: vintaro-skin [--check] [--preview <png>] <folder>\n"
                 "  draws the skin's nineteen pictures, the application's icon (its\n"
                 "  icons/hicolor/ set) and windows/vintaro.ico into <folder> and checks them;\n"
                 "  --check only checks, --preview also composes the whole window\n");
    return 2;
  }

  if (!checkOnly) {
    if (!QDir().mkpath(dir)) {
      std::fprintf(stderr, "vintaro-skin: cannot create %s\n", qPrintable(dir));
      return 1;
    }
    for (const Picture& picture : AllPictures()) {
      if (!Save(picture.draw(), dir + QLatin1Char('/') + picture.file)) return 1;
    }
    if (!WriteFile(dir + QLatin1Char('/') + IconSvgPath(), IconSvg()) ||
        !WriteFile(dir + QStringLiteral("/windows/vintaro.ico"), IcoBytes()))
      return 1;
  }
  const int result = Check(dir);
  if (!preview.isEmpty() && !Preview(dir, preview)) {
    std::fprintf(stderr, "vintaro-skin: cannot write the preview %s\n", qPrintable(preview));
    return 1;
  }
  return result;
}
