#include "platform/controls/Controls.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/controls/Accessible.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"

namespace {

// crDefault, crArrow and any value not listed all give the arrow.
Qt::CursorShape CursorShapeOf(TCursor Cursor) {
  switch (Cursor) {
    case crHandPoint:
      return Qt::PointingHandCursor;
    case -4:
      return Qt::IBeamCursor;
    case -3:
      return Qt::CrossCursor;
    case -22:
      return Qt::SizeAllCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// The result is a sum of bits: a left press with Ctrl held gives ssCtrl | ssLeft, 4 + 8 = 12, and
// the filter adds ssDouble (64) for a double-click, making 76.
TShiftState ShiftOf(Qt::KeyboardModifiers Keys, Qt::MouseButtons Buttons) {
  TShiftState shift = 0;
  if (Keys & Qt::ShiftModifier) shift |= ssShift;
  if (Keys & Qt::AltModifier) shift |= ssAlt;
  if (Keys & Qt::ControlModifier) shift |= ssCtrl;
  if (Buttons & Qt::LeftButton) shift |= ssLeft;
  if (Buttons & Qt::RightButton) shift |= ssRight;
  if (Buttons & Qt::MiddleButton) shift |= ssMiddle;
  return shift;
}

std::unordered_map<const QWidget*, TControl*>& ControlsByWidget() {
  static std::unordered_map<const QWidget*, TControl*> controls;
  return controls;
}

}  // namespace

// Turns a widget's mouse events into the control's events: a press fires OnMouseDown, a release
// of the left button over the control after a left press on it fires OnClick, and the pointer
// crossing its edge fires OnMouseEnter and OnMouseLeave. For a control that Tab reaches, tells
// the form where the keyboard focus is.
//
// The second press of a quick double-click comes from Qt as a double-click event. It is a press
// like any other (marked ssDouble), and its release a click: two quick clicks on a button are
// two clicks, as on Qt's and GTK's own buttons.
class TControl::InputWatcher final : public QObject {
 public:
  explicit InputWatcher(TControl& Control) : FControl(Control) {}

  // The targets are listed because the same filter may also sit on the control's widget just for
  // focus; mouse events from an object not in the list are let through untouched.
  void WatchMouseOf(QObject* Target) {
    FMouseTargets.push_back(Target);
    Target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        // FTabStop is tested here because SetTabStop(false) leaves the filter installed.
        if (Watched == FControl.FWidget && FControl.FTabStop)
          if (TForm* form = FControl.ParentForm())
            form->FocusMoved(Event->type() == QEvent::FocusIn ? &FControl : nullptr);
        return false;
      default:
        break;
    }
    if (std::find(FMouseTargets.begin(), FMouseTargets.end(), Watched) == FMouseTargets.end())
      return false;
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(Event);
        const TMouseButton button = e->button() == Qt::RightButton    ? mbRight
                                    : e->button() == Qt::MiddleButton ? mbMiddle
                                                                      : mbLeft;
        TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
        if (Event->type() == QEvent::MouseButtonDblClick) shift |= ssDouble;
        const QPoint at = e->position().toPoint();
        // Only a left press arms the click, and a press of another button disarms it. The
        // double-click event arms it again, so the second release clicks too.
        FControl.FPressed = e->button() == Qt::LeftButton;
        // The form knows which press its handlers answer, for a move they may start.
        TForm* form = FControl.ParentForm();
        // The form is told before the handler runs and again after it; Dispatch catches a
        // handler's std::exception, so PressHandled still follows.
        if (form) form->PressBegins(e->button(), e->globalPosition().toPoint());
        FControl.MouseDown(button, shift, at.x(), at.y());
        if (form) form->PressHandled();
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(Event);
        // Qt sends the release to the widget that took the press even when the pointer has left
        // it, so the position must be checked: press, drag off and release gives no click.
        const bool inside =
            static_cast<QWidget*>(Watched)->rect().contains(e->position().toPoint());
        const bool click = FControl.FPressed && e->button() == Qt::LeftButton && inside;
        // Cleared before Click runs, so a handler that starts its own event loop does not find the
        // old press still armed.
        FControl.FPressed = false;
        if (click) FControl.Click();
        return true;
      }
      case QEvent::Enter:
        FControl.MouseEnter();
        return false;
      case QEvent::Leave:
        FControl.MouseLeave();
        return false;
      default:
        return false;
    }
  }

 private:
  TControl& FControl;
  std::vector<QObject*> FMouseTargets;
};

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

