/*
 * Qt calls Factory when it needs an accessible interface for a widget, and the answer depends on
 * two sets of widget addresses and on the role that the widget's TControl reports. A registered
 * form's window gets a FormAccessible, a control with a role of its own gets a ControlAccessible,
 * and the rest is left to Qt. FormAccessible builds its child list afresh on each question, so a
 * changed role or a newly hidden widget shows at the next one. A form therefore has to be
 * registered before Qt first asks about its window.
 */
#include "platform/controls/Accessible.h"

#include <unordered_set>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/controls/Controls.h"

namespace {

std::unordered_set<const QWidget*>& Forms() {
  static std::unordered_set<const QWidget*> forms;
  return forms;
}

std::unordered_set<const QWidget*>& HiddenWidgets() {
  static std::unordered_set<const QWidget*> hidden;
  return hidden;
}

// Hidden either by an explicit entry, which also works for widgets with no TControl, or by the
// control's current role.
bool Hidden(const QWidget* Widget) {
  if (HiddenWidgets().count(Widget)) return true;
  const TControl* control = TControl::OfWidget(Widget);
  return control && control->AccessibleRole() == arHidden;
}

// A control as its role says. A button's press action clicks it from the event loop, as a
// click by the mouse would: the assistive technology that asked gets its answer at once, even
// when the click opens a menu or a dialog.
class ControlAccessible final : public QAccessibleWidget {
 public:
  ControlAccessible(QWidget* Widget, const TControl& Control)
      : QAccessibleWidget(Widget, RoleOf(Control.AccessibleRole())), FControl(Control) {}

  QString text(QAccessible::Text Kind) const override {
    switch (Kind) {
      case QAccessible::Name:
        // A text control is read out as it is shown; other roles give their accessible name.
        return QString::fromStdString(
            FControl.AccessibleRole() == arText ? FControl.ShownText() : FControl.AccessibleName());
      case QAccessible::Description:
        return QString::fromStdString(FControl.AccessibleDescription());
      default:
        return QAccessibleWidget::text(Kind);
    }
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (FControl.AccessibleRole() == arButton) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& Action) override {
    if (FControl.AccessibleRole() != arButton || Action != pressAction())
      return QAccessibleWidget::doAction(Action);
    // The widget may be destroyed before the event loop runs the click. As the timer's context it
    // cancels the call then, and the control is looked up anew rather than kept by pointer.
    QPointer<QWidget> widget = this->widget();
    QTimer::singleShot(0, widget, [widget] {
      if (TControl* control = TControl::OfWidget(widget)) control->Click();
    });
  }

 private:
  static QAccessible::Role RoleOf(TAccessibleRole Role) {
    switch (Role) {
      case arButton:
        return QAccessible::Button;
      case arText:
        return QAccessible::StaticText;
      case arDecoration:
        return QAccessible::Graphic;
      default:
        return QAccessible::Client;
    }
  }

  const TControl& FControl;
};

// A form's window: its children are its controls', less those that are part of another.
class FormAccessible final : public QAccessibleWidget {
 public:
  explicit FormAccessible(QWidget* Window) : QAccessibleWidget(Window, QAccessible::Window) {}

  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int Index) const override {
    const QList<QWidget*> children = Children();
    if (Index < 0 || Index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children[Index]);
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    if (!Child || !Child->object() || !Child->object()->isWidgetType()) return -1;
    return static_cast<int>(Children().indexOf(static_cast<QWidget*>(Child->object())));
  }

 private:
  // Indexes count only the widgets kept: with A, a hidden B and C, C is child 1. child, childCount
  // and indexOfChild must all use this list to agree. Windows parented to the form, such as
  // dialogs, are left out.
  QList<QWidget*> Children() const {
    QList<QWidget*> children;
    for (QObject* o : widget()->children())
      if (o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() && !Hidden(w)) children.push_back(w);
      }
    return children;
  }
};

QAccessibleInterface* Factory(const QString&, QObject* Object) {
  if (!Object || !Object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(Object);
  if (Forms().count(widget)) return new FormAccessible(widget);
  const TControl* control = TControl::OfWidget(widget);
  // Null lets Qt fall back to its own interface for the widget.
  if (!control || control->AccessibleRole() == arDefault) return nullptr;
  return new ControlAccessible(widget, *control);
}

}  // namespace

void InstallAccessibleControls() {
  // The static's initialiser runs on the first call only, so Factory is installed once.
  static const bool installed = (QAccessible::installFactory(Factory), true);
  (void)installed;
}

void RegisterAccessibleForm(const QWidget* Window) {
  InstallAccessibleControls();
  Forms().insert(Window);
}

void UnregisterAccessibleForm(const QWidget* Window) {
  Forms().erase(Window);
}

void HideFromAccessibility(const QWidget* Widget) {
  HiddenWidgets().insert(Widget);
  // The address serves only as a key here. It must go with the widget, or a later widget at the
  // same address would be hidden too.
  QObject::connect(Widget, &QObject::destroyed, [Widget] { HiddenWidgets().erase(Widget); });
}
