#include "timing/HandShown.h"

#include <cstddef>
#include <utility>

#include "platform/controls/Image.h"
#include "timing/HandRotation.h"

TTurningPicture::TTurningPicture(TPNGObject Picture)
    : FWidth(Picture.Width()),
      FHeight(Picture.Height()),
      FAlpha(Picture.ColorType() == COLOR_RGBALPHA) {
  if (!FAlpha) {
    FWhole = std::move(Picture);
    return;
  }
  if (Picture.Empty()) return;
  FBox = ContentBox(Picture);
  FContent.reserve(static_cast<size_t>(FBox.X1 - FBox.X0) * static_cast<size_t>(FBox.Y1 - FBox.Y0));
  for (int y = FBox.Y0; y < FBox.Y1; ++y) {
    const uint8_t* const rgb = Picture.Scanline(y);
    const uint8_t* const alpha = Picture.AlphaScanline(y);
    for (int x = FBox.X0; x < FBox.X1; ++x)
      FContent.push_back(uint32_t{alpha[x]} << 24 | uint32_t{rgb[3 * x]} << 16 |
                         uint32_t{rgb[3 * x + 1]} << 8 | rgb[3 * x + 2]);
  }
}

void TTurningPicture::ShowTurned(double Angle, TImage& Image) const {
  const TTurnGeometry turn = TurnGeometry(FWidth, FHeight, Angle);
  if (!FAlpha) {
    if (turn.Still) return Image.SetPicture(FWhole);
    // Turned, a picture without alpha is opaque all over: the plain way.
    TPNGObject turned;
    RotatePngImage(FWhole, turned, Angle);
    return Image.SetPicture(turned);
  }

  const int boxWidth = FBox.X1 - FBox.X0;
  if (turn.Still) {
    // The box lies within the picture: the area Fill is given is the box.
    return Image.WritePicture(FWidth, FHeight, TRect{FBox.X0, FBox.Y0, FBox.X1, FBox.Y1},
                              [&](uint32_t* Pixels, ptrdiff_t Stride, const TRect&) {
                                for (int y = 0; y < FBox.Y1 - FBox.Y0; ++y)
                                  for (int x = 0; x < boxWidth; ++x)
                                    Pixels[y * Stride + x] =
                                        FContent[static_cast<size_t>(y) * boxWidth + x];
                              });
  }
  // A picture over the limits is refused here, with the rotation's own message, before the
  // control is touched.
  if (TPNGObject::TooLarge(turn.TurnedW, turn.TurnedH))
    TPNGObject().CreateForWriting(COLOR_RGBALPHA, static_cast<int>(turn.TurnedW),
                                  static_cast<int>(turn.TurnedH));

  const int DW = static_cast<int>(turn.TurnedW);
  const int DH = static_cast<int>(turn.TurnedH);
  // Nothing but blank pixels: the turned picture is all clear.
  if (FBox.Y0 == FBox.Y1)
    return Image.WritePicture(DW, DH, TRect{}, [](uint32_t*, ptrdiff_t, const TRect&) {});
  const TContentBox area = TurnedBox(FBox, FWidth, FHeight, DW, DH, turn.s, turn.c);
  // Made before the control gives up its memory to the fill, which then cannot fail.
  TTurnMap map(FWidth, FHeight, DW, DH, turn.s, turn.c);
  Image.WritePicture(
      DW, DH, TRect{area.X0, area.Y0, area.X1, area.Y1},
      [&](uint32_t* Pixels, ptrdiff_t Stride, const TRect& Area) {
        for (int y = Area.Top; y < Area.Bottom; ++y) {
          map.SetRow(y);
          uint32_t* const out = Pixels + (y - Area.Top) * Stride;
          for (int x = Area.Left; x < Area.Right; ++x) {
            const int64_t sx = map.SourceX(x) - FBox.X0;
            const int64_t sy = map.SourceY(x) - FBox.Y0;
            // Outside the content box every pixel is blank, and blank is clear.
            const bool inside = sx >= 0 && sx < boxWidth && sy >= 0 && sy < FBox.Y1 - FBox.Y0;
            out[x - Area.Left] = inside ? FContent[static_cast<size_t>(sy * boxWidth + sx)] : 0;
          }
        }
      });
}
