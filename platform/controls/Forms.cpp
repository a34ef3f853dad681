#include "platform/controls/Forms.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/Exceptions.h"
#include "platform/Prefault.h"
#include "platform/controls/Accessible.h"
#include "platform/controls/Application.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ResourceIcon.h"
#include "platform/controls/WindowSystem.h"

// The form's top-level window: fills itself with the form's colour, and carries out the moves
// that StartSystemMove asks for.
//
// A move is armed by a press and holds the mouse until the pressed button is released. Once
// the pointer has gone the drag distance from the press, a left-button move is handed to the
// window manager; otherwise, and where the window manager takes none, the window follows the
// pointer, keeping the point that was pressed under it. A release of the button, or a pointer
// event that shows the button no longer held, ends the move: the window never stays stuck to
// the pointer. (On X11 a window manager's move started for another button, or after the button
// went up, lasts until the next left click.) On Wayland, where a program cannot place its
// window, the compositor moves it for every button.
class TForm::Window final : public QWidget {
 public:
  explicit Window(TForm& Form) : FForm(Form) { setAttribute(Qt::WA_OpaquePaintEvent); }

  void ArmMove(Qt::MouseButton Button, QPoint PressedAt) {
    FMove = Move::Armed;
    FButton = Button;
    FPressedAt = PressedAt;
    FGrabOffset = PressedAt - pos();
    HoldPointer();
  }

 protected:
  void paintEvent(QPaintEvent* Event) override {
    // A translucent window starts each paint cleared to see-through; there the form's colour,
    // which is its colour key, is not drawn at all.
    if (testAttribute(Qt::WA_TranslucentBackground)) return;
    QPainter painter(this);
    painter.fillRect(Event->rect(), ColorToQColor(FForm.Color()));
  }
  void mouseMoveEvent(QMouseEvent* Event) override {
    if (FMove == Move::None) return QWidget::mouseMoveEvent(Event);
    if (!(Event->buttons() & FButton)) return EndMove();
    const QPoint at = Event->globalPosition().toPoint();
    if (FMove == Move::Armed) {
      if ((at - FPressedAt).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
      // Where programs may not place windows (Wayland), every move is the compositor's.
      if (FButton == Qt::LeftButton || !ProgramsPlaceWindows()) {
        // The window manager's move takes the pointer from where it is now until the button
        // goes up: one started after that would hold it until the next click.
        EndMove();
        QWindow* handle = windowHandle();
        if (!handle || !PointerButtonHeld(*handle, FButton)) return;
        if (handle->startSystemMove()) return;
        HoldPointer();
      }
      FMove = Move::Following;
    }
    move(at - FGrabOffset);
  }
  void mouseReleaseEvent(QMouseEvent* Event) override {
    if (FMove == Move::None) return QWidget::mouseReleaseEvent(Event);
    if (!(Event->buttons() & FButton)) EndMove();
  }
  // Where the compositor paces frames, the window paints at most once per frame: a paint asked
  // for while a frame is on its way waits for the compositor's call for the next one. Each
  // frame costs the program a round of messages with the compositor, and a read-out ticking
  // faster than the screen shows frames would pay for frames nobody sees.
  bool event(QEvent* Event) override {
    if (Event->type() != QEvent::UpdateRequest || !FPaced || !windowHandle())
      return QWidget::event(Event);
    if (FFramePending) {
      FPaintWanted = true;
      return true;
    }
    const bool handled = QWidget::event(Event);
    FFramePending = true;
    windowHandle()->installEventFilter(this);
    windowHandle()->requestUpdate();
    return handled;
  }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == windowHandle() && Event->type() == QEvent::Expose) {
      FForm.ExposureChanged();
      return false;
    }
    // The window's own update request means the next frame may be drawn. It is taken here:
    // passed on, it would repaint the whole window.
    if (Watched != windowHandle() || Event->type() != QEvent::UpdateRequest || !FFramePending)
      return false;
    FFramePending = false;
    if (FPaintWanted) {
      FPaintWanted = false;
      QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
    return true;
  }
  void changeEvent(QEvent* Event) override {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::LocaleChange) FForm.LocaleChanged();
  }

 private:
  enum class Move { None, Armed, Following };

  void HoldPointer() {
    // Pointer events without a button held come too, so a release that went elsewhere is seen.
    setMouseTracking(true);
    grabMouse();
  }
  void EndMove() {
    FMove = Move::None;
    setMouseTracking(false);
    releaseMouse();
  }

  TForm& FForm;
  const bool FPaced = CompositorPacesFrames();
  bool FFramePending = false;
  bool FPaintWanted = false;
  Move FMove = Move::None;
  Qt::MouseButton FButton = Qt::NoButton;
  QPoint FPressedAt;
  QPoint FGrabOffset;
};