QRect TControl::PaintedArea() const {
  return FWidget ? FWidget->geometry() : QRect();
}

// The order matters: the form is told while FParent still leads to it, the map entry goes before
// its widget does, and the watcher goes before the widget so that events sent during the widget's
// destruction cannot reach this control.
TControl::~TControl() {
  if (TForm* form = ParentForm()) form->ControlGone(*this);
  ControlsByWidget().erase(FWidget);
  delete FWatcher;
  delete FWidget;
}

// Looks up with find, since operator[] would add a null entry for each unknown widget. Only the
// exact widget matches, not a child inside it.
TControl* TControl::OfWidget(const QWidget* Widget) {
  auto it = ControlsByWidget().find(Widget);
  return it == ControlsByWidget().end() ? nullptr : it->second;
}

void TControl::SetWidget(QWidget* Widget, bool WatchMouse) {
  FWidget = Widget;
  ControlsByWidget()[FWidget] = this;
  if (WatchMouse) WatchMouseOf(FWidget);
}

TControl::InputWatcher& TControl::Watcher() {
  if (!FWatcher) FWatcher = new InputWatcher(*this);
  return *FWatcher;
}

// Adds a target without dropping earlier ones, so a control that wants another widget's mouse
// instead of its own passes false for WatchMouse to SetWidget.
void TControl::WatchMouseOf(QWidget* Target) {
  Watcher().WatchMouseOf(Target);
}

void TControl::SetHint(const std::string& Value) {
  FHint = Value;
  if (FWidget) FWidget->setToolTip(QString::fromStdString(Value));
}

// Needs the widget to exist: before SetWidget the call changes nothing, not even FTabStop. Turning
// it on again after off is harmless, as Qt keeps a filter object only once per watched object.
void TControl::SetTabStop(bool Value) {
  if (!FWidget || Value == FTabStop) return;
  FTabStop = Value;
  if (FTabStop) FWidget->installEventFilter(&Watcher());
  FWidget->setFocusPolicy(FTabStop ? Qt::TabFocus : Qt::NoFocus);
}

void TControl::SetAccessible(TAccessibleRole Role, const std::string& Name,
                             const std::string& Description) {
  FAccessibleRole = Role;
  FAccessibleName = Name;
  FAccessibleDescription = Description;
  InstallAccessibleControls();
}

// A null Component gives nullptr too, since both casts then yield null.
QWidget* WidgetOf(TComponent* Component) {
  if (auto* form = dynamic_cast<TForm*>(Component)) return form->Widget();
  if (auto* control = dynamic_cast<TControl*>(Component)) return control->Widget();
  return nullptr;
}

void TControl::SetParentComponent(TComponent* Parent) {
  FParent = Parent;
  QWidget* parentWidget = WidgetOf(Parent);
  if (FWidget && parentWidget) {
    FWidget->setParent(parentWidget);
    FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
    // A form on its way to the screen while it is built shows its controls when Show draws it:
    // a control shown now would be offered to assistive technology before OnCreate said what
    // it is.
    auto* form = dynamic_cast<TForm*>(Parent);
    if (form && form->ShownAhead())
      form->ShowWhenDrawn(*FWidget);
    else
      FWidget->show();
  }
}

// Negative sizes become 0, so a width of -5 is stored as 0, while Left and Top may be negative.
// BoundsChanged comes last, so an override sees the new fields and a widget already placed.
void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth < 0 ? 0 : AWidth;
  FHeight = AHeight < 0 ? 0 : AHeight;
  if (FWidget) FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
  BoundsChanged();
}

void TControl::SetCursor(TCursor Value) {
  FCursor = Value;
  if (FWidget) FWidget->setCursor(CursorShapeOf(Value));
}
