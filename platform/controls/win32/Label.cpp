// The label of the Win32 back end: one line drawn with GDI's DrawTextA in the label's font,
// by the form, over what lies beneath or on its own background.
#include "platform/controls/Label.h"

#include <windows.h>

#include "platform/controls/Forms.h"
#include "platform/controls/win32/Win32.h"

// What painting needs, resolved once when the font, colours or alignment change, not on every
// paint: the read-out's label is painted a hundred times a second.
class TLabel::View {
 public:
  explicit View(TLabel& Label) : FLabel(Label) {}
  ~View() {
    if (Font) DeleteObject(Font);
  }

  void Refresh() {
    TLabel& l = FLabel;
    TForm* form = l.ParentForm();
    const TFont& font = l.FParentFont && form ? *form->Font() : l.FFont;
    if (Font) DeleteObject(Font);
    Font = static_cast<HFONT>(MakeFontHandle(font));
    TextColor = ColorToColorRef(font.Color);
    Background = ColorToColorRef(l.FParentColor && form ? form->Color() : l.FColor);
    // No '&' prefixes: a caption is shown as it is.
    Flags = DT_SINGLELINE | DT_NOPREFIX |
            (l.FAlignment == taCenter         ? DT_CENTER
             : l.FAlignment == taRightJustify ? DT_RIGHT
                                              : DT_LEFT) |
            (l.FLayout == tlCenter   ? DT_VCENTER
             : l.FLayout == tlBottom ? DT_BOTTOM
                                     : DT_TOP);
    l.Invalidate();
  }

  // The caption's size in the font: its advance, and the font's line height.
  SIZE TextSize() {
    if (!Font) Refresh();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font);
    SIZE size{};
    GetTextExtentPoint32A(dc, FLabel.FCaption.data(), static_cast<int>(FLabel.FCaption.size()),
                          &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
  }

  HFONT Font = nullptr;
  COLORREF TextColor = 0;
  COLORREF Background = 0;
  UINT Flags = 0;

 private:
  TLabel& FLabel;
};

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner), FView(new View(*this)) {}

TLabel::~TLabel() {
  delete FView;
}

void TLabel::AdjustSize() {
  if (!FAutoSize || IsLoading()) return;
  const SIZE size = FView->TextSize();
  SetBounds(Left(), Top(), size.cx, size.cy);
}

void TLabel::Paint(void* DC, const TRect& Area) {
  (void)Area;  // the form has clipped the DC to it
  if (!FView->Font) FView->Refresh();
  HDC dc = static_cast<HDC>(DC);
  RECT bounds = ToRECT(BoundsRect());
  if (!FTransparent) {
    SetDCBrushColor(dc, FView->Background);
    FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, FView->TextColor);
  HGDIOBJ old = SelectObject(dc, FView->Font);
  DrawTextA(dc, FCaption.data(), static_cast<int>(FCaption.size()), &bounds, FView->Flags);
  SelectObject(dc, old);
}

void TLabel::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  if (FAutoSize) AdjustSize();
  // Only the label's own rectangle is painted again.
  Invalidate();
  if (TForm* form = ParentForm()) form->ShownTextChanged(*this);
}

void TLabel::RefreshView() {
  FView->Refresh();
}
