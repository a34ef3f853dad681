// The picture control: shows a picture of which it keeps its own copy, at its top-left corner
// or centred, drawn with the picture's alpha, and may size itself to the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#ifndef VINTARO_WIN32
#include <QImage>

#include "platform/controls/RgbBitmap.h"
#endif

#include "platform/controls/Controls.h"

class QPainter;
class TPNGObject;
class TStream;

class TImage : public TControl {
  VCL_CLASS(TImage, TControl)

 public:
  explicit TImage(TComponent* AOwner);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  // A transparent picture without an alpha channel leaves out the colour of its bottom-left
  // pixel.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  // Shows a copy of a PNG picture, drawn with its alpha (an empty picture shows nothing).
  void SetPicture(const TPNGObject& Picture);
  // Writes the pixels of Area of a picture with alpha, Width x Height, whose pixels outside Area
  // (in the picture's coordinates) are all clear, and shows it as SetPicture shows the same
  // picture. Fill is given Area, cut to the picture, and the control's own memory for it, and
  // writes each of its rows as 0xAARRGGBB words, not premultiplied, row Y of the area Y * Stride
  // words after its row 0; an area that is empty once cut is not filled. The whole picture is
  // never made: a picture that changes ten times a second, mostly clear, is written once where
  // it is kept.
  using TPixelFill = std::function<void(uint32_t* Pixels, ptrdiff_t Stride, const TRect& Area)>;
  void WritePicture(int32_t Width, int32_t Height, const TRect& Area, const TPixelFill& Fill);
  // Shows the Windows bitmap file that Stream holds from its position; throws EInvalidGraphic
  // when the bytes are not one.
  void LoadBitmapFromStream(TStream& Stream);
#ifdef VINTARO_WIN32
  // Where the picture's visible pixels lie, in the parent's coordinates (empty for none).
  TRect DrawnArea() const;
  void Paint(void* DC, const TRect& Area) override;
#else
  bool PaintsAnywhere() const override {
    return true;
  }
  void Paint(QPainter& Painter, const QRect& Area) const override;
  QRect PaintedArea() const override {
    return DrawnArea();
  }
  // The picture shown, pixel for pixel as it was given. A transparent picture without alpha
  // is kept only in the form it is drawn in, and comes back from there as 32-bit RGB.
  QImage Picture() const;
  // Shows a copy of Picture (an empty image shows nothing). With AutoSize the control takes
  // the picture's size.
  void SetPicture(const QImage& Picture);
  // Where the picture's visible pixels lie, in the parent's coordinates (empty for none).
  QRect DrawnArea() const;
#endif

 private:
  bool FAutoSize = false;
  bool FCenter = false;
  bool FTransparent = false;
#ifdef VINTARO_WIN32
  // Makes Pixels (Width x Height, premultiplied 0xAARRGGBB, top row first) the picture shown;
  // Alpha tells whether it has an alpha channel of its own (otherwise every pixel is opaque).
  void Show(std::vector<uint32_t> Pixels, int32_t Width, int32_t Height, bool Alpha);
  // Leaves the colour of the bottom-left pixel out of a picture without alpha (Transparent),
  // or brings it back.
  void Key();
  void Unkey();
  // Where the picture's top-left lies in the control.
  TPoint Origin() const;

  std::vector<uint32_t> FPixels;  // see Show; keyed pixels are 0
  int32_t FPictureWidth = 0;
  int32_t FPictureHeight = 0;
  bool FAlpha = false;
  std::optional<uint32_t> FKey;  // the colour (0x00RRGGBB) left out, whose pixels are 0
  TRect FVisible;  // the bounds of the picture's visible pixels, in its own coordinates
#else
  class View;
  // Makes Shown the pixels drawn, lying at ShownAt in a picture of Size (empty for none), or
  // with Bitmap, that bitmap drawn from its bytes (Shown is then null). Before is DrawnArea() as
  // it was until now; Visible, where the caller knows it, the bounds of the picture's visible
  // pixels.
  void Show(QImage Shown, QPoint ShownAt, QSize Size, const QRect& Before,
            const std::optional<QRect>& Visible, std::optional<TRgbBitmap> Bitmap = std::nullopt);
  // Whether the picture is one without alpha that is to leave out its key colour.
  bool NeedsKey() const;
  // Leaves the key colour out of the picture, or brings it back.
  void Key();
  void Unkey();
  // Takes FShown away for an image of the given size and format to write a new picture into:
  // FShown's own pixels when they fit and nothing else shares them, so that a picture changed
  // ten times a second does not take fresh memory each time. Null when memory runs out.
  QImage TakeBuffer(QSize Size, QImage::Format Format);
  // Draws the part Area (in the control's coordinates) of FBitmap.
  void PaintBitmap(QPainter& Painter, const QRect& Area) const;
  // Where the picture is drawn in the control, from its size.
  QPoint Origin() const;
  static QRect VisibleBounds(const QImage& Shown);

  // What is drawn: the picture, the picture with its key colour left out (FKey), or only the
  // part of a PNG picture with alpha that holds its visible pixels, at FShownAt. Everything of
  // such a picture outside that part is clear, which premultiplied is 0: it draws nothing and
  // needs no memory. The turned hand's visible part is a few per cent of its square.
  QImage FShown;
  // Or a 24-bit bitmap read from a memory stream, drawn from the stream's bytes, which it shares
  // (see TMemoryStream::Share): a picture given once and kept, as the skin's background is, is
  // then held once, where the 32-bit copy FShown would be a third larger again.
  std::optional<TRgbBitmap> FBitmap;
  QPoint FShownAt;
  QSize FSize;               // the whole picture's; empty while there is none
  std::optional<QRgb> FKey;  // the colour left out of the picture, whose pixels are 0 in FShown
  QRect FVisible;            // the bounds of the picture's visible pixels, in the picture's coordinates
#endif
};
