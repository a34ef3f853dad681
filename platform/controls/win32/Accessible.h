// What Windows' assistive technology (screen readers, through MSAA) sees of a form of the Win32
// back end. The pictures and labels are windowless: no window text names them, so the form's
// window answers WM_GETOBJECT for its client area with an IAccessible of its own, whose
// children are the controls: those Tab reaches in its order, then the rest in creation order,
// less those that are part of another (arHidden). A control with a window of its own (the list)
// is a child as that window's own object. The role, name and description are the control's
// (TControl::SetAccessible), as the Qt back end shows them through AT-SPI.
#pragma once

#include <vector>
#include <windows.h>

class TControl;
class TForm;

class TFormAccessibility {
 public:
  explicit TFormAccessibility(TForm& Form) : FForm(Form) {}
  TFormAccessibility(const TFormAccessibility&) = delete;
  TFormAccessibility& operator=(const TFormAccessibility&) = delete;
  // Cuts the object off from the form: an assistive technology that still holds it gets
  // CO_E_OBJNOTCONNECTED from then on.
  ~TFormAccessibility();

  // The messages of the form's window Window that are accessibility's: WM_GETOBJECT for the
  // client area, the presses that the object's default action posts, and the timer that spaces
  // out the name changes. True when handled, with Result the window procedure's value.
  bool Receive(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result);
  // The text that Control shows changed: for a line of text (arText), whose name that text is,
  // assistive technology is told, a few times a second at most.
  void TextChanged(HWND Window, const TControl& Control);
  // Tab put the focus mark on Control (nullptr: on no windowless control).
  void FocusMoved(HWND Window, const TControl* Control);

 private:
  class Object;
  // Tells of the name change of each control in FPending that is still listed.
  void SendNameChanges(HWND Window);

  TForm& FForm;
  Object* FObject = nullptr;  // made at the first WM_GETOBJECT; one reference is the form's
  bool FQuiet = false;        // a name change was told less than the interval ago
  std::vector<const TControl*> FPending;  // whose names changed since then
};
