// The visual control: a component with a place and size on its parent, a cursor, and the mouse
// events of the form description (click, press, pointer entering and leaving).
//
// Each control shows itself through one Qt widget, a child of its parent's widget. Every event it
// fires runs through the application's Dispatch, so an exception in a handler reaches the
// default error display and the application goes on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Classes.h"

class QEvent;
class QObject;
class QWidget;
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

// The widget a component shows itself in: a form's window or a control's widget; none for
// anything else.
QWidget* WidgetOf(TComponent* Component);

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
  // The control whose widget is Widget, or nullptr.
  static TControl* OfWidget(const QWidget* Widget);

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  QWidget* Widget() const { return FWidget; }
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

 protected:
  // Gives the control its widget (owned by the control). Call once, from the constructor. With
  // WatchMouse the widget's mouse events become the control's events (and go no further).
  void SetWidget(QWidget* Widget, bool WatchMouse = true);
  // The widget whose mouse events are the control's (the widget itself by default).
  void WatchMouseOf(QWidget* Target);
  virtual void BoundsChanged() {}

 private:
  class InputWatcher;
  friend class InputWatcher;

  InputWatcher& Watcher();

  QWidget* FWidget = nullptr;
  InputWatcher* FWatcher = nullptr;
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
