/*
 * Supplies the Win32 back end with error reporting, a reusable off-screen bitmap and alpha
 * blending straight into a bitmap's memory. BlendPremultiplied finds the target's pixels through
 * DibPixelsOf, clips with Intersect and mixes with Scaled. Since GDI may queue its drawing, code
 * here flushes it before touching pixels directly.
 */
#include "platform/controls/win32/Win32.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

// Call it straight after the failing call, before another one replaces the thread's last error.
void RaiseLastWin32Error(const char* What) {
  throw Exception(std::string(What) + " failed: " + SystemErrorMessage(GetLastError()));
}

TBackBuffer::~TBackBuffer() {
  if (FDC) {
    // The DC's first bitmap goes back in, as GDI does not delete a bitmap that is still selected.
    SelectObject(FDC, FOld);
    DeleteDC(FDC);
  }
  if (FBitmap) DeleteObject(FBitmap);
}

// The buffer only grows, each side on its own: 100 x 50 asked for 80 x 60 becomes 100 x 60.
// Growing does not carry the old pixels over, and earlier bit pointers become invalid.
void TBackBuffer::Reserve(int Width, int Height) {
  if (FBitmap && Width <= FWidth && Height <= FHeight) return;
  Width = std::max({Width, FWidth, 1});
  Height = std::max({Height, FHeight, 1});
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = Width;
  // Bottom-up, the one layout every GDI (Wine's too) reports the same way to GetObject.
  info.bmiHeader.biHeight = Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) throw std::bad_alloc();
  if (!FDC) {
    FDC = CreateCompatibleDC(nullptr);
    if (!FDC) {
      DeleteObject(bitmap);
      throw std::bad_alloc();
    }
    FOld = SelectObject(FDC, bitmap);
  } else {
    // The new bitmap must displace the old one in the DC before the old one can be deleted.
    SelectObject(FDC, bitmap);
    DeleteObject(FBitmap);
  }
  FBitmap = bitmap;
  FBits = static_cast<uint32_t*>(bits);
  FWidth = Width;
  FHeight = Height;
}

// Rows are stored bottom-up, so Y = 0 reads row FHeight - 1. Needs an earlier Reserve and a point
// inside the buffer.
uint32_t TBackBuffer::Pixel(int X, int Y) const {
  GdiFlush();
  return FBits[static_cast<ptrdiff_t>(FHeight - 1 - Y) * FWidth + X] & 0xFFFFFF;
}

TDibPixels DibPixelsOf(HDC DC) {
  TDibPixels pixels;
  HGDIOBJ bitmap = GetCurrentObject(DC, OBJ_BITMAP);
  DIBSECTION section{};
  // Only a DIB section fills the whole structure; for other bitmaps the result keeps its default
  // values.
  if (!bitmap || GetObject(bitmap, sizeof section, &section) != sizeof section) return pixels;
  if (section.dsBm.bmBitsPixel != 32 || !section.dsBm.bmBits) return pixels;
  pixels.Width = section.dsBm.bmWidth;
  pixels.Height = section.dsBm.bmHeight;
  const ptrdiff_t stride = section.dsBm.bmWidthBytes / 4;
  if (section.dsBmih.biHeight < 0) {
    pixels.Bits = static_cast<uint32_t*>(section.dsBm.bmBits);
    pixels.Stride = stride;
  } else {
    // Bits points at the top row, last in memory, and the negative stride walks down the picture.
    pixels.Bits = static_cast<uint32_t*>(section.dsBm.bmBits) + (pixels.Height - 1) * stride;
    pixels.Stride = -stride;
  }
  return pixels;
}

// Rectangles that do not meet give an inverted result: spans 0-10 and 20-30 yield Left 20, Right
// 10.
TRect Intersect(const TRect& A, const TRect& B) {
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
}

namespace {

// C * A / 255 for each of the three colour bytes of a pixel, rounded as the usual
// two-multiplications trick does (exact for every 8-bit C and A).
inline uint32_t Scaled(uint32_t Pixel, uint32_t A) {
  // Red and blue share one multiplication, with a spare byte above each. For C = 200, A = 128:
  // 25600 + 128 = 25728, plus its high byte 100 is 25828, and >> 8 gives 100.
  uint32_t rb = (Pixel & 0xFF00FF) * A + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  uint32_t g = (Pixel & 0x00FF00) * A + 0x008000;
  g = ((g + (g >> 8)) >> 8) & 0x00FF00;
  return rb | g;
}

}  // namespace

void BlendPremultiplied(HDC DC, const uint32_t* Source, int Width, int Height, TPoint At,
                        const TRect& Clip) {
  // The drawing GDI has queued (a label's text, a fill) lands before the pixels are touched.
  GdiFlush();
  const TDibPixels target = DibPixelsOf(DC);
  if (!target.Bits) return;
  const TRect area = Intersect(Intersect(Clip, {At.X, At.Y, At.X + Width, At.Y + Height}),
                               {0, 0, target.Width, target.Height});
  if (IsEmpty(area)) return;
  for (int y = area.Top; y < area.Bottom; ++y) {
    // Shifted back by At.X so that target columns index the source directly.
    const uint32_t* from = Source + static_cast<ptrdiff_t>(y - At.Y) * Width - At.X;
    uint32_t* to = target.Row(y);
    for (int x = area.Left; x < area.Right; ++x) {
      const uint32_t s = from[x];
      const uint32_t a = s >> 24;
      if (a == 0xFF)
        to[x] = s & 0xFFFFFF;
      else if (a != 0)
        to[x] = (s + Scaled(to[x], 255 - a)) & 0xFFFFFF;
    }
  }
}
