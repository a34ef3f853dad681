// The controls of the Win32 back end: windowless, painted and hit-tested by their form (see
// Controls.h); a control with a window of its own says so through OwnWindow.
#include "platform/controls/Controls.h"

#include <windows.h>

#include "platform/controls/Forms.h"
#include "platform/controls/win32/Win32.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  if (TForm* form = ParentForm()) {
    // What the control covered shows the form again.
    Invalidate();
    form->ControlGone(*this);
  }
}

void* WindowHandleOf(TComponent* Component) {
  if (auto* form = dynamic_cast<TForm*>(Component)) return form->Handle();
  if (auto* control = dynamic_cast<TControl*>(Component))
    if (TForm* form = control->ParentForm()) return form->Handle();
  return nullptr;
}

void* TControl::OwnWindow() const {
  return nullptr;
}

void TControl::Paint(void*, const TRect&) {}

bool TControl::ParentMessage(uint32_t, uintptr_t, intptr_t, intptr_t&) {
  return false;
}

TRect TControl::BoundsRect() const {
  return {FLeft, FTop, FLeft + FWidth, FTop + FHeight};
}

void TControl::Invalidate() {
  Invalidate(BoundsRect());
}

void TControl::Invalidate(const TRect& Area) {
  if (OwnWindow() || IsEmpty(Area)) return;
  TForm* form = ParentForm();
  if (!form || !form->Handle()) return;
  const RECT rect = ToRECT(Area);
  InvalidateRect(static_cast<HWND>(form->Handle()), &rect, FALSE);
}

void TControl::SetHint(const std::string& Value) {
  // The form shows it in its tooltip when the pointer rests on the control.
  FHint = Value;
}

void TControl::SetTabStop(bool Value) {
  FTabStop = Value;
}

void TControl::SetAccessible(TAccessibleRole Role, const std::string& Name,
                             const std::string& Description) {
  FAccessibleRole = Role;
  FAccessibleName = Name;
  FAccessibleDescription = Description;
}

void TControl::SetParentComponent(TComponent* Parent) {
  if (TForm* old = ParentForm()) {
    Invalidate();
    old->ControlGone(*this);
  }
  FParent = Parent;
  if (TForm* form = ParentForm()) {
    form->ControlAdded(*this);
    Invalidate();
  }
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  const TRect before = BoundsRect();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth < 0 ? 0 : AWidth;
  FHeight = AHeight < 0 ? 0 : AHeight;
  const TRect after = BoundsRect();
  if (before.Left != after.Left || before.Top != after.Top || before.Right != after.Right ||
      before.Bottom != after.Bottom) {
    Invalidate(before);
    Invalidate(after);
  }
  BoundsChanged();
}

void TControl::SetCursor(TCursor Value) {
  // The form sets it from WM_SETCURSOR while the pointer is over the control.
  FCursor = Value;
}
