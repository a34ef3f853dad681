// What a picture control publishes to form descriptions, whichever back end shows it.
#include "platform/controls/Image.h"

const TClassInfo& TImage::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TImage, TControl>("TImage", [](auto& c) {
    c.Boolean("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false);
    c.Boolean("Center", &TImage::Center, &TImage::SetCenter, false);
    c.Boolean("Transparent", &TImage::Transparent, &TImage::SetTransparent, false);
    c.Event("OnClick", &TImage::OnClick);
    c.Event("OnMouseDown", &TImage::OnMouseDown);
    c.Event("OnMouseEnter", &TImage::OnMouseEnter);
    c.Event("OnMouseLeave", &TImage::OnMouseLeave);
  });
  return info;
}
