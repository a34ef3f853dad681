// What a label is whichever back end shows it: its published properties, each of which has
// the view take up the change once the label is read.
#include "platform/controls/Label.h"

namespace {

// The names stand in the order of TAlignment's enumerators, which is not left, centre, right:
// value 1 is taRightJustify and value 2 is taCenter. A new alignment needs its name at the same
// position here.
const TEnumInfo& AlignmentNames() {
  static const TEnumInfo names{{"taLeftJustify", "taRightJustify", "taCenter"}};
  return names;
}

const TEnumInfo& LayoutNames() {
  static const TEnumInfo names{{"tlTop", "tlCenter", "tlBottom"}};
  return names;
}

}  // namespace

const TClassInfo& TLabel::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TLabel, TControl>("TLabel", [](auto& c) {
    c.template Enum<TAlignment>("Alignment", AlignmentNames(), &TLabel::Alignment,
                                &TLabel::SetAlignment, taLeftJustify);
    c.Boolean("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true);
    c.String("Caption", &TLabel::Caption, &TLabel::SetCaption, std::string());
    c.Integer("Color", &TLabel::Color, &TLabel::SetColor, clBtnFace, &ColorIdents());
    // A label that follows its parent has no colour of its own worth storing; the font below has
    // the same condition.
    c.StoredWhen([](TLabel& l) { return !l.ParentColor(); });
    c.Object("Font", &TLabel::Font);
    c.StoredWhen([](TLabel& l) { return !l.ParentFont(); });
    c.Boolean("ParentColor", &TLabel::ParentColor, &TLabel::SetParentColor, true);
    c.Boolean("ParentFont", &TLabel::ParentFont, &TLabel::SetParentFont, true);
    c.template Enum<TTextLayout>("Layout", LayoutNames(), &TLabel::Layout, &TLabel::SetLayout,
                                 tlTop);
    c.Boolean("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false);
    c.Event("OnClick", &TLabel::OnClick);
    c.Event("OnMouseEnter", &TLabel::OnMouseEnter);
    c.Event("OnMouseLeave", &TLabel::OnMouseLeave);
  });
  return info;
}

// The setters leave the view alone during loading, so it takes up all the settings here at once.
// The refresh comes before AdjustSize because the text is measured in the font the view has
// resolved.
void TLabel::Loaded() {
  TControl::Loaded();
  RefreshView();
  AdjustSize();
}

void TLabel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  if (!IsLoading()) RefreshView();
}

// AdjustSize itself returns when AutoSize is off or the label is loading, so switching it off
// keeps the current size.
void TLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustSize();
}

// The parent flag must be cleared, since the view prefers the form's colour while it is set.
void TLabel::SetColor(TColor Value) {
  FColor = Value;
  FParentColor = false;
  if (!IsLoading()) RefreshView();
}

void TLabel::FontChanged() {
  FParentFont = false;
  RefreshView();
  AdjustSize();
}

// FColor is kept, so turning this off again brings the label's own colour back.
void TLabel::SetParentColor(bool Value) {
  FParentColor = Value;
  if (!IsLoading()) RefreshView();
}

void TLabel::SetParentFont(bool Value) {
  FParentFont = Value;
  if (!IsLoading()) RefreshView();
}

void TLabel::SetLayout(TTextLayout Value) {
  FLayout = Value;
  if (!IsLoading()) RefreshView();
}

void TLabel::SetTransparent(bool Value) {
  FTransparent = Value;
  if (!IsLoading()) RefreshView();
}
