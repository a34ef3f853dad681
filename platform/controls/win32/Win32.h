// What the Win32 back end's files share: the back buffer that forms paint into, and access to
// the pixels of a DC's DIB section for the pictures, which blend their premultiplied pixels by
// hand (a few lines, and no dependency on msimg32's AlphaBlend, whose rounding differs between
// Windows and Wine).
#pragma once

#include <cstdint>
#include <windows.h>

#include "platform/Types.h"

// Throws an Exception: "What failed: " and the system's text for GetLastError().
[[noreturn]] void RaiseLastWin32Error(const char* What);

// A 32-bit DIB section selected into a memory DC, Width x Height pixels.
class TBackBuffer {
 public:
  TBackBuffer() = default;
  TBackBuffer(const TBackBuffer&) = delete;
  TBackBuffer& operator=(const TBackBuffer&) = delete;
  ~TBackBuffer();

  // Makes the buffer at least Width x Height pixels (it never shrinks: a window's size is
  // fixed, and a buffer made anew each paint would cost an allocation a paint). Throws
  // std::bad_alloc when GDI cannot make it.
  void Reserve(int Width, int Height);
  HDC DC() const { return FDC; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // The pixel at (X, Y), 0x00RRGGBB: GDI leaves the top byte to itself.
  uint32_t Pixel(int X, int Y) const;

 private:
  HDC FDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
  uint32_t* FBits = nullptr;
  int FWidth = 0;
  int FHeight = 0;
};

// The pixels of the DIB section selected into DC, top row first; Bits is null when DC has no
// 32-bit DIB section.
struct TDibPixels {
  uint32_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  ptrdiff_t Stride = 0;  // in pixels, negative for a bottom-up section
  uint32_t* Row(int Y) const { return Bits + Y * Stride; }
};
TDibPixels DibPixelsOf(HDC DC);

// Draws Source (Width x Height premultiplied 0xAARRGGBB pixels, top row first) with its top-left
// at At over DC's pixels, only inside Clip. Pixels with alpha 0 leave DC as it was.
void BlendPremultiplied(HDC DC, const uint32_t* Source, int Width, int Height, TPoint At,
                        const TRect& Clip);

// The intersection of two rectangles (empty, Width() <= 0, when they do not meet).
TRect Intersect(const TRect& A, const TRect& B);
inline bool IsEmpty(const TRect& R) {
  return R.Right <= R.Left || R.Bottom <= R.Top;
}
inline RECT ToRECT(const TRect& R) {
  return {R.Left, R.Top, R.Right, R.Bottom};
}