// Presses controls by keys (see AddKey), watching every key event of the application: a key
// goes to whichever widget of the window has the focus, and a key held while a menu or dialog
// opened by its press comes up in that menu or dialog.
class TForm::KeyWatcher final : public QObject {
 public:
  explicit KeyWatcher(TForm& Form) : FForm(Form) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  void Add(QKeyCombination Key, TControl& Control) { FKeys.emplace_back(Key, &Control); }
  void Forget(const TControl& Control) {
    std::erase_if(FKeys, [&](const auto& k) { return k.second == &Control; });
    if (FHeld == &Control) FHeld = nullptr;
    if (FReleased.Control == &Control) FReleased = {};
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyRelease) {
      auto* e = static_cast<QKeyEvent*>(Event);
      if (FHeld && e->key() == FHeldKey && !e->isAutoRepeat()) {
        FReleased = {FHeld, FHeldKey, e->timestamp()};
        Release();
      }
      return false;
    }
    if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType() ||
        static_cast<QWidget*>(Watched)->window() != FForm.FWindow.get())
      return false;
    auto* e = static_cast<QKeyEvent*>(Event);
    TControl* target = Target(*e);
    if (!target) return false;
    if (e->isAutoRepeat() || FHeld) return true;
    // A key held down repeats. The X server may send each repeat as a release and a press at
    // the same moment, which Qt does not always mark as a repeat: no hand lets a key go and
    // presses it again within a few milliseconds.
    const bool repeat = FReleased.Control == target && FReleased.Key == e->key() &&
                        e->timestamp() - FReleased.At < kRepeatGap;
    FHeld = target;
    FHeldKey = e->key();
    target->MouseEnter();
    if (!repeat) target->Click();
    return true;
  }

 private:
  TControl* Target(const QKeyEvent& Event) const {
    const Qt::KeyboardModifiers modifiers = Event.modifiers() & ~Qt::KeypadModifier;
    const int key = Event.key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !modifiers)
      if (TControl* focused = TControl::OfWidget(QApplication::focusWidget()))
        if (focused->TabStop()) return focused;
    const QKeyCombination pressed(modifiers, static_cast<Qt::Key>(key));
    for (const auto& [combination, control] : FKeys)
      if (combination == pressed) return control;
    return nullptr;
  }
  void Release() {
    TControl* control = FHeld;
    FHeld = nullptr;
    if (!control->Widget() || !control->Widget()->underMouse()) control->MouseLeave();
  }

  TForm& FForm;
  std::vector<std::pair<QKeyCombination, TControl*>> FKeys;
  static constexpr quint64 kRepeatGap = 10;  // milliseconds

  TControl* FHeld = nullptr;  // pressed by the key FHeldKey, which is still down
  int FHeldKey = 0;
  struct {
    TControl* Control = nullptr;
    int Key = 0;
    quint64 At = 0;
  } FReleased;  // the last key that came up after pressing a control, and when
};

// The mark on the control that has the keyboard focus: a dotted line, black on white, along
// the control's edge, drawn over whatever the control shows.
class TForm::FocusMark final : public QWidget {
 public:
  explicit FocusMark(QWidget* Parent) : QWidget(Parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    HideFromAccessibility(this);
    hide();
  }

