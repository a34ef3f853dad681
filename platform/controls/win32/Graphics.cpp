// Bitmaps and their canvas over GDI: a top-down DIB section selected into a memory DC.
//
// A pf24bit bitmap promises its bytes as R, G, B, where a 24-bit DIB keeps B, G, R. Rather than
// turning every row round before it is read, the canvas hands GDI every colour for such a bitmap
// with red and blue exchanged: GDI then writes R, G, B itself, fills and grey-antialiased glyphs
// alike (their blending treats the three channels the same). Only glyphs drawn with the desktop's
// ClearType (fqDefault) would show their colour fringes mirrored; the program draws its pictures
// with fqAntialiased.
#include "platform/controls/Graphics.h"

#include <windows.h>
// <windows.h> names TextOutA TextOut.
#undef TextOut

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "platform/Exceptions.h"

namespace {

COLORREF RedBlueExchanged(COLORREF Color) {
  return RGB(GetBValue(Color), GetGValue(Color), GetRValue(Color));
}

// GDI counts a text's bytes in an int.
int ByteCount(std::string_view Text) {
  if (Text.size() > static_cast<size_t>(INT_MAX))
    throw Exception(Format("A text of %llu bytes is too long to draw",
                           static_cast<unsigned long long>(Text.size())));
  return static_cast<int>(Text.size());
}

LOGFONTA LogFontOf(const TFont& Font) {
  LOGFONTA font{};
  font.lfHeight = Font.Height;
  font.lfWeight = (Font.Style & (1u << fsBold)) ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (Font.Style & (1u << fsItalic)) ? TRUE : FALSE;
  font.lfUnderline = (Font.Style & (1u << fsUnderline)) ? TRUE : FALSE;
  font.lfStrikeOut = (Font.Style & (1u << fsStrikeOut)) ? TRUE : FALSE;
  font.lfCharSet = static_cast<BYTE>(Font.Charset);
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = Font.Quality == fqAntialiased ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // A face name has at most LF_FACESIZE - 1 bytes; a longer one names no face GDI has, and is
  // cut as CreateFontA cuts it, so that GDI falls back as for any unknown name.
  const size_t length = std::min(Font.Name.size(), size_t{LF_FACESIZE - 1});
  std::memcpy(font.lfFaceName, Font.Name.data(), length);
  return font;
}

// A big-endian 16-bit field of one of the selected font's tables.
bool ReadFontWord(HDC DC, DWORD Table, DWORD Offset, unsigned& Value) {
  unsigned char bytes[2];
  if (GetFontData(DC, Table, Offset, bytes, 2) != 2) return false;
  Value = unsigned{bytes[0]} << 8 | bytes[1];
  return true;
}

constexpr DWORD TableTag(char A, char B, char C, char D) {
  return DWORD(uint8_t(A)) | DWORD(uint8_t(B)) << 8 | DWORD(uint8_t(C)) << 16 |
         DWORD(uint8_t(D)) << 24;
}

// The line height of the font selected into DC, made with LogHeight (see TCanvas::TextHeight).
// GDI rounds the ascent and the descent each to whole pixels, and Wine's rounding can leave the
// cell a pixel short of the design cell (Arial at 16 pixels: 14 + 3 where the design cell is
// 17.875); rounding the design cell up gives the line height the Qt build has for the same face,
// and that Windows itself gives Arial. The design cell is the OS/2 table's usWinAscent plus
// usWinDescent, which GDI's own cell is made of, over the head table's units per em. A face
// without those tables (a bitmap font) has GDI's cell alone.
int LineHeightOf(HDC DC, LONG LogHeight) {
  TEXTMETRICA metrics{};
  if (!GetTextMetricsA(DC, &metrics)) return 0;
  int height = metrics.tmHeight;
  // A positive height asks for that cell.
  if (LogHeight > 0) return std::max<int>(height, LogHeight);
  unsigned ascent = 0, descent = 0, unitsPerEm = 0;
  // A negative height is the em in pixels.
  if (LogHeight < 0 && ReadFontWord(DC, TableTag('O', 'S', '/', '2'), 74, ascent) &&
      ReadFontWord(DC, TableTag('O', 'S', '/', '2'), 76, descent) &&
      ReadFontWord(DC, TableTag('h', 'e', 'a', 'd'), 18, unitsPerEm) && unitsPerEm > 0) {
    const double cell = double(ascent + descent) * -double(LogHeight) / unitsPerEm;
    height = std::max(height, static_cast<int>(std::ceil(cell)));
  }
  return height;
}

}  // namespace

