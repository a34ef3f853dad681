// Bitmaps and their canvas: the pixels' layout in each format, filled rectangles, and text
// placed by its line box in the font as it stands at each call.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "platform/controls/Graphics.h"
#include "tests/BitmapInk.h"

namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;

void SelectArial(TCanvas& Canvas, int Pixels, TColor Color) {
  Canvas.Font()->Name = "Arial";
  Canvas.Font()->Height = -Pixels;
  Canvas.Font()->Color = Color;
}

TEST(BitmapTest, WhiteWhenSizedFilledExactlyAndConvertedPixelForPixel) {
  for (const TPixelFormat format : {pf24bit, pf32bit}) {
    SCOPED_TRACE(format == pf24bit ? "pf24bit" : "pf32bit");
    TBitmap bitmap;
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(7, 5);
    ASSERT_EQ(bitmap.Width(), 7);
    ASSERT_EQ(bitmap.Height(), 5);
    EXPECT_TRUE(InkOf(bitmap, 0xFFFFFF).Empty());
    EXPECT_GE(bitmap.BytesPerLine(), (format == pf24bit ? 3 : 4) * 7);
    EXPECT_EQ(bitmap.ScanLine(1), bitmap.ScanLine(0) + bitmap.BytesPerLine());

    // Right and Bottom are outside: 3 x 2 pixels from 1, 2.
    bitmap.Canvas()->Brush()->Color = kRed;
    bitmap.Canvas()->FillRect({1, 2, 4, 4});
    const TInk ink = InkOf(bitmap, 0xFFFFFF);
    EXPECT_EQ(ink.Left, 1);
    EXPECT_EQ(ink.Top, 2);
    EXPECT_EQ(ink.Right, 3);
    EXPECT_EQ(ink.Bottom, 3);
    EXPECT_EQ(Rgb(bitmap, 1, 2), 0xFF0000u);

    const TPixelFormat other = format == pf24bit ? pf32bit : pf24bit;
    bitmap.SetPixelFormat(other);
    EXPECT_EQ(bitmap.PixelFormat(), other);
    EXPECT_EQ(Rgb(bitmap, 3, 3), 0xFF0000u);
    EXPECT_EQ(Rgb(bitmap, 4, 3), 0xFFFFFFu);

    // Sized again, it is all white.
    bitmap.SetSize(3, 3);
    EXPECT_TRUE(InkOf(bitmap, 0xFFFFFF).Empty());
  }
}

TEST(BitmapTest, AMovedBitmapKeepsItsCanvasAndAnEmptyOneDrawsNothing) {
  TBitmap empty;
  SelectArial(*empty.Canvas(), 16, clBlack);
  empty.Canvas()->FillRect({0, 0, 10, 10});
  empty.Canvas()->TextOut(0, 0, "nothing");
  EXPECT_EQ(empty.Width(), 0);
  // Measuring needs no pixels.
  EXPECT_EQ(empty.Canvas()->TextHeight("x"), 18);

  TBitmap moved = std::move(empty);
  moved.SetSize(4, 4);
  moved.Canvas()->Brush()->Color = kGreen;
  moved.Canvas()->FillRect({0, 0, 4, 4});
  EXPECT_EQ(Rgb(moved, 3, 3), 0x00FF00u);
}

// TextOut puts a text's line box at X, Y, TextWidth wide and TextHeight high, and its glyphs
// inside it over what was there, with nothing drawn behind them.
TEST(CanvasTest, TextLiesInItsMeasuredBoxOverWhatWasThere) {
  struct TextCase {
    const char* Text;
    int Pixels;
  };
  const TextCase cases[] = {{"Hello", 16}, {"gjpq|", 16}, {"00:01:02.345", 32}};
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TBitmap bitmap;
    bitmap.SetSize(300, 80);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.Brush()->Color = kGreen;
    canvas.FillRect({0, 0, 300, 80});
    SelectArial(canvas, c.Pixels, clBlack);
    canvas.TextOut(10, 20, c.Text);
    const TInk ink = InkOf(bitmap, 0x00FF00);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Left, 12);
    EXPECT_GE(ink.Top, 20);
    EXPECT_LT(ink.Right, 10 + canvas.TextWidth(c.Text));
    EXPECT_LT(ink.Bottom, 20 + canvas.TextHeight(c.Text));
    EXPECT_GT(ink.Right, 10 + canvas.TextWidth(c.Text) - c.Pixels);
  }
}

// The font and its colour are read at every call: a change between two texts shows.
TEST(CanvasTest, FontChangesBetweenTextsTakeEffect) {
  TBitmap bitmap;
  bitmap.SetSize(200, 100);
  TCanvas& canvas = *bitmap.Canvas();
  SelectArial(canvas, 16, clBlack);
  const int small = canvas.TextWidth("H");
  EXPECT_EQ(canvas.TextHeight("H"), 18);
  canvas.TextOut(0, 0, "H");

  canvas.Font()->Height = -32;
  canvas.Font()->Color = kRed;
  EXPECT_GT(canvas.TextWidth("H"), small);
  EXPECT_GT(canvas.TextHeight("H"), 18);
  canvas.TextOut(100, 0, "H");

  // Each H's darkest pixel: black on the left, red on the right, and the right one twice as
  // tall.
  int leftBottom = 0, rightBottom = 0;
  bool black = false, red = false;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t rgb = Rgb(bitmap, x, y);
      if (rgb == 0xFFFFFF) continue;
      if (x < 100) {
        leftBottom = y;
        black = black || rgb == 0x000000;
      } else {
        rightBottom = y;
        red = red || rgb == 0xFF0000;
      }
    }
  EXPECT_TRUE(black);
  EXPECT_TRUE(red);
  EXPECT_GT(rightBottom, leftBottom + 8);
}

}  // namespace