  // While the window's shape is computed the mark draws nothing: the shape is the pictures',
  // and a mark that went into it would leave its pixels there once it moves on.
  bool Hidden = false;

  void Mark(const QWidget* Target) {
    if (!Target) return hide();
    setGeometry(QRect(Target->mapTo(parentWidget(), QPoint(0, 0)), Target->size()));
    raise();
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (Hidden) return;
    QPainter painter(this);
    const QRect edge = rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(edge);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(edge);
  }
};

TForm::TForm(TComponent* AOwner) : TComponent(AOwner), FWindow(std::make_unique<Window>(*this)) {
  // Controls made while the form is read measure their text in the form's font from the start,
  // rather than loading the toolkit's own font for it only to drop it at Loaded.
  FWindow->setFont(FFont.ToQFont());
  RegisterAccessibleForm(FWindow.get());
}

TForm::~TForm() {
  // The components go first: their widgets live inside the window.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  FKeys.reset();
  UnregisterAccessibleForm(FWindow.get());
  Application().FormDestroyed(this);
}

void TForm::AddKey(const std::string& Key, TControl& Control) {
  const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(Key));
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
    throw EConvertError(Format("Not a key: \"%s\"", Key.c_str()));
  if (!FKeys) FKeys = std::make_unique<KeyWatcher>(*this);
  FKeys->Add(sequence[0], Control);
}

void TForm::SetTabOrder(const std::vector<TControl*>& Controls) {
  for (size_t i = 1; i < Controls.size(); ++i)
    QWidget::setTabOrder(Controls[i - 1]->Widget(), Controls[i]->Widget());
}

void TForm::FocusMoved(TControl* Control) {
  if (!FFocusMark) {
    if (!Control) return;
    FFocusMark = new FocusMark(FWindow.get());
  }
  FFocusMark->Mark(Control ? Control->Widget() : nullptr);
}

void TForm::ControlGone(TControl& Control) {
  if (FKeys) FKeys->Forget(Control);
  if (FFocusMark && Control.Widget() && Control.Widget()->hasFocus()) FFocusMark->Mark(nullptr);
}

QWidget* TForm::Widget() const {
  return FWindow.get();
}

TPoint TForm::ClientToScreen(const TPoint& Point) const {
  const QPoint global = FWindow->mapToGlobal(QPoint(Point.X, Point.Y));
  return {global.x(), global.y()};
}

int32_t TForm::ClientWidth() const {
  return FWindow->width();
}
void TForm::SetClientWidth(int32_t Value) {
  FWindow->setFixedWidth(Value);
}
int32_t TForm::ClientHeight() const {
  return FWindow->height();
}
void TForm::SetClientHeight(int32_t Value) {
  FWindow->setFixedHeight(Value);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  FBorderStyle = Value;
  FWindow->setWindowFlag(Qt::FramelessWindowHint, Value == bsNone);
}

void TForm::SetCaption(const std::string& Value) {
  FCaption = Value;
  UpdateTitle();
}

void TForm::UpdateTitle() {
  // A window without a caption is named on the taskbar by the application's title.
  FWindow->setWindowTitle(FCaption.empty() ? QGuiApplication::applicationDisplayName()
                                           : QString::fromStdString(FCaption));
}

void TForm::SetColor(TColor Value) {
  FColor = Value;
  FWindow->update();
}

void TForm::SetDoubleBuffered(bool Value) {
  // Qt paints every widget through a back buffer already; the flag only records the request.
  FDoubleBuffered = Value;
}

void TForm::Loaded() {
  TComponent::Loaded();
  // A window sent ahead took its font and place then (and was centred, where its position says
  // so).
  if (!FShownAhead) TakeFontAndPlace();
}

void TForm::TakeFontAndPlace() {
  FWindow->setFont(FFont.ToQFont());
  FWindow->move(Left, Top);
}