uint32_t ColorToColorRef(TColor Color) {
  if (Color < 0) return GetSysColor(Color & 0xFF);
  return static_cast<uint32_t>(Color) & 0xFFFFFF;
}

void* MakeFontHandle(const TFont& Font) {
  const LOGFONTA font = LogFontOf(Font);
  HFONT handle = CreateFontIndirectA(&font);
  if (handle == nullptr)
    throw Exception(Format("Cannot create the font \"%s\" (%d pixels): out of system resources",
                           Font.Name.c_str(), Font.Height));
  return handle;
}

// ---------------------------------------------------------------------------------------------
// TCanvas

struct TCanvas::TGdi {
  HDC DC = nullptr;
  // What the DC held when made, put back before the DC goes or what was selected is deleted.
  HGDIOBJ DCBitmap = nullptr;
  HGDIOBJ DCFont = nullptr;
  HBITMAP Target = nullptr;
  bool RedFirst = false;
  HFONT Font = nullptr;
  TFont Made;
  int LineHeight = 0;

  ~TGdi() {
    if (DC != nullptr) {
      SelectObject(DC, DCBitmap);
      SelectObject(DC, DCFont);
      DeleteDC(DC);
    }
    if (Font != nullptr) DeleteObject(Font);
  }

  // Made on first use: measuring needs a DC too, before the bitmap has any pixels.
  HDC Context() {
    if (DC != nullptr) return DC;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
      throw Exception("Cannot create a device context to draw on: out of system resources");
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    DCFont = GetCurrentObject(dc, OBJ_FONT);
    DCBitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (Target != nullptr) SelectObject(dc, Target);
    if (Font != nullptr) SelectObject(dc, Font);
    DC = dc;
    return dc;
  }

  COLORREF ColorFor(TColor Color) const {
    const COLORREF color = ColorToColorRef(Color);
    return RedFirst ? RedBlueExchanged(color) : color;
  }
};

TCanvas::TCanvas() : FGdi(std::make_unique<TGdi>()) {}

TCanvas::~TCanvas() = default;

void TCanvas::SetTarget(void* Bitmap, bool RedFirst) {
  TGdi& gdi = *FGdi;
  gdi.Target = static_cast<HBITMAP>(Bitmap);
  gdi.RedFirst = RedFirst;
  if (gdi.DC != nullptr) SelectObject(gdi.DC, gdi.Target != nullptr ? gdi.Target : gdi.DCBitmap);
}

void TCanvas::UpdateFont() {
  TGdi& gdi = *FGdi;
  const TFont& made = gdi.Made;
  if (gdi.Font != nullptr && FFont.Name == made.Name && FFont.Height == made.Height &&
      FFont.Style == made.Style && FFont.Quality == made.Quality && FFont.Charset == made.Charset)
    return;
  HDC dc = gdi.Context();
  HFONT font = static_cast<HFONT>(MakeFontHandle(FFont));
  SelectObject(dc, font);
  if (gdi.Font != nullptr) DeleteObject(gdi.Font);
  gdi.Font = font;
  gdi.Made.Assign(&FFont);
  gdi.LineHeight = LineHeightOf(dc, FFont.Height);
}

