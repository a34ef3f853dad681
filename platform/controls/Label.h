// The label: one line of text in its own font and colour, aligned horizontally and vertically
// in a box of fixed size, on an opaque background or on whatever lies beneath it.
//
// Changing the caption repaints the label alone; it never changes the label's size or the
// layout of anything around it, so a read-out updated a hundred times a second stays cheap.
#pragma once

#include <string>

#include "platform/controls/Controls.h"
#include "platform/controls/Graphics.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TControl {
  VCL_CLASS(TLabel, TControl)

 public:
  explicit TLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFont* Font() { return &FFont; }
  // Call after changing Font's fields, so the label shows the change.
  void FontChanged();
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  void Loaded() override;
  std::string ShownText() const override { return FCaption; }
#ifdef VINTARO_WIN32
  ~TLabel() override;
  void Paint(void* DC, const TRect& Area) override;
#else
  bool PaintsAnywhere() const override {
    return true;
  }
  void Paint(QPainter& Painter, const QRect& Area) const override;
  bool PaintPixels(QImage& Image, const QPoint& Origin) override;
#endif

 private:
  class View;
  void AdjustSize();
  // Has the view take up changed settings (font, colours, alignment, layout, transparency).
  void RefreshView();

  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  std::string FCaption;
  TColor FColor = clBtnFace;
  TFont FFont;
  bool FParentColor = true;
  bool FParentFont = true;
  TTextLayout FLayout = tlTop;
  bool FTransparent = false;
  View* FView;
};
