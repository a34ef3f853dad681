// The visual control: a component with a place and size on its parent, a cursor, and the mouse
// events of the form description (click, press, pointer entering and leaving).
//
// Every event a control fires runs through the application's Dispatch, so an exception in a
// handler reaches the default error display and the application goes on.
//
// Two back ends, chosen at build time:
// - Qt (the default): each control shows itself through one Qt widget, a child of its parent's
//   widget.
// - Win32 (VINTARO_WIN32): the form is the one top-level window (an HWND made, hidden, in the
//   TForm constructor, so it exists before any control is read into the form). Pictures and
//   labels are windowless: the form paints them into its back buffer in creation order, and
//   finds the control under the pointer itself, topmost first. A control that needs a window of
//   its own (the list view) makes it as a child of WindowHandleOf(its parent) when
//   SetParentComponent gives it its parent (override it and call TControl's first), places it
//   from BoundsChanged, and returns it from OwnWindow(): the form then neither paints nor
//   hit-tests that control, gives it the keyboard focus through SetFocus when Tab reaches it,
//   and hands it the WM_NOTIFY and WM_COMMAND messages its window sends the form
//   (ParentMessage). Keys pass through the form (TForm::AddKey, Tab) before any window of the
//   form gets them. No Windows header is included here: handles are void*, messages' parameters
//   plain integers of their size.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Classes.h"
#include "platform/Types.h"

#ifndef VINTARO_WIN32
class QEvent;
class QImage;
class QObject;
class QPainter;
class QPoint;
class QRect;
class QWidget;
#endif
class TForm;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : uint32_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,
};
using TShiftState = uint32_t;

// Sender, the button pressed, the keys and buttons held, and the point in the control.
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;

// What a control is to assistive technology (screen readers and the like).
enum TAccessibleRole {
  arDefault,     // whatever its widget is by nature
  arButton,      // a push button, whose press action clicks it
  arText,        // a line of text, named by the text it shows
  arDecoration,  // a picture that only decorates
  arHidden,      // left out: part of another control (a button's caption beside its picture)
};

// The mouse pointer's shape over a control.
using TCursor = int32_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crHandPoint = -21;
const TIdentMap& CursorIdents();

#ifdef VINTARO_WIN32
// The window (HWND) of a form, or of the form a control sits on; nullptr for anything else and
// for a control before it has a parent.
void* WindowHandleOf(TComponent* Component);
#else
// The widget a component shows itself in: a form's window or a control's widget; none for
// anything else.
QWidget* WidgetOf(TComponent* Component);
#endif

class TControl : public TComponent {
  VCL_CLASS(TControl, TComponent)

 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  int32_t Left() const { return FLeft; }
  void SetLeft(int32_t Value);
  int32_t Top() const { return FTop; }
  void SetTop(int32_t Value);
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // The tooltip shown after the pointer has rested on the control (none while empty).
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  // Whether Tab reaches the control. A control reached this way shows the form's focus mark,
  // and Space or Enter press it as they press any toolkit's button (see TForm::AddKey). A
  // click never gives it the focus.
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  // What assistive technology sees: a role, a name (for arText, the text shown) and a
  // description.
  TAccessibleRole AccessibleRole() const { return FAccessibleRole; }
  const std::string& AccessibleName() const { return FAccessibleName; }
  const std::string& AccessibleDescription() const { return FAccessibleDescription; }
  void SetAccessible(TAccessibleRole Role, const std::string& Name = {},
                     const std::string& Description = {});
  // The text the control shows, if it shows one.
  virtual std::string ShownText() const { return {}; }

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // The form the control sits on, or nullptr before it has a parent.
  TForm* ParentForm() const;
  TComponent* GetParentComponent() const override { return FParent; }
  void SetParentComponent(TComponent* Parent) override;

  // Fires the events as the user's mouse would; the widget's events come here. A key that
  // presses the control fires MouseEnter while it is down and Click as it goes down.
  void Click();
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseEnter();
  void MouseLeave();

  // (Conditional members come last in each section: clang-format 14 stops keeping one-line
  // accessors on one line after a preprocessor conditional inside a class.)
#ifdef VINTARO_WIN32
  // The control's own child window (HWND), for a control that has one; nullptr (the default)
  // for the windowless ones, which the form paints and hit-tests.
  virtual void* OwnWindow() const;
  // Paints a windowless control into DC, an HDC whose origin is the form's client area's
  // top-left, over what the controls before it painted. Only Area (in the form's coordinates,
  // within the control's bounds) needs painting; the DC is clipped to it. Paints nothing by
  // default.
  virtual void Paint(void* DC, const TRect& Area);
  // A WM_NOTIFY or WM_COMMAND that OwnWindow() sent the form. True when handled, with Result
  // the value the form's window procedure returns; false by default.
  virtual bool ParentMessage(uint32_t Message, uintptr_t WParam, intptr_t LParam, intptr_t& Result);
  // The control's rectangle in its form's client area.
  TRect BoundsRect() const;
  // Has the form paint Area (form coordinates) again, or the whole control.
  void Invalidate();
  void Invalidate(const TRect& Area);
#else
  QWidget* Widget() const;
  // The control whose widget is Widget, or nullptr.
  static TControl* OfWidget(const QWidget* Widget);
  // Whether Paint draws what the widget's own paint event draws, on any painter: such a control
  // can be repainted without a pass of the toolkit's repaint machinery (RepaintAlone in
  // Repaint.h). False by default.
  virtual bool PaintsAnywhere() const {
    return false;
  }
  // Paints the control into Painter, whose origin is the control's top-left, over what the
  // controls beneath it painted. Only Area (the control's coordinates, within its bounds) needs
  // painting; Painter is clipped to it. Only called where PaintsAnywhere() is true.
  virtual void Paint(QPainter& /*Painter*/, const QRect& /*Area*/) const {}
  // Where Paint may change pixels, in the parent's coordinates: the control's bounds by
  // default. Only asked where PaintsAnywhere() is true.
  virtual QRect PaintedArea() const;
  // Writes the whole control's pixels straight into Image (a window's back buffer), its top-left
  // at Origin, where it can promise the pixels Paint gives there, and says whether it did. Only
  // called where PaintsAnywhere() is true, for a control nothing lies over. Writes nothing by
  // default.
  virtual bool PaintPixels(QImage& /*Image*/, const QPoint& /*Origin*/) {
    return false;
  }
#endif

 protected:
  // The bounds changed (SetBounds and the properties Left, Top, Width, Height).
  virtual void BoundsChanged() {}
#ifndef VINTARO_WIN32
  // Gives the control its widget (owned by the control). Call once, from the constructor. With
  // WatchMouse the widget's mouse events become the control's events (and go no further).
  void SetWidget(QWidget* Widget, bool WatchMouse = true);
  // The widget whose mouse events are the control's (the widget itself by default).
  void WatchMouseOf(QWidget* Target);
#endif

 private:
#ifndef VINTARO_WIN32
  class InputWatcher;
  friend class InputWatcher;

  InputWatcher& Watcher();

  QWidget* FWidget = nullptr;
  InputWatcher* FWatcher = nullptr;
#endif
  TComponent* FParent = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TCursor FCursor = crDefault;
  bool FPressed = false;
  std::string FHint;
  bool FTabStop = false;
  TAccessibleRole FAccessibleRole = arDefault;
  std::string FAccessibleName;
  std::string FAccessibleDescription;
};

#ifndef VINTARO_WIN32
inline QWidget* TControl::Widget() const {
  return FWidget;
}
#endif
