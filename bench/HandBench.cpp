// The dial hand: turning the 180 x 180 RGBA hand picture, its decode and turn, handing the
// turned hand to the picture control, and the window's whole DrawHand, each beside Qt doing the
// same work in the same run: a nearest-neighbour QImage::transformed of the same pixels,
// QImage::loadFromData of the same PNG bytes followed by that transform, a QLabel given the
// same pixels, and the decode, the turn and the QLabel together. The hand is the skin's own
// resources/ok.png, found beside this file's folder; without it, one drawn here to the same
// description. A picture of the same size whose every pixel differs is turned as well, beside
// Qt on the same pixels.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTransform>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "app/EmbeddedForm.h"
#include "app/ZelmorKod.h"
#include "bench/OffscreenApplication.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "platform/controls/Application.h"
#include "timing/HandRotation.h"
#include "timing/HandShown.h"

namespace {

// A red needle 7 pixels wide (columns 87 to 93) from row 7 down to the centre, its edge
// columns half transparent, everything else (0, 0, 0, 0).
std::vector<uint8_t> DrawnHandPng() {
  TPNGObject hand;
  hand.CreateBlank(COLOR_RGBALPHA, 8, 180, 180);
  for (int y = 7; y <= 87; ++y) {
    uint8_t* colour = hand.Scanline(y);
    uint8_t* alpha = hand.AlphaScanline(y);
    for (int x = 87; x <= 93; ++x) {
      colour[3 * x] = 220;
      colour[3 * x + 1] = 24;
      colour[3 * x + 2] = 32;
      alpha[x] = (x == 87 || x == 93 || y == 7) ? 128 : 255;
    }
  }
  TMemoryStream stream;
  hand.SaveToStream(stream);
  return stream.Bytes();
}

const std::vector<uint8_t>& HandPng() {
  static const std::vector<uint8_t> bytes = [] {
    const std::string source = __FILE__;
    const std::string path = source.substr(0, source.rfind("/bench/")) + "/resources/ok.png";
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> png{std::istreambuf_iterator<char>(file), {}};
    return png.empty() ? DrawnHandPng() : png;
  }();
  return bytes;
}

const TPNGObject& Hand() {
  static const TPNGObject hand = [] {
    TMemoryStream stream;
    stream.WriteBuffer(HandPng().data(), static_cast<int64_t>(HandPng().size()));
    stream.SetPosition(0);
    TPNGObject picture;
    picture.LoadFromStream(stream);
    return picture;
  }();
  return hand;
}

// A 180 x 180 RGBA picture in which no two pixels are alike, none of them clear.
const TPNGObject& Dense() {
  static const TPNGObject dense = [] {
    TPNGObject picture;
    picture.CreateBlank(COLOR_RGBALPHA, 8, 180, 180);
    for (int y = 0; y < 180; ++y) {
      uint8_t* colour = picture.Scanline(y);
      uint8_t* alpha = picture.AlphaScanline(y);
      for (int x = 0; x < 180; ++x) {
        colour[3 * x] = static_cast<uint8_t>(x);
        colour[3 * x + 1] = static_cast<uint8_t>(y);
        colour[3 * x + 2] = static_cast<uint8_t>(x * 7 + y * 3 + 1);
        alpha[x] = static_cast<uint8_t>(255 - ((x + 2 * y) & 127));
      }
    }
    return picture;
  }();
  return dense;
}

// The program's window, made as the program makes it.
std::unique_ptr<TZelmorOkno> MainWindow() {
  SetUpApplication();
  TZelmorOkno* window = nullptr;
  Application().CreateForm(window);
  return std::unique_ptr<TZelmorOkno>(window);
}

// The same pixels as a plain (not premultiplied) QImage.
QImage ArgbImage(const TPNGObject& Picture) {
  QImage image(Picture.Width(), Picture.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < Picture.Height(); ++y) {
    const uint8_t* colour = Picture.Scanline(y);
    const uint8_t* alpha = Picture.AlphaScanline(y);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < Picture.Width(); ++x)
      line[x] = qRgba(colour[3 * x], colour[3 * x + 1], colour[3 * x + 2], alpha[x]);
  }
  return image;
}

