#include "app/PlaceholderSkin.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/ZelmorKod.h"

namespace {

QImage Blank(int Width, int Height) {
  QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QImage Button(int Width, int Height, QColor Fill) {
  QImage image = Blank(Width, Height);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Fill.darker(160), 1.5));
  p.setBrush(Fill);
  p.drawRoundedRect(QRectF(1, 1, Width - 2, Height - 2), 5, 5);
  return image;
}

}  // namespace

void ShowPlaceholderSkin(TZelmorOkno& Window) {
  // The background: the key colour everywhere but the figure, the dial and the log panel. No
  // anti-aliasing, so no blended pixel of the key colour shows as a fringe on the desktop.
  QImage background(444, 383, QImage::Format_RGB32);
  background.fill(QColor(221, 48, 134));
  {
    QPainter p(&background);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 90, 120));
    p.drawEllipse(QPoint(108, 275), 104, 104);  // the dial's rim
    p.drawRoundedRect(QRect(222, 150, 220, 232), 14, 14);  // the log panel and its buttons
    p.drawRect(QRect(150, 200, 80, 60));  // the arm holding the dial
    p.setBrush(QColor(245, 245, 240));
    p.drawEllipse(QPoint(108, 275), 96, 96);  // the dial's face
    p.setBrush(QColor(90, 110, 140));
    p.drawRect(QRect(101, 120, 17, 60));  // the pushers' stems
    p.drawRect(QRect(22, 170, 30, 30));
    p.drawRect(QRect(165, 170, 30, 30));
  }
  Window.Tlo->SetPicture(background);

  Window.StartStop->SetPicture(Button(29, 44, QColor(90, 170, 90)));
  Window.Reset->SetPicture(Button(32, 35, QColor(200, 200, 200)));
  Window.Next->SetPicture(Button(32, 36, QColor(200, 200, 200)));
  Window.Minimalizuj->SetPicture(Button(33, 25, QColor(230, 200, 80)));
  Window.Zamknij->SetPicture(Button(34, 25, QColor(210, 80, 70)));
  for (TImage* b : {Window.UsunZaznaczone, Window.UsunWszystkie, Window.Wyeksportuj})
    b->SetPicture(Button(66, 24, QColor(50, 60, 80)));

  QImage dot = Blank(12, 12);
  {
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 160, 60));
    p.drawEllipse(QRectF(1, 1, 10, 10));
  }
  Window.punkt->SetPicture(dot);
}
