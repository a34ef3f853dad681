// The picture control: shows a picture of which it keeps its own copy, at its top-left corner
// or centred, drawn with the picture's alpha, and may size itself to the picture.
#pragma once

#include <QImage>

#include "platform/controls/Controls.h"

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

  const QImage& Picture() const { return FPicture; }
  // Shows a copy of Picture (an empty image shows nothing). With AutoSize the control takes
  // the picture's size.
  void SetPicture(const QImage& Picture);
  // Shows a copy of a PNG picture, drawn with its alpha (an empty picture shows nothing).
  void SetPicture(const TPNGObject& Picture);
  // Shows the Windows bitmap file that Stream holds from its position; throws EInvalidGraphic
  // when the bytes are not one.
  void LoadBitmapFromStream(TStream& Stream);
  // Where the picture's visible pixels lie, in the parent's coordinates (empty for none).
  QRect DrawnArea() const;

 private:
  class View;
  void PrepareShown();
  static QRect VisibleBounds(const QImage& Shown);

  QImage FPicture;
  QImage FShown;  // what is drawn: the picture, with the transparent colour left out
  QRect FVisible;  // the bounds of FShown's visible pixels, in FShown's coordinates
  bool FAutoSize = false;
  bool FCenter = false;
  bool FTransparent = false;
};