// The same pixels as Qt holds a picture for drawing.
QImage HandImage() {
  return ArgbImage(Hand()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void Rotate(benchmark::State& State, const TPNGObject& Picture) {
  const double angle = static_cast<double>(State.range(0));
  TPNGObject dest;
  for (auto _ : State) {
    RotatePngImage(Picture, dest, angle);
    benchmark::DoNotOptimize(dest.Scanline(0));
  }
}

void BM_RotatePngImage(benchmark::State& State) {
  Rotate(State, Hand());
}
BENCHMARK(BM_RotatePngImage)->Arg(15)->Arg(45)->Arg(90);

void QtTransformed(benchmark::State& State, const QImage& Image) {
  const QTransform turn = QTransform().rotate(static_cast<double>(State.range(0)));
  for (auto _ : State) {
    QImage turned = Image.transformed(turn, Qt::FastTransformation);
    benchmark::DoNotOptimize(turned.constBits());
  }
}

void BM_QtTransformedPeer(benchmark::State& State) {
  QtTransformed(State, HandImage());
}
BENCHMARK(BM_QtTransformedPeer)->Arg(15)->Arg(45)->Arg(90);

void BM_RotateDensePicture(benchmark::State& State) {
  Rotate(State, Dense());
}
BENCHMARK(BM_RotateDensePicture)->Arg(15)->Arg(45)->Arg(90);

void BM_QtTransformedDensePeer(benchmark::State& State) {
  QtTransformed(State, ArgbImage(Dense()).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}
BENCHMARK(BM_QtTransformedDensePeer)->Arg(15)->Arg(45)->Arg(90);

// The hand's decode and turn alone, at 45 degrees, the largest turned size (254 x 254),
// beside Qt decoding the same bytes and turning them the same way.
void BM_DecodeAndTurn(benchmark::State& State) {
  TMemoryStream stream;
  stream.WriteBuffer(HandPng().data(), static_cast<int64_t>(HandPng().size()));
  for (auto _ : State) {
    stream.SetPosition(0);
    TPNGObject hand;
    hand.LoadFromStream(stream);
    TPNGObject dest;
    RotatePngImage(hand, dest, 45);
    benchmark::DoNotOptimize(dest.Scanline(0));
  }
}
BENCHMARK(BM_DecodeAndTurn);

void BM_QtDecodeAndTurnPeer(benchmark::State& State) {
  const QTransform turn = QTransform().rotate(45);
  for (auto _ : State) {
    QImage hand;
    hand.loadFromData(HandPng().data(), static_cast<int>(HandPng().size()), "PNG");
    QImage turned = hand.transformed(turn, Qt::FastTransformation);
    benchmark::DoNotOptimize(turned.constBits());
  }
}
BENCHMARK(BM_QtDecodeAndTurnPeer);

// The hand turned by 45 degrees handed to the window's hand control, as DrawHand does after
// the turn. The peer gives a QLabel of the control's size the same pixels as a plain QImage;
// QPixmap::fromImage premultiplies them, as the control does.
void BM_ImageSetPicture(benchmark::State& State) {
  const std::unique_ptr<TZelmorOkno> window = MainWindow();
  TPNGObject turned;
  RotatePngImage(Hand(), turned, 45);
  for (auto _ : State) window->ipng->SetPicture(turned);
}
BENCHMARK(BM_ImageSetPicture);

// The hand turned by 45 degrees and shown by the window's hand control: made whole and handed
// to the control (the plain way, RotatePngImage and SetPicture), and written straight into the
// control's memory, as DrawHand does (TTurningPicture).
void BM_TurnThenSetPicture(benchmark::State& State) {
  const std::unique_ptr<TZelmorOkno> window = MainWindow();
  for (auto _ : State) {
    TPNGObject turned;
    RotatePngImage(Hand(), turned, 45);
    window->ipng->SetPicture(turned);
  }
}
BENCHMARK(BM_TurnThenSetPicture);

void BM_ShowTurnedPicture(benchmark::State& State) {
  const std::unique_ptr<TZelmorOkno> window = MainWindow();
  const TTurningPicture hand(Hand());
  for (auto _ : State) hand.ShowTurned(45, *window->ipng);
}
BENCHMARK(BM_ShowTurnedPicture);

void BM_QtLabelSetPixmapPeer(benchmark::State& State) {
  SetUpApplication();
  QWidget window;
  QLabel label(&window);
  label.setGeometry(8, 175, 200, 200);
  label.setAlignment(Qt::AlignCenter);
  TPNGObject turned;
  RotatePngImage(Hand(), turned, 45);
  const QImage image = ArgbImage(turned);
  for (auto _ : State) label.setPixmap(QPixmap::fromImage(image));
}
BENCHMARK(BM_QtLabelSetPixmapPeer);

// The window's own DrawHand at 45 degrees, the largest turned size: the hand decoded from the
// asset store, turned and handed to the picture control (painting is left out). It runs ten
// times a second, so it must stay well under a millisecond. The peer does the same with Qt: it
// decodes the same bytes, turns them and gives them to a QLabel of the control's size.
void BM_DrawHand(benchmark::State& State) {
  const std::unique_ptr<TZelmorOkno> window = MainWindow();
  for (auto _ : State) window->DrawHand(45);
}
BENCHMARK(BM_DrawHand);

void BM_QtDrawHandPeer(benchmark::State& State) {
  SetUpApplication();
  QWidget window;
  QLabel label(&window);
  label.setGeometry(8, 175, 200, 200);
  label.setAlignment(Qt::AlignCenter);
  const QTransform turn = QTransform().rotate(45);
  for (auto _ : State) {
    QImage hand;
    hand.loadFromData(HandPng().data(), static_cast<int>(HandPng().size()), "PNG");
    label.setPixmap(QPixmap::fromImage(hand.transformed(turn, Qt::FastTransformation)));
  }
}
BENCHMARK(BM_QtDrawHandPeer);

// What a hand tick costs the background beneath it: the part of the skin's background under the
// hand at 45 and 45.6 degrees (the region one tick repaints, where the turned hand's box is
// largest) drawn by its picture control, which draws
// it from the asset store's bytes. The peer is Qt drawing the same pixels from a 32-bit copy of
// the picture with its key colour left out, clipped to the same region, as the control did
// before it shared the store's bytes.
QRegion HandTurnRegion(TZelmorOkno& Window) {
  Window.DrawHand(45);
  const QRect before = Window.ipng->DrawnArea();
  Window.DrawHand(45.6);
  return QRegion(before) + QRegion(Window.ipng->DrawnArea());
}

void BM_PaintBackgroundUnderHand(benchmark::State& State) {
  const std::unique_ptr<TZelmorOkno> window = MainWindow();
  const QRegion region = HandTurnRegion(*window);
  QImage target(window->Tlo->Widget()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : State)
    window->Tlo->Widget()->render(&target, region.boundingRect().topLeft(), region,
                                  QWidget::DrawChildren);
}
BENCHMARK(BM_PaintBackgroundUnderHand);

// A widget drawing a picture whole, clipped to what it is asked to paint.
class PictureWidget final : public QWidget {
 public:
  explicit PictureWidget(QImage Picture) : FPicture(std::move(Picture)) { resize(FPicture.size()); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, FPicture); }

 private:
  QImage FPicture;
};

void BM_QtDrawKeyedCopyPeer(benchmark::State& State) {
  const std::unique_ptr<TZelmorOkno> window = MainWindow();
  const QRegion region = HandTurnRegion(*window);
  QImage keyed = window->Tlo->Picture().convertToFormat(QImage::Format_ARGB32);
  const QRgb key = keyed.pixel(0, keyed.height() - 1);
  for (int y = 0; y < keyed.height(); ++y)
    for (int x = 0; x < keyed.width(); ++x)
      if (keyed.pixel(x, y) == key) keyed.setPixel(x, y, 0);
  PictureWidget peer(keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  QImage target(peer.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : State)
    peer.render(&target, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
}
BENCHMARK(BM_QtDrawKeyedCopyPeer);

}  // namespace