void TCanvas::FillRect(const TRect& Rect) {
  TGdi& gdi = *FGdi;
  if (gdi.Target == nullptr) return;
  HDC dc = gdi.Context();
  const RECT rect{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
  SetDCBrushColor(dc, gdi.ColorFor(FBrush.Color));
  ::FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  TGdi& gdi = *FGdi;
  if (gdi.Target == nullptr) return;
  const int count = ByteCount(Text);
  UpdateFont();
  SetTextColor(gdi.DC, gdi.ColorFor(FFont.Color));
  TextOutA(gdi.DC, X, Y, Text.data(), count);
}

int TCanvas::TextWidth(std::string_view Text) {
  const int count = ByteCount(Text);
  UpdateFont();
  SIZE size{};
  if (!GetTextExtentPoint32A(FGdi->DC, Text.data(), count, &size)) return 0;
  return size.cx;
}

int TCanvas::TextHeight(std::string_view) {
  UpdateFont();
  return FGdi->LineHeight;
}

// ---------------------------------------------------------------------------------------------
// TBitmap

namespace {

// A DIB section and where its pixels are; deleted with it.
struct TDib {
  HBITMAP Handle = nullptr;
  uint8_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  ptrdiff_t Stride = 0;

  TDib() = default;
  TDib(TDib&& Other) noexcept { *this = std::move(Other); }
  TDib& operator=(TDib&& Other) noexcept {
    std::swap(Handle, Other.Handle);
    std::swap(Bits, Other.Bits);
    std::swap(Width, Other.Width);
    std::swap(Height, Other.Height);
    std::swap(Stride, Other.Stride);
    return *this;
  }
  ~TDib() {
    if (Handle != nullptr) DeleteObject(Handle);
  }
};

// A top-down DIB section of Width x Height pixels in Format, its pixels as GDI leaves them
// (zero). Throws std::bad_alloc when it cannot be had.
TDib MakeDib(int Width, int Height, TPixelFormat Format) {
  const int bytesPerPixel = Format == pf32bit ? 4 : 3;
  // Rows are whole 32-bit words.
  const int64_t stride = (int64_t{Width} * bytesPerPixel + 3) / 4 * 4;
  if (stride * Height > int64_t{INT_MAX}) throw std::bad_alloc();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = Width;
  info.bmiHeader.biHeight = -Height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bytesPerPixel * 8);
  info.bmiHeader.biCompression = BI_RGB;
  TDib dib;
  void* bits = nullptr;
  dib.Handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib.Handle == nullptr || bits == nullptr) throw std::bad_alloc();
  dib.Bits = static_cast<uint8_t*>(bits);
  dib.Width = Width;
  dib.Height = Height;
  dib.Stride = static_cast<ptrdiff_t>(stride);
  return dib;
}

}  // namespace

// On the heap, so that the canvas keeps its bitmap when the bitmap is moved. The DIB comes
// before the canvas, so that the canvas has let go of it (its DC gone) before it is deleted.
struct TBitmap::TImpl {
  TDib Dib;
  TPixelFormat Format = pf24bit;
  TCanvas Canvas;

  // Makes Dib the bitmap's pixels, the canvas drawing on it.
  void Take(TDib&& Made) {
    Canvas.SetTarget(Made.Handle, Format == pf24bit);
    Dib = std::move(Made);
  }
};

TBitmap::TBitmap() : F(std::make_unique<TImpl>()) {}
TBitmap::TBitmap(TBitmap&& Other) noexcept = default;
TBitmap& TBitmap::operator=(TBitmap&& Other) noexcept = default;
TBitmap::~TBitmap() = default;

int TBitmap::Width() const {
  return F->Dib.Width;
}

int TBitmap::Height() const {
  return F->Dib.Height;
}

void TBitmap::SetSize(int Width, int Height) {
  F->Take(TDib());
  if (Width <= 0 || Height <= 0) return;
  TDib dib = MakeDib(Width, Height, F->Format);
  // All bits set is white in both formats.
  std::memset(dib.Bits, 0xFF, static_cast<size_t>(dib.Stride) * static_cast<size_t>(Height));
  F->Take(std::move(dib));
}

TPixelFormat TBitmap::PixelFormat() const {
  return F->Format;
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == F->Format) return;
  const TDib& from = F->Dib;
  TDib to;
  if (from.Handle != nullptr) {
    GdiFlush();
    to = MakeDib(from.Width, from.Height, Value);
    // pf24bit's bytes are R, G, B; pf32bit's word 0x..RRGGBB is B, G, R, unused in memory,
    // and the unused byte is set as a fresh bitmap has it.
    for (int y = 0; y < from.Height; ++y) {
      const uint8_t* in = from.Bits + from.Stride * y;
      uint8_t* out = to.Bits + to.Stride * y;
      if (Value == pf32bit)
        for (int x = 0; x < from.Width; ++x, in += 3, out += 4)
          out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 0xFF;
      else
        for (int x = 0; x < from.Width; ++x, in += 4, out += 3)
          out[0] = in[2], out[1] = in[1], out[2] = in[0];
    }
  }
  F->Format = Value;
  F->Take(std::move(to));
}

uint8_t* TBitmap::ScanLine(int Y) {
  return const_cast<uint8_t*>(std::as_const(*this).ScanLine(Y));
}

const uint8_t* TBitmap::ScanLine(int Y) const {
  const TDib& dib = F->Dib;
  if (Y < 0 || Y >= dib.Height)
    throw Exception(Format("Scan line index out of range (%d of %d rows)", Y, dib.Height));
  // What GDI has batched lands in the pixels first.
  GdiFlush();
  return dib.Bits + dib.Stride * Y;
}

ptrdiff_t TBitmap::BytesPerLine() const {
  return F->Dib.Stride;
}

TCanvas* TBitmap::Canvas() {
  return &F->Canvas;
}

double ScreenLogicalDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 96.0;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96.0;
}
