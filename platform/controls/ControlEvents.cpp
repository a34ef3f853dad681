// What a control is whichever back end shows it: its published properties, its place on its
// form, and the events it fires, each through the application's Dispatch.
#include "platform/controls/Application.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"

// The entries written as bare numbers must match the case labels of CursorShapeOf in Controls.cpp:
// there -4, -3 and -22 pick a shape, while an unlisted value falls back to the arrow.
const TIdentMap& CursorIdents() {
  static const TIdentMap map{{
      {"crDefault", crDefault},
      {"crArrow", crArrow},
      {"crHandPoint", crHandPoint},
      {"crIBeam", -4},
      {"crCross", -3},
      {"crSizeAll", -22},
  }};
  return map;
}

const TClassInfo& TControl::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TControl, TComponent>("TControl", [](auto& c) {
    // Each of these four setters ends in SetBounds, so setting one places the control at once with
    // whatever the other three hold by then.
    c.Integer("Left", &TControl::Left, &TControl::SetLeft);
    c.Integer("Top", &TControl::Top, &TControl::SetTop);
    c.Integer("Width", &TControl::Width, &TControl::SetWidth);
    c.Integer("Height", &TControl::Height, &TControl::SetHeight);
    c.Integer("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault, &CursorIdents());
  });
  return info;
}

TForm* TControl::ParentForm() const {
  // The walk starts at the parent and climbs, so a control nested in another control still finds
  // its form; with no parent the loop never runs.
  for (TComponent* p = FParent; p; p = p->GetParentComponent())
    if (auto* form = dynamic_cast<TForm*>(p)) return form;
  return nullptr;
}

void TControl::SetLeft(int32_t Value) {
  SetBounds(Value, FTop, FWidth, FHeight);
}
void TControl::SetTop(int32_t Value) {
  SetBounds(FLeft, Value, FWidth, FHeight);
}
void TControl::SetWidth(int32_t Value) {
  SetBounds(FLeft, FTop, Value, FHeight);
}
void TControl::SetHeight(int32_t Value) {
  SetBounds(FLeft, FTop, FWidth, Value);
}

void TControl::Click() {
  if (OnClick) Application().Dispatch([this] { OnClick(this); });
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Capturing by reference is sound because Dispatch calls the handler before it returns, while
  // these parameters still exist.
  if (OnMouseDown) Application().Dispatch([&] { OnMouseDown(this, Button, Shift, X, Y); });
}

void TControl::MouseEnter() {
  if (OnMouseEnter) Application().Dispatch([this] { OnMouseEnter(this); });
}

void TControl::MouseLeave() {
  if (OnMouseLeave) Application().Dispatch([this] { OnMouseLeave(this); });
}
