// The bitmap and its canvas over GDI, and the log's picture drawn with them: what the Win32
// build adds to what tests/controls/GraphicsTest.cpp holds every back end to. Runs under Wine,
// where "Arial" is whatever face the system maps it to (Liberation Sans on Debian).
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "log/ImageExport.h"
#include "log/LogTexts.h"
#include "platform/Exceptions.h"
#include "platform/JPEGImage.h"
#include "platform/controls/Graphics.h"
#include "tests/BitmapInk.h"
#include "tests/TestSupport.h"
#include "tests/log/StopwatchLogs.h"

namespace {

// Takes every GDI handle the process can have, so that the next GDI object cannot be made;
// gives them back when it goes.
class TGdiHandlesTaken {
 public:
  TGdiHandlesTaken() {
    // Windows allows 10 000 a process by default, Wine about 65 000.
    for (int i = 0; i < 1'000'000; ++i) {
      HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
      if (brush == nullptr) return;
      FHandles.push_back(brush);
    }
    ADD_FAILURE() << "GDI gave a million brushes without running out";
  }
  ~TGdiHandlesTaken() {
    for (HBRUSH brush : FHandles) DeleteObject(brush);
  }

 private:
  std::vector<HBRUSH> FHandles;
};

// ---------------------------------------------------------------------------------------------
// Fonts and colours

// The line height follows the same rule as in the Qt build (the design cell rounded up), so the
// log's picture has the same geometry on both: Arial at 16 pixels is 18 high (Windows' own
// tmHeight; Wine's is 17), at 20 pixels 23. A positive height is the cell's height itself.
TEST(GdiFontTest, LineHeightIsTheDesignCellRoundedUpAndHoldsGdisCell) {
  struct HeightCase {
    int32_t Height;
    int LineHeight;
  };
  for (const HeightCase c :
       {HeightCase{-16, 18}, HeightCase{-20, 23}, HeightCase{-12, 14}, HeightCase{18, 18}}) {
    SCOPED_TRACE(c.Height);
    TBitmap bitmap;
    TCanvas& canvas = *bitmap.Canvas();
    canvas.Font()->Name = "Arial";
    canvas.Font()->Height = c.Height;
    canvas.Font()->Quality = fqAntialiased;
    EXPECT_EQ(canvas.TextHeight("X"), c.LineHeight);
    EXPECT_EQ(canvas.TextHeight(""), c.LineHeight) << "the same for every text";

    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = static_cast<HFONT>(MakeFontHandle(*canvas.Font()));
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(dc, &metrics));
    EXPECT_GE(c.LineHeight, metrics.tmHeight);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
  }
  // The picture's own font.
  TBitmap bitmap;
  EXPECT_EQ(SelectImageExportFont(*bitmap.Canvas(), 96), 18);
  EXPECT_EQ(SelectImageExportFont(*bitmap.Canvas(), 120), 23);
}

