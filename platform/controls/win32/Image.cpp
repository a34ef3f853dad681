// The picture control of the Win32 back end: it keeps its picture as 32-bit premultiplied
// pixels, which its form blends into the back buffer when it paints.
#include "platform/controls/Image.h"

#include <algorithm>
#include <utility>
#include <windows.h>

#include "platform/BitmapFile.h"
#include "platform/Exceptions.h"
#include "platform/PNGImage.h"
#include "platform/Streams.h"
#include "platform/controls/Forms.h"
#include "platform/controls/win32/Win32.h"

TImage::TImage(TComponent* AOwner) : TControl(AOwner) {}

void TImage::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (FAutoSize && FPictureWidth > 0) SetBounds(Left(), Top(), FPictureWidth, FPictureHeight);
}

void TImage::SetCenter(bool Value) {
  FCenter = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value) {
  FTransparent = Value;
  if (FKey && !FTransparent) Unkey();
  if (!FKey && FTransparent && !FAlpha && !FPixels.empty()) Key();
  Invalidate();
}

namespace {

// The bounds of the pixels that draw anything (alpha above 0), in the picture's coordinates.
TRect VisibleBounds(const std::vector<uint32_t>& Pixels, int32_t Width, int32_t Height) {
  int32_t left = Width, right = -1, top = Height, bottom = -1;
  for (int32_t y = 0; y < Height; ++y) {
    const uint32_t* row = Pixels.data() + static_cast<size_t>(y) * Width;
    int32_t first = 0;
    while (first < Width && (row[first] >> 24) == 0) ++first;
    if (first == Width) continue;
    int32_t last = Width - 1;
    while ((row[last] >> 24) == 0) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  return {left, top, right + 1, bottom + 1};
}

}  // namespace

void TImage::Key() {
  // Every pixel of the colour of the bottom-left pixel becomes 0 (clear, premultiplied), so
  // that what lies beneath shows there. The colour is kept, to give the pixels back (Unkey).
  const uint32_t key = FPixels[static_cast<size_t>(FPictureHeight - 1) * FPictureWidth] & 0xFFFFFF;
  for (uint32_t& p : FPixels)
    if ((p & 0xFFFFFF) == key) p = 0;
  FKey = key;
  FVisible = VisibleBounds(FPixels, FPictureWidth, FPictureHeight);
}

void TImage::Unkey() {
  const uint32_t opaqueKey = *FKey | 0xFF000000u;
  for (uint32_t& p : FPixels)
    if (p == 0) p = opaqueKey;
  FKey.reset();
  FVisible = {0, 0, FPictureWidth, FPictureHeight};
}

void TImage::Show(std::vector<uint32_t> Pixels, int32_t Width, int32_t Height, bool Alpha) {
  const TRect before = DrawnArea();
  FPixels = std::move(Pixels);
  FPictureWidth = FPixels.empty() ? 0 : Width;
  FPictureHeight = FPixels.empty() ? 0 : Height;
  FAlpha = Alpha;
  FKey.reset();
  if (FPixels.empty())
    FVisible = {};
  else if (FTransparent && !FAlpha)
    Key();
  else
    FVisible = FAlpha ? VisibleBounds(FPixels, Width, Height) : TRect{0, 0, Width, Height};
  if (FAutoSize && FPictureWidth > 0) SetBounds(Left(), Top(), FPictureWidth, FPictureHeight);
  // Only where the old or the new picture has visible pixels is painted again: a turning hand
  // touches a small part of its box.
  if (TForm* form = ParentForm()) {
    form->PictureChanged(before);
    form->PictureChanged(DrawnArea());
  }
}

namespace {

// An 0xAARRGGBB pixel premultiplied by its alpha, each sample rounded to the nearest.
uint32_t Premultiplied(uint32_t Pixel) {
  const uint32_t alpha = Pixel >> 24;
  if (alpha == 0xFF) return Pixel;
  auto mul = [alpha](uint32_t C) { return ((C & 0xFF) * alpha + 127) / 255; };
  return alpha << 24 | mul(Pixel >> 16) << 16 | mul(Pixel >> 8) << 8 | mul(Pixel);
}

}  // namespace

void TImage::SetPicture(const TPNGObject& Picture) {
  if (Picture.Empty()) return Show({}, 0, 0, false);
  const int32_t width = Picture.Width(), height = Picture.Height();
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  const bool alpha = Picture.ColorType() == COLOR_RGBALPHA;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* rgb = Picture.Scanline(y);
    const uint8_t* a = alpha ? Picture.AlphaScanline(y) : nullptr;
    uint32_t* out = pixels.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t alphaOf = a ? a[x] : 0xFF;
      out[x] = Premultiplied(alphaOf << 24 | uint32_t{rgb[3 * x]} << 16 |
                             uint32_t{rgb[3 * x + 1]} << 8 | rgb[3 * x + 2]);
    }
  }
  Show(std::move(pixels), width, height, alpha);
}

void TImage::WritePicture(int32_t Width, int32_t Height, const TRect& Area,
                          const TPixelFill& Fill) {
  // The picture is kept whole here, as SetPicture keeps it.
  if (Width <= 0 || Height <= 0) return Show({}, 0, 0, false);
  std::vector<uint32_t> pixels(static_cast<size_t>(Width) * Height);
  const TRect area = Intersect(Area, {0, 0, Width, Height});
  if (!IsEmpty(area)) {
    uint32_t* const origin = pixels.data() + static_cast<size_t>(area.Top) * Width + area.Left;
    Fill(origin, Width, area);
    for (int32_t y = 0; y < area.Height(); ++y) {
      uint32_t* const row = origin + static_cast<size_t>(y) * Width;
      for (int32_t x = 0; x < area.Width(); ++x) row[x] = Premultiplied(row[x]);
    }
  }
  Show(std::move(pixels), Width, Height, true);
}

void TImage::LoadBitmapFromStream(TStream& Stream) {
  const int64_t size = std::max<int64_t>(Stream.Size() - Stream.Position(), 0);
  TBitmapPixels picture;
  if (auto* memory = dynamic_cast<TMemoryStream*>(&Stream)) {
    // The bytes are read where they lie: the background's are half a megabyte.
    picture = DecodeBitmapFile(std::as_const(*memory).Memory() + memory->Position(),
                               static_cast<size_t>(size));
    memory->Seek(size, TSeekOrigin::soCurrent);
  } else {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    Stream.ReadBuffer(bytes.data(), size);
    picture = DecodeBitmapFile(bytes.data(), bytes.size());
  }
  Show(std::move(picture.Pixels), picture.Width, picture.Height, picture.Alpha);
}

TPoint TImage::Origin() const {
  if (!FCenter) return {0, 0};
  return {(Width() - FPictureWidth) / 2, (Height() - FPictureHeight) / 2};
}

TRect TImage::DrawnArea() const {
  if (FPictureWidth == 0 || IsEmpty(FVisible)) return {};
  const TPoint origin = Origin();
  const int32_t dx = Left() + origin.X, dy = Top() + origin.Y;
  return Intersect(
      {FVisible.Left + dx, FVisible.Top + dy, FVisible.Right + dx, FVisible.Bottom + dy},
      BoundsRect());
}

void TImage::Paint(void* DC, const TRect& Area) {
  if (FPixels.empty()) return;
  const TPoint origin = Origin();
  BlendPremultiplied(static_cast<HDC>(DC), FPixels.data(), FPictureWidth, FPictureHeight,
                     {Left() + origin.X, Top() + origin.Y}, Intersect(Area, BoundsRect()));
}
