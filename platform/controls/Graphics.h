// Colours and fonts as the form description gives them, and bitmaps drawn on through a canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The back end is chosen at build time: Win32 (GDI) where VINTARO_WIN32 is defined, Qt elsewhere.
// Only the Qt build sees a Qt type here; the Win32 one keeps <windows.h> in its .cpp.
#ifndef VINTARO_WIN32
#include <QColor>
#include <QFont>
#endif

#include "platform/Classes.h"
#include "platform/Types.h"

#ifdef VINTARO_WIN32
// <windows.h>, when included first, names TextOutA TextOut; the canvas's own TextOut stays.
#undef TextOut
#else
class QImage;
class QPainter;
#endif

// A colour: 0x00BBGGRR, or a system colour (0x80000000 | the system's colour index).
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);

// The colour and character-set names a form description may use.
const TIdentMap& ColorIdents();
const TIdentMap& CharsetIdents();

#ifndef VINTARO_WIN32
// The colour as Qt draws it; system colours come from the application's palette.
QColor ColorToQColor(TColor Color);
#endif

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = uint32_t;  // bit n for TFontStyle n
const TEnumInfo& FontStyleNames();

// How the glyphs' edges are smoothed.
enum TFontQuality {
  fqDefault,      // as the desktop's settings say
  fqAntialiased,  // in grey, never in the colour fringes made for one screen's subpixels
};

class TFont : public TPersistent {
  VCL_CLASS(TFont, TPersistent)

 public:
  int32_t Charset = 1;  // DEFAULT_CHARSET
  TColor Color = clWindowText;
  // The character height in pixels, negative as form descriptions hold it (-11: 11 pixels).
  int32_t Height = -11;
  std::string Name = "Tahoma";
  TFontStyles Style = 0;
  // Not part of a form description: only what the program draws itself sets it.
  TFontQuality Quality = fqDefault;

#ifndef VINTARO_WIN32
  // The font as Qt draws it, at the height in pixels.
  QFont ToQFont() const;
#endif
  void Assign(TPersistent* Source) override;
};

struct TBrush {
  TColor Color = clWhite;
};

// Drawing on a bitmap (TBitmap::Canvas): rectangles filled with the brush, and lines of text in
// the font. What is drawn is in the bitmap's pixels at once, cut off at its edges.
class TCanvas {
 public:
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  ~TCanvas();

  TFont* Font() { return &FFont; }
  TBrush* Brush() { return &FBrush; }

  void FillRect(const TRect& Rect);
  // Draws Text in the font and its colour, with nothing behind the glyphs, placed by the
  // top-left corner of its line box: the baseline lies the font's ascent, rounded to whole
  // pixels, below Y (Qt's own place for a text aligned to the top of a box; on Win32 GDI's top
  // of the character cell). The text's bytes are in the system's 8-bit character set, read as
  // Latin-1 (on Win32 as the system's ANSI code page, which is what GDI's ...A functions take).
  void TextOut(int X, int Y, std::string_view Text);
  // How far TextOut moves on along the baseline for Text, in pixels.
  int TextWidth(std::string_view Text);
  // The height of a line box in the font, the same for every text: the font's ascent plus its
  // descent as Qt measures them unrounded, rounded up to whole pixels, so that the box holds the
  // whole of both. (Qt's own line height rounds each of them first: for Arial at 16 pixels,
  // ascent 14.48 and descent 3.39, that is 17 where this gives 18.) On Win32 the same rule over
  // the face's design cell, and never less than GDI's own cell height (tmHeight).
  int TextHeight(std::string_view Text);

 private:
  friend class TBitmap;
#ifdef VINTARO_WIN32
  TCanvas();
  // Selects Bitmap (an HBITMAP; null for none) into the canvas's device context. RedFirst: the
  // bitmap's bytes are R, G, B (pf24bit), so colours go to GDI with red and blue exchanged.
  void SetTarget(void* Bitmap, bool RedFirst);
  // Makes the GDI font again when the font's name, height, style, quality or character set
  // changed, and selects it.
  void UpdateFont();

  TFont FFont;
  TBrush FBrush;
  // The device context, the font made for it and the bitmap selected into it.
  struct TGdi;
  std::unique_ptr<TGdi> FGdi;
#else
  explicit TCanvas(QImage& Target);
  // The painter on the bitmap, begun on first use and kept until Release.
  QPainter& Painter();
  // Ends the painting, before the bitmap's pixels are read or the bitmap changes.
  void Release();
  // Makes the toolkit's font again when the font's name, height, style or quality changed.
  void UpdateFont();

  QImage& FTarget;
  std::unique_ptr<QPainter> FPainter;
  TFont FFont;
  TBrush FBrush;
  // The font as last made for the toolkit, and its metrics.
  TFont FMade;
  bool FFontMade = false;
  bool FPainterFontCurrent = false;
  QFont FQtFont;
  int FAscent = 0;
  int FLineHeight = 0;
#endif
};

// How a bitmap keeps its pixels, a row after another from the top.
enum TPixelFormat {
  pf24bit,  // 3 bytes a pixel: R, G, B
  pf32bit,  // a 32-bit word a pixel in the machine's byte order, 0x..RRGGBB (top byte unused)
};

// A picture in memory to draw on and to read row by row, off the screen.
class TBitmap {
 public:
  TBitmap();
  TBitmap(TBitmap&& Other) noexcept;
  TBitmap& operator=(TBitmap&& Other) noexcept;
  ~TBitmap();

  int Width() const;
  int Height() const;
  // Makes the bitmap Width x Height pixels, all white; what it held is gone. Throws
  // std::bad_alloc when the memory cannot be had.
  void SetSize(int Width, int Height);
  TPixelFormat PixelFormat() const;
  // Converts the pixels held to Value.
  void SetPixelFormat(TPixelFormat Value);
  // Row Y's pixels (0 <= Y < Height), the next rows following BytesPerLine apart.
  uint8_t* ScanLine(int Y);
  const uint8_t* ScanLine(int Y) const;
  ptrdiff_t BytesPerLine() const;
  TCanvas* Canvas();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};

// The logical resolution of the primary screen, vertically, in dots per inch; 96 without one.
double ScreenLogicalDpi();

#ifdef VINTARO_WIN32
// For the Win32 window back end. The colour as a COLORREF (0x00BBGGRR); system colours through
// GetSysColor.
uint32_t ColorToColorRef(TColor Color);
// A new HFONT for Font: the height as the form gives it (negative: the character height in
// pixels), bold, italic, underline and strike-out from the style, the character set, and
// ANTIALIASED_QUALITY for fqAntialiased. The caller owns it (DeleteObject). Throws Exception
// when GDI cannot make it.
void* MakeFontHandle(const TFont& Font);
#endif