namespace {

void PrefaultBackBuffer(QWidget& Window) {
  // Qt's X11 back buffer is an image in the program's memory; elsewhere it may not exist
  // before the first frame (Wayland's buffers come with it).
  QBackingStore* store = OnX11() ? Window.backingStore() : nullptr;
  if (!store) return;
  // Sized as Qt sizes it for the first frame, which then finds it so.
  if (store->size() != Window.size()) store->resize(Window.size());
  if (auto* image = dynamic_cast<QImage*>(store->paintDevice()))
    PrefaultForWriting(const_cast<uchar*>(image->constBits()),
                       static_cast<size_t>(image->sizeInBytes()));
}

}  // namespace

void TForm::OwnPropertiesRead() {
  // The window manager takes some milliseconds to frame and map a new window: while it does,
  // the controls are built and OnCreate runs, rather than before it starts. The size, the
  // place and the colour key are known now; the one-pixel shape that nothing is drawn in (see
  // Show) hides the window until Run shows it, and on Wayland nothing shows before a frame.
  if (!Application().ShowMainFormWhileBuilt || Application().MainForm() != this ||
      !TransparentColor || FShown)
    return;
  TakeFontAndPlace();
  SendToWindowSystem();
  FShownAhead = true;
}

void TForm::BuildFailed() {
  if (!FShownAhead) return;
  FShownAhead = false;
  FShowLater.clear();
  FWindow->hide();
}

bool TForm::SendToWindowSystem() {
  if (!FShown && (Position == poScreenCenter || Position == poDesktopCenter)) {
    QScreen* screen = FWindow->screen() ? FWindow->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->geometry();
      FWindow->move(area.x() + (area.width() - FWindow->width()) / 2,
                    area.y() + (area.height() - FWindow->height()) / 2);
    }
  }
  // With a colour key, a desktop that composes windows gets real see-through pixels; the shape
  // of UpdateShape still decides where the window takes the pointer (and, on X11 without a
  // compositor, what is drawn). Qt takes this before the window is first shown.
  if (!FShown && TransparentColor && WindowsComposited())
    FWindow->setAttribute(Qt::WA_TranslucentBackground);
  FShown = true;
  UpdateTitle();
  // The window goes to the window system before its shape is worked out (the whole window
  // drawn once), so that the window manager frames and maps it meanwhile, on the other core:
  // a window first shown gets a shape of one pixel, which nothing is drawn in, until then.
  // Its first frame is drawn only once the event loop runs again, within the shape.
  const bool wasVisible = FWindow->isVisible();
  if (TransparentColor && !wasVisible) FWindow->setMask(QRegion(0, 0, 1, 1));
  FWindow->showNormal();
  // The window's exposure tells when it is hidden (see Hidden).
  if (QWindow* handle = FWindow->windowHandle()) handle->installEventFilter(FWindow.get());
  FWindow->raise();
  FWindow->activateWindow();
  return wasVisible;
}

void TForm::Show() {
  // A window sent ahead (OwnPropertiesRead) is on its way already, with nothing drawn yet.
  const bool ahead = FShownAhead;
  FShownAhead = false;
  if (ahead) {
    // The controls show now, described by OnCreate for assistive technology; one given the
    // focus while hidden (the log, first in the tab order) takes it: Qt keeps such a wish in
    // the hidden widget alone.
    QWidget* focus = nullptr;
    for (QWidget* widget : FShowLater) {
      if (QWidget* wanted = widget->focusWidget()) focus = wanted;
      widget->show();
    }
    FShowLater.clear();
    if (focus) focus->setFocus();
  }
  const bool wasVisible = ahead ? false : SendToWindowSystem();
  UpdateShape();
  // The first frame writes the whole back buffer: its memory is asked for in one go while the
  // window manager maps the window, rather than a page at a time as the first frame is drawn.
  if (!wasVisible) PrefaultBackBuffer(*FWindow);
}

void TForm::ExposureChanged() {
  const QWindow* handle = FWindow->windowHandle();
  const bool hidden = FShown && !(handle && handle->isExposed());
  // The window's icon follows its first frame, which Qt draws and sends as this exposure is
  // handled: the desktop needs the icon no sooner, and the frame should not wait for it.
  if (FShown && !hidden && !FIconGiven) {
    FIconGiven = true;
    GiveApplicationIconOnceShown(*FWindow);
  }
  if (hidden == FHidden) return;
  FHidden = hidden;
  if (OnHiddenChange) Application().Dispatch([this] { OnHiddenChange(this); });
}

