/*
 * Composes the whole window twice from a set's picture files and a SkinLayout, and saves both
 * copies on one sheet. Each copy starts from the background and lays the controls over it in the
 * layout's rectangles; then its key pixels are cleared and the result is drawn on the checked
 * sheet. A missing background ends the work early, while another picture that cannot be loaded
 * just leaves its place unpainted.
 */
#include "tools/skin/Preview.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "tools/skin/Palette.h"

bool Preview(const SkinLayout& layout, const QString& dir, const QString& out) {
  const QImage background(dir + QStringLiteral("/oknon.bmp"));
  if (background.isNull()) return false;
  auto load = [&](const char* file) {
    return QImage(dir + QLatin1Char('/') + QLatin1String(file));
  };
  const int width = layout.window.width(), height = layout.window.height();

  // Room for two windows with 20 pixels before, between and after them: at a width of 444 the
  // sheet is 948 wide and the copies start at 20 and 484.
  QImage sheet(width * 2 + 60, height + 40, QImage::Format_ARGB32_Premultiplied);
  {
    // Scoped so that this painter ends before the loop opens another on the sheet; an image takes
    // one painter at a time.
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
    p.fillRect(layout.readout, kOrange);
    p.setFont(BoldFont("Tahoma", 11));
    p.setPen(Qt::white);
    p.drawText(layout.readout, Qt::AlignCenter, QStringLiteral("00:00:15.250"));
    QImage hand = load("ok.png");
    // Turning enlarges the image's box, to about 254 pixels for a 180-pixel hand, but keeps its
    // centre. Centring the box in the dial therefore keeps the pivot in place, and the clip cuts
    // off what sticks out.
    if (lit) hand = hand.transformed(QTransform().rotate(40), Qt::FastTransformation);
    const QRect& dial = layout.dial;
    p.save();
    p.setClipRect(dial);
    p.drawImage(QPointF(dial.x() + (dial.width() - hand.width()) / 2,
                        dial.y() + (dial.height() - hand.height()) / 2),
                hand);
    p.restore();
    p.drawImage(layout.startStop.topLeft(), load(lit ? "s1.png" : "s0.png"));
    p.drawImage(layout.reset.topLeft(), load(lit ? "l1.png" : "l0.png"));
    p.drawImage(layout.next.topLeft(), load(lit ? "r1.png" : "r0.png"));
    p.drawImage(layout.minimise.topLeft(), load(lit ? "min1.png" : "min0.png"));
    p.drawImage(layout.close.topLeft(), load(lit ? "zam.png" : "zam0.png"));
    const std::array<const char*, 6> bars{"pa0.png", "pb0.png", "pc0.png",
                                          "pa1.png", "pb1.png", "pc1.png"};
    for (int i = 0; i < 3; ++i) p.drawImage(layout.bars[i].topLeft(), load(bars[lit ? 3 + i : i]));
    p.drawImage(layout.dot.topLeft(), load("a.png"));
    for (int i = 0; i < 3; ++i) {
      p.setPen(i == 0 && !lit ? QColor(192, 192, 192) : QColor(Qt::white));
      p.drawText(layout.captions[i], Qt::AlignCenter, layout.captionTexts[i]);
    }
    // The list: a header and two rows, in the form's columns.
    const QRect& list = layout.list;
    std::vector<int> lefts;
    // A running sum of the widths: a list at 232 whose first column is 22 wide puts the first two
    // texts at 236 and 258, each 4 pixels inside its column.
    for (int x = list.x(); const ListColumn& column : layout.columns) {
      lefts.push_back(x + 4);
      x += column.width;
    }
    p.fillRect(list, Qt::white);
    p.fillRect(QRect(list.x(), list.y(), list.width(), 18), QColor(236, 236, 236));
    p.setFont(BoldFont("Tahoma", 11));
    p.setPen(Qt::black);
    for (size_t i = 0; i < lefts.size(); ++i)
      p.drawText(QRect(lefts[i], list.y(), 80, 18), Qt::AlignVCenter, layout.columns[i].caption);
    QFont plain = p.font();
    plain.setBold(false);
    p.setFont(plain);
    const std::array<std::array<const char*, 3>, 2> rows{
        {{"1", "00:00:05.120", "Next"}, {"2", "00:00:15.250", "Stop"}}};
    // The sample rows have three cells, so a fourth column would show only its header.
    for (int r = 0; r < 2; ++r)
      for (size_t i = 0; i < std::min<size_t>(3, lefts.size()); ++i)
        p.drawText(QRect(lefts[i], list.y() + 19 + 17 * r, 80, 17), Qt::AlignVCenter, rows[r][i]);
    p.end();

    // Key pixels of the composed window let the desktop through.
    QImage shown = window.convertToFormat(QImage::Format_ARGB32);
    // The match is exact, with the alpha forced to opaque as it is in the key, so a near shade
    // stays visible.
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if ((shown.pixel(x, y) | 0xFF000000u) == layout.key) shown.setPixel(x, y, 0);
    QPainter s(&sheet);
    s.drawImage(20 + copy * (width + 20), 20, shown);
  }
  return sheet.save(out, "PNG");
}
