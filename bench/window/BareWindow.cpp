// The peer of Vintaro's main window in the window figures: a plain Qt Widgets program doing the
// same visible work the straightforward way. A frameless 444 x 383 window, centred; a read-out
// label (bold Tahoma 11 px, white on orange, 74 x 15 at 72,306) that shows the elapsed time as
// hh:mm:ss.zzz every 10 ms while timing runs; and a 200 x 200 picture at 8,175 redrawn every
// 100 ms, alternating between two pictures prepared at start-up. A click on the button area
// (95,125, 29 x 44) starts and stops timing, as in Vintaro.
#include <array>
#include <cmath>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "FirstPaintProbe.h"

namespace {

constexpr QRect kReadOut(72, 306, 74, 15);
constexpr QRect kDial(8, 175, 200, 200);
constexpr QRect kStartStop(95, 125, 29, 44);

// A dial face with its hand at Angle degrees clockwise from twelve o'clock.
QImage DialPicture(double Angle) {
  QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 3));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(4, 4, 192, 192));
  for (int i = 0; i < 60; ++i) {
    const double a = i * 6.0 * M_PI / 180.0;
    const double inner = i % 5 == 0 ? 78 : 86;
    p.setPen(QPen(Qt::black, i % 5 == 0 ? 3 : 1));
    p.drawLine(QPointF(100 + inner * std::sin(a), 100 - inner * std::cos(a)),
               QPointF(100 + 92 * std::sin(a), 100 - 92 * std::cos(a)));
  }
  const double a = Angle * M_PI / 180.0;
  p.setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(100, 100), QPointF(100 + 80 * std::sin(a), 100 - 80 * std::cos(a)));
  return image;
}

class Dial : public QWidget {
 public:
  explicit Dial(QWidget* parent) : QWidget(parent), FPictures{DialPicture(0), DialPicture(6)} {
    setGeometry(kDial);
  }
  void Next() {
    FCurrent = 1 - FCurrent;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, FPictures[FCurrent]);
  }

 private:
  std::array<QImage, 2> FPictures;
  int FCurrent = 0;
};

class BareWindow : public QWidget {
 public:
  BareWindow() : FDial(this), FReadOut(this) {
    setWindowFlags(Qt::FramelessWindowHint);
    setFixedSize(444, 383);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(221, 48, 134));
    setPalette(palette);
    setAutoFillBackground(true);

    QFont font("Tahoma");
    font.setPixelSize(11);
    font.setBold(true);
    FReadOut.setFont(font);
    FReadOut.setGeometry(kReadOut);
    FReadOut.setAlignment(Qt::AlignCenter);
    FReadOut.setAutoFillBackground(true);
    QPalette readOut = FReadOut.palette();
    readOut.setColor(QPalette::Window, QColor(255, 140, 0));
    readOut.setColor(QPalette::WindowText, Qt::white);
    FReadOut.setPalette(readOut);
    FReadOut.setText("00:00:00.000");

    FTick.setTimerType(Qt::PreciseTimer);
    FTick.setInterval(10);
    connect(&FTick, &QTimer::timeout, this, [this] { ShowElapsed(); });
    FHand.setInterval(100);
    connect(&FHand, &QTimer::timeout, this, [this] { FDial.Next(); });
    FHand.start();
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !kStartStop.contains(event->position().toPoint())) {
      return;
    }
    if (FTick.isActive()) {
      FTick.stop();
      FElapsedBefore += FClock.elapsed();
    } else {
      FClock.start();
      FTick.start();
    }
    ShowElapsed();
  }

 private:
  void ShowElapsed() {
    qint64 ms = FElapsedBefore + (FTick.isActive() ? FClock.elapsed() : 0);
    const int hours = static_cast<int>(ms / 3600000);
    ms %= 3600000;
    FReadOut.setText(QString::asprintf("%02d:%02d:%02d.%03d", hours, static_cast<int>(ms / 60000),
                                       static_cast<int>(ms / 1000 % 60),
                                       static_cast<int>(ms % 1000)));
  }

  Dial FDial;
  QLabel FReadOut;  // created after the dial, so it lies above it
  QTimer FTick;
  QTimer FHand;
  QElapsedTimer FClock;  // monotonic
  qint64 FElapsedBefore = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The read-out's face, from Wine's fonts where the system has no Tahoma of its own.
  if (!QFontDatabase::families().contains("Tahoma")) {
    for (const char* path :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
      if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
    }
  }
  BareWindow window;
  FirstPaintProbe probe([&window] { return &window; });
  window.move(window.screen()->geometry().center() - window.rect().center());
  window.show();
  return app.exec();
}