void TForm::Close() {
  FWindow->close();
}

void TForm::StartSystemMove() {
  if (!FPress) return;
  // The press belongs to a control, which holds the mouse: the window takes it over.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  FWindow->ArmMove(FPress->first, FPress->second);
}

void TForm::PressBegins(Qt::MouseButton Button, QPoint Global) {
  FPress.emplace(Button, Global);
}

void TForm::PressHandled() {
  FPress.reset();
}

void TForm::PictureChanged(const QRect& Area) {
  if (!TransparentColor || FShapePending || Area.isEmpty()) return;
  if (!FShape.isEmpty() && FShape.intersected(Area) == QRegion(Area)) return;
  // Coalesce: several pictures set in one handler give one recomputation, after it.
  FShapePending = true;
  // Show may have done the recomputation in the meantime.
  QTimer::singleShot(0, FWindow.get(), [this] {
    if (FShapePending) UpdateShape();
  });
}

void TForm::UpdateShape() {
  FShapePending = false;
  if (!TransparentColor) {
    FShape = QRegion();
    FWindow->clearMask();
    return;
  }
  // The window as it is composed on the screen, and every pixel of it not of the key colour.
  // It is composed a band of rows at a time: an image of the whole window would, for a moment,
  // take as much memory again as the window's own back buffer. Each band is rendered as
  // grab() renders, but ignoring the current mask (a picture may have changed outside it),
  // into an image first filled with the key colour, so that a pixel nothing paints is
  // see-through rather than whatever the memory held.
  const QRgb key = ColorToQColor(TransparentColorValue).rgb() & 0xFFFFFF;
  const int width = FWindow->width();
  const int height = FWindow->height();
  constexpr int kBand = 32;
  QImage band(width, kBand, QImage::Format_RGB32);
  // The shape as QRegion::setRects wants it: bands of rows sorted top-down, each band's
  // rectangles of one height, sorted left to right, never touching; a row whose runs are
  // those of the row above joins that row's band.
  std::vector<QRect> rects;
  std::vector<std::pair<int, int>> runs, above;  // [first, end) of each run of shown pixels
  size_t aboveFirst = 0;                         // where the rectangles of the band above start
  if (FFocusMark) FFocusMark->Hidden = true;
  for (int top = 0; top < height; top += kBand) {
    const int rows = std::min(kBand, height - top);
    band.fill(key | 0xFF000000);
    FWindow->render(&band, QPoint(0, 0), QRegion(0, top, width, rows),
                    QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    for (int row = 0; row < rows; ++row) {
      const auto* line = reinterpret_cast<const QRgb*>(band.constScanLine(row));
      runs.clear();
      for (int x = 0; x < width;) {
        if ((line[x] & 0xFFFFFF) == key) {
          ++x;
          continue;
        }
        const int first = x;
        while (x < width && (line[x] & 0xFFFFFF) != key) ++x;
        runs.emplace_back(first, x);
      }
      if (!runs.empty() && runs == above) {
        for (size_t i = aboveFirst; i < rects.size(); ++i) rects[i].setBottom(top + row);
      } else {
        aboveFirst = rects.size();
        for (const auto& [first, end] : runs) rects.emplace_back(first, top + row, end - first, 1);
      }
      above.swap(runs);
    }
  }
  if (FFocusMark) FFocusMark->Hidden = false;
  QRegion shape;
  shape.setRects(rects.data(), static_cast<int>(rects.size()));
  FShape = shape;
  // An empty mask would show the whole window; a window with nothing to show shows nothing.
  if (shape.isEmpty()) shape = QRegion(0, 0, 1, 1);
  FWindow->setMask(shape);
}

void TForm::LocaleChanged() {
  Application().LocaleChanged();
}

void TForm::Minimize() {
  FWindow->showMinimized();
}
