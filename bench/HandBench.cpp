// The dial hand: turning the 180 x 180 RGBA hand picture, and the whole redraw of the hand
// (decode from memory, turn), each beside Qt doing the same work in the same run: a
// nearest-neighbour QImage::transformed of the same pixels, and QImage::loadFromData of the
// same PNG bytes followed by that transform.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <QImage>
#include <QTransform>

#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "timing/HandRotation.h"

namespace {

// The hand as the skin draws it: a red needle 7 pixels wide (columns 87 to 93) from row 7
// down to the centre, its edge columns half transparent, everything else (0, 0, 0, 0).
TPNGObject MakeHand() {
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
  return hand;
}

const TPNGObject& Hand() {
  static const TPNGObject hand = MakeHand();
  return hand;
}

const std::vector<uint8_t>& HandPng() {
  static const std::vector<uint8_t> bytes = [] {
    TMemoryStream stream;
    Hand().SaveToStream(stream);
    return stream.Bytes();
  }();
  return bytes;
}

// The same pixels as Qt holds a picture for drawing.
QImage HandImage() {
  QImage image(180, 180, QImage::Format_ARGB32);
  for (int y = 0; y < 180; ++y) {
    const uint8_t* colour = Hand().Scanline(y);
    const uint8_t* alpha = Hand().AlphaScanline(y);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < 180; ++x)
      line[x] = qRgba(colour[3 * x], colour[3 * x + 1], colour[3 * x + 2], alpha[x]);
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void BM_RotatePngImage(benchmark::State& State) {
  const double angle = static_cast<double>(State.range(0));
  TPNGObject dest;
  for (auto _ : State) {
    RotatePngImage(Hand(), dest, angle);
    benchmark::DoNotOptimize(dest.Scanline(0));
  }
}
BENCHMARK(BM_RotatePngImage)->Arg(15)->Arg(45)->Arg(90);

void BM_QtTransformedPeer(benchmark::State& State) {
  const QImage image = HandImage();
  const QTransform turn = QTransform().rotate(static_cast<double>(State.range(0)));
  for (auto _ : State) {
    QImage turned = image.transformed(turn, Qt::FastTransformation);
    benchmark::DoNotOptimize(turned.constBits());
  }
}
BENCHMARK(BM_QtTransformedPeer)->Arg(15)->Arg(45)->Arg(90);

// One redraw of the hand at 45 degrees, the largest turned size (254 x 254).
void BM_DrawHand(benchmark::State& State) {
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
BENCHMARK(BM_DrawHand);

void BM_QtDrawHandPeer(benchmark::State& State) {
  const QTransform turn = QTransform().rotate(45);
  for (auto _ : State) {
    QImage hand;
    hand.loadFromData(HandPng().data(), static_cast<int>(HandPng().size()), "PNG");
    QImage turned = hand.transformed(turn, Qt::FastTransformation);
    benchmark::DoNotOptimize(turned.constBits());
  }
}
BENCHMARK(BM_QtDrawHandPeer);

}  // namespace