TEST(GdiFontTest, FontHandleCarriesEveryAttribute) {
  struct FontCase {
    const char* Name;
    std::string Face;
    int32_t Height;
    TFontStyles Style;
    TFontQuality Quality;
    int32_t Charset;
    LONG Weight;
    bool Italic, Underline, StrikeOut;
    BYTE LfQuality;
    const char* MadeFace;
  };
  const FontCase cases[] = {
      {"plain", "Arial", -16, 0, fqAntialiased, 1, FW_NORMAL, false, false, false,
       ANTIALIASED_QUALITY, "Arial"},
      {"bold", "Tahoma", -11, 1u << fsBold, fqDefault, 0, FW_BOLD, false, false, false,
       DEFAULT_QUALITY, "Tahoma"},
      {"italic, underlined, struck out", "Arial", 20,
       1u << fsItalic | 1u << fsUnderline | 1u << fsStrikeOut, fqDefault, 238, FW_NORMAL, true,
       true, true, DEFAULT_QUALITY, "Arial"},
      // Cut to the longest name GDI takes.
      {"long name", std::string(40, 'N'), -16, 0, fqDefault, 1, FW_NORMAL, false, false, false,
       DEFAULT_QUALITY, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFont font;
    font.Name = c.Face, font.Height = c.Height, font.Style = c.Style, font.Quality = c.Quality;
    font.Charset = c.Charset;
    HFONT handle = static_cast<HFONT>(MakeFontHandle(font));
    ASSERT_NE(handle, nullptr);
    LOGFONTA made{};
    ASSERT_EQ(GetObjectA(handle, sizeof made, &made), int{sizeof made});
    DeleteObject(handle);
    EXPECT_EQ(made.lfHeight, c.Height);
    EXPECT_EQ(made.lfWeight, c.Weight);
    EXPECT_EQ(made.lfItalic != 0, c.Italic);
    EXPECT_EQ(made.lfUnderline != 0, c.Underline);
    EXPECT_EQ(made.lfStrikeOut != 0, c.StrikeOut);
    EXPECT_EQ(made.lfCharSet, c.Charset);
    EXPECT_EQ(made.lfQuality, c.LfQuality);
    EXPECT_STREQ(made.lfFaceName, c.MadeFace);
  }
}

TEST(GdiColorTest, PlainColoursPassAndSystemColoursComeFromTheSystem) {
  EXPECT_EQ(ColorToColorRef(clBlack), 0x000000u);
  EXPECT_EQ(ColorToColorRef(0x0000FF), 0x0000FFu);  // red, as COLORREF keeps it
  EXPECT_EQ(ColorToColorRef(0x123456), 0x123456u);
  EXPECT_EQ(ColorToColorRef(clWindow), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(ColorToColorRef(clWindowText), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(ColorToColorRef(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToColorRef(static_cast<TColor>(0x8000000D)), GetSysColor(COLOR_HIGHLIGHT));
}

// ---------------------------------------------------------------------------------------------
// Drawing

// In both formats and both qualities: text in its colour (red stays red in the exchanged
// colours of pf24bit, and never turns blue), its ink inside its line box from X on.
TEST(GdiCanvasTest, TextInkIsInItsLineBoxInItsColourInEveryFormat) {
  for (const TPixelFormat format : {pf24bit, pf32bit})
    for (const TFontQuality quality : {fqDefault, fqAntialiased}) {
      SCOPED_TRACE(testing::Message() << (format == pf24bit ? "pf24bit " : "pf32bit ")
                                      << (quality == fqDefault ? "default" : "antialiased"));
      TBitmap bitmap;
      bitmap.SetPixelFormat(format);
      bitmap.SetSize(200, 60);
      TCanvas& canvas = *bitmap.Canvas();
      canvas.Font()->Name = "Arial";
      canvas.Font()->Height = -16;
      canvas.Font()->Color = 0x0000FF;  // red
      canvas.Font()->Quality = quality;
      canvas.TextOut(30, 20, "Hjg|");
      const TInk ink = InkOf(bitmap, 0xFFFFFF);
      ASSERT_FALSE(ink.Empty());
      EXPECT_GE(ink.Left, 30);
      EXPECT_LE(ink.Left, 32);
      EXPECT_GE(ink.Top, 20);
      EXPECT_LT(ink.Bottom, 20 + canvas.TextHeight("Hjg|"));
      EXPECT_LT(ink.Right, 30 + canvas.TextWidth("Hjg|"));
      bool solidRed = false;
      for (int y = ink.Top; y <= ink.Bottom; ++y)
        for (int x = ink.Left; x <= ink.Right; ++x) {
          const uint32_t rgb = Rgb(bitmap, x, y);
          solidRed = solidRed || rgb == 0xFF0000;
          EXPECT_GE(rgb >> 16, rgb & 0xFF) << "bluer than red at " << x << "," << y;
        }
      EXPECT_TRUE(solidRed);
    }
}

// The text's bytes go to GDI as the ANSI code page: in 1252 (Wine's, and western Windows'),
// 0xE9 is an e with an acute accent, as wide as an e and reaching higher; read as UTF-8 it
// would be no character at all.
TEST(GdiCanvasTest, TextBytesAreTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "code page " << GetACP();
  TBitmap bitmap;
  bitmap.SetSize(100, 40);
  TCanvas& canvas = *bitmap.Canvas();
  SelectImageExportFont(canvas, 96);
  EXPECT_EQ(canvas.TextWidth("\xE9"), canvas.TextWidth("e"));
  canvas.TextOut(10, 10, "e");
  canvas.TextOut(50, 10, "\xE9");
  const TInk plain = InkIn(bitmap, 0xFFFFFF, 0, 0, 50, 40);
  const TInk accented = InkIn(bitmap, 0xFFFFFF, 50, 0, 100, 40);
  ASSERT_FALSE(accented.Empty());
  EXPECT_EQ(accented.Bottom, plain.Bottom);
  EXPECT_LT(accented.Top, plain.Top - 2);
}

// Red and blue in each format's own bytes, whether GDI filled them or they were converted.
TEST(GdiCanvasTest, FilledColoursLandInEachFormatsBytes) {
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Brush()->Color = 0x0000FF;  // red
  canvas.FillRect({0, 0, 1, 1});
  canvas.Brush()->Color = 0xFF0000;  // blue
  canvas.FillRect({1, 1, 2, 2});
  const uint8_t* top = bitmap.ScanLine(0);
  EXPECT_EQ((std::vector<uint8_t>{top, top + 6}),
            (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF}));
  const uint8_t* bottom = bitmap.ScanLine(1);
  EXPECT_EQ((std::vector<uint8_t>{bottom, bottom + 6}),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF}));

  bitmap.SetPixelFormat(pf32bit);
  uint32_t words[2];
  std::memcpy(words, bitmap.ScanLine(0), 8);
  EXPECT_EQ(words[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(words[1] & 0xFFFFFF, 0xFFFFFFu);
  // Drawn on after the conversion, with no exchange.
  canvas.FillRect({0, 0, 1, 1});
  std::memcpy(words, bitmap.ScanLine(0), 8);
  EXPECT_EQ(words[0] & 0xFFFFFF, 0x0000FFu);
}

TEST(GdiBitmapTest, RowsOutsideTheBitmapAreAnErrorAndLoseNothing) {
  TBitmap bitmap;
  EXPECT_EQ(MessageOf<Exception>([&] { bitmap.ScanLine(0); }),
            "Scan line index out of range (0 of 0 rows)");
  bitmap.SetSize(3, 4);
  bitmap.Canvas()->Brush()->Color = clBlack;
  bitmap.Canvas()->FillRect({0, 3, 3, 4});
  EXPECT_EQ(MessageOf<Exception>([&] { bitmap.ScanLine(4); }),
            "Scan line index out of range (4 of 4 rows)");
  EXPECT_EQ(MessageOf<Exception>([&] { bitmap.ScanLine(-1); }),
            "Scan line index out of range (-1 of 4 rows)");
  EXPECT_EQ(Rgb(bitmap, 2, 3), 0x000000u);
  EXPECT_EQ(Rgb(bitmap, 2, 2), 0xFFFFFFu);
}

// A text GDI cannot count in its int: an error, with nothing drawn. The bytes are committed
// but never touched, so they take no memory.
TEST(GdiCanvasTest, TextTooLongForGdiIsAnError) {
  const size_t size = size_t{INT_MAX} + 1;
  void* bytes = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(bytes, nullptr);
  const std::string_view text(static_cast<const char*>(bytes), size);
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  const char* message = "A text of 2147483648 bytes is too long to draw";
  EXPECT_EQ(MessageOf<Exception>([&] { bitmap.Canvas()->TextOut(0, 0, text); }), message);
  EXPECT_EQ(MessageOf<Exception>([&] { bitmap.Canvas()->TextWidth(text); }), message);
  EXPECT_TRUE(InkOf(bitmap, 0xFFFFFF).Empty());
  VirtualFree(bytes, 0, MEM_RELEASE);
}

// With no GDI handle left, each thing that needs one fails with its error, and what was there
// is kept; once handles are back, the same calls work.
TEST(GdiCanvasTest, RunningOutOfGdiHandlesIsAnErrorAndLosesNothing) {
  TBitmap fresh;  // no device context yet
  TBitmap drawn;
  drawn.SetSize(40, 30);
  SelectImageExportFont(*drawn.Canvas(), 96);
  drawn.Canvas()->TextOut(2, 2, "Ok");
  const TInk before = InkOf(drawn, 0xFFFFFF);
  ASSERT_FALSE(before.Empty());
  {
    const TGdiHandlesTaken taken;
    EXPECT_EQ(MessageOf<Exception>([&] { fresh.Canvas()->TextHeight("x"); }),
              "Cannot create a device context to draw on: out of system resources");
    drawn.Canvas()->Font()->Height = -20;
    EXPECT_EQ(MessageOf<Exception>([&] { drawn.Canvas()->TextWidth("x"); }),
              "Cannot create the font \"Arial\" (-20 pixels): out of system resources");
    EXPECT_EQ(MessageOf<Exception>([&] { MakeFontHandle(*drawn.Canvas()->Font()); }),
              "Cannot create the font \"Arial\" (-20 pixels): out of system resources");
    EXPECT_THROW(drawn.SetPixelFormat(pf32bit), std::bad_alloc);
    EXPECT_EQ(drawn.PixelFormat(), pf24bit);
    const TInk kept = InkOf(drawn, 0xFFFFFF);
    EXPECT_EQ(kept.Left, before.Left);
    EXPECT_EQ(kept.Bottom, before.Bottom);
    EXPECT_THROW(fresh.SetSize(10, 10), std::bad_alloc);
    EXPECT_EQ(fresh.Width(), 0);
  }
  TBitmap control;
  EXPECT_EQ(fresh.Canvas()->TextHeight("x"), control.Canvas()->TextHeight("x"));
  EXPECT_EQ(drawn.Canvas()->TextHeight("x"), 23);
  drawn.SetPixelFormat(pf32bit);
  fresh.SetSize(10, 10);
  EXPECT_EQ(fresh.Width(), 10);
}

TEST(GdiBitmapTest, SizesBeyondMemoryFailWithBadAlloc) {
  TBitmap bitmap;
  bitmap.SetSize(4, 4);
  EXPECT_THROW(bitmap.SetSize(65536, 65536), std::bad_alloc);
  EXPECT_EQ(bitmap.Width(), 0) << "what it held is gone, as on success";
  bitmap.SetSize(4, 4);
  EXPECT_TRUE(InkOf(bitmap, 0xFFFFFF).Empty());
}

TEST(GdiScreenTest, LogicalDpiIsTheScreensOwn) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(ScreenLogicalDpi(), dpi);
}

// ---------------------------------------------------------------------------------------------
// The log's picture

// The JPEG's frame header: baseline (SOF0, never progressive), its width and height; the file
// starts with a JFIF APP0 segment.
struct TJpegFrame {
  bool Jfif = false;
  bool Baseline = false;
  int Width = 0, Height = 0;
};

TJpegFrame FrameOf(const std::vector<uint8_t>& Jpeg) {
  TJpegFrame frame;
  if (Jpeg.size() < 20 || Jpeg[0] != 0xFF || Jpeg[1] != 0xD8) return frame;
  frame.Jfif = Jpeg[2] == 0xFF && Jpeg[3] == 0xE0 && std::memcmp(&Jpeg[6], "JFIF", 5) == 0;
  for (size_t at = 2; at + 9 < Jpeg.size() && Jpeg[at] == 0xFF;) {
    const uint8_t marker = Jpeg[at + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      frame.Baseline = marker == 0xC0;
      frame.Height = Jpeg[at + 5] << 8 | Jpeg[at + 6];
      frame.Width = Jpeg[at + 7] << 8 | Jpeg[at + 8];
      break;
    }
    at += 2 + (Jpeg[at + 2] << 8 | Jpeg[at + 3]);
  }
  return frame;
}

TEST(GdiImageExportTest, JpegIsJfifBaseline560WideAndAsHighAsTheLogAsks) {
  for (const int rows : {0, 1, 3, 40}) {
    SCOPED_TRACE(rows);
    const TJpegFrame frame = FrameOf(EncodeLogPicture(StopwatchLog(rows).Texts(), 96));
    EXPECT_TRUE(frame.Jfif);
    EXPECT_TRUE(frame.Baseline);
    EXPECT_EQ(frame.Width, 560);
    EXPECT_EQ(frame.Height, ImageExportHeight(rows, 18));
  }
  EXPECT_EQ(FrameOf(EncodeLogPicture(StopwatchLog(2).Texts(), 120)).Height,
            ImageExportHeight(2, 23));
}

// Each text's glyphs lie inside its line box (the header at y = 0, row i at 26 (i + 1)),
// start at its column and reach full black; every other pixel stays white.
TEST(GdiImageExportTest, TextsSitInTheirLineBoxesAtTheirColumns) {
  const OwnedLog log = StopwatchLog(3);
  const TBitmap picture = DrawLogPicture(log.Texts(), 96);
  ASSERT_EQ(picture.Width(), 560);
  ASSERT_EQ(picture.Height(), 128);
  ASSERT_EQ(picture.PixelFormat(), pf24bit);
  const int columns[] = {12, 90, 220, 560};
  for (int line = 0; line <= 3; ++line) {
    const int y = 26 * line;
    for (int column = 0; column < 3; ++column) {
      SCOPED_TRACE(testing::Message() << "line " << line << " column " << column);
      const int x = columns[column];
      const TInk ink = InkIn(picture, 0xFFFFFF, x - 4, y - 4, columns[column + 1], y + 26);
      ASSERT_FALSE(ink.Empty());
      EXPECT_GE(ink.Left, x);
      EXPECT_LE(ink.Left, x + 2);
      EXPECT_GE(ink.Top, y);
      EXPECT_LT(ink.Bottom, y + 18);
      bool black = false;
      for (int yy = ink.Top; yy <= ink.Bottom; ++yy)
        for (int xx = ink.Left; xx <= ink.Right; ++xx) black = black || Rgb(picture, xx, yy) == 0;
      EXPECT_TRUE(black);
    }
    EXPECT_TRUE(InkIn(picture, 0xFFFFFF, 0, y + 18, 560, y + 26).Empty())
        << "gap under line " << line;
  }
}

// Drawing band by band gives the bytes of drawing the whole picture at once: GDI's glyphs of
// lines that cross a band's edge land the same in both bands.
TEST(GdiImageExportTest, BandsGiveTheWholeRastersBytes) {
  OwnedLog overlapping = StopwatchLog(5);
  overlapping.Rows[2] = {"123456789012345678", "00:00:00.000 and more text here", "Next"};
  OwnedLog awkward = StopwatchLog(2);
  std::string all;
  for (int b = 0x20; b <= 0xFF; ++b) all += static_cast<char>(b);
  awkward.Rows.push_back({all.substr(0, 60), all.substr(60, 60), all.substr(120)});
  awkward.Rows.push_back({"gggggggggg", "", std::string(60, 'j')});
  struct LogCase {
    const char* Name;
    OwnedLog Log;
    double Dpi;
  };
  const LogCase logs[] = {{"empty", {}, 96},
                          {"fortyRows", StopwatchLog(40), 96},
                          {"overlapping", overlapping, 96},
                          {"awkwardAt120Dpi", awkward, 120}};
  for (const LogCase& c : logs) {
    SCOPED_TRACE(c.Name);
    const TLogTexts texts = c.Log.Texts();
    const TBitmap picture = DrawLogPicture(texts, c.Dpi);
    const std::vector<uint8_t> whole =
        EncodeJPEG(picture.ScanLine(0), picture.Width(), picture.Height(), picture.BytesPerLine(),
                   ImageExportQuality);
    for (const int band : {1, 16, 27, ImageExportBandHeight}) {
      SCOPED_TRACE(band);
      EXPECT_EQ(EncodeLogPicture(texts, c.Dpi, band), whole);
    }
  }
}

TEST(GdiImageExportTest, LogOneRowTooLongForJpegFailsWithError41) {
  const OwnedLog log = StopwatchLog(2518);
  EXPECT_EQ(MessageOf<EJPEG>([&] { EncodeLogPicture(log.Texts(), 96); }), "JPEG error #41");
}

}  // namespace
