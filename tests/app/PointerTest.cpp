// The pointer on the window as the window system delivers it: presses, clicks and quick
// double-clicks on every kind of control, and moving the window by dragging it.
#include <vector>

#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include "tests/app/MainWindowFixture.h"

// Qt's own entry for synthetic pointer events (what QTest uses), with the timestamps ours.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace {

// A pointer on the screen. Its events go through Qt's detection of double-clicks, so two
// presses within the double-click time make the second a double-click, as a user's would.
class Pointer {
 public:
  explicit Pointer(QWindow* Window) : FWindow(Window) {}

  // Puts the pointer at a point of the window, without moving it there through any other.
  void Place(QPoint InWindow) { FAt = FWindow->position() + InWindow; }
  void Press(Qt::MouseButton Button) {
    FHeld |= Button;
    Send(Button, QEvent::MouseButtonPress);
  }
  void Release(Qt::MouseButton Button) {
    FHeld &= ~Button;
    Send(Button, QEvent::MouseButtonRelease);
  }
  // Moves by (Dx, Dy) on the screen in steps of a few pixels, as a hand does.
  void MoveBy(int Dx, int Dy) {
    const int steps = std::max(std::abs(Dx), std::abs(Dy)) / 3 + 1;
    const QPoint from = FAt;
    for (int i = 1; i <= steps; ++i) {
      FAt = from + QPoint(Dx * i / steps, Dy * i / steps);
      Send(Qt::NoButton, QEvent::MouseMove);
    }
  }
  // Lets the double-click time pass before the next event.
  void Wait() { Time += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1; }
  // The button goes up where the window does not see it.
  void LoseRelease(Qt::MouseButton Button) { FHeld &= ~Button; }

 private:
  void Send(Qt::MouseButton Button, QEvent::Type Type) {
    Time += 10;
    qt_handleMouseEvent(FWindow, FAt - FWindow->position(), FAt, FHeld, Button, Type,
                        Qt::NoModifier, Time);
    QCoreApplication::processEvents();
  }

  QWindow* FWindow;
  QPoint FAt;
  Qt::MouseButtons FHeld;
  // The events' clock, shared by every pointer, and far from any other test's timestamps.
  static inline int Time = 1 << 30;
};

class PointerTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Window->Show();
    Screen = Window->Widget()->windowHandle();
    ASSERT_NE(Screen, nullptr);
    // Every press on the background and the dial is counted on its way to its handler.
    for (TImage* image : {Window->Tlo, Window->ipng}) {
      auto handler = image->OnMouseDown;
      image->OnMouseDown.Fn = [this, handler](TObject* Sender, TMouseButton Button,
                                              TShiftState Shift, int X, int Y) {
        ++MovePresses;
        handler(Sender, Button, Shift, X, Y);
      };
    }
  }

  std::vector<std::string> Actions() const {
    std::vector<std::string> actions;
    for (const std::string& row : Rows()) actions.push_back(row.substr(row.rfind('|') + 1));
    return actions;
  }

  QPoint Position() const { return Window->Widget()->pos(); }

  QWindow* Screen = nullptr;
  int MovePresses = 0;
};

// Points of the window on each kind of control.
const QPoint Background(108, 60), ReadOut(108, 313), Dot(108, 275), StartStop(109, 147),
    NextButton(189, 183), List(330, 300), DeleteCaption(262, 361);

TEST_F(PointerTest, EveryPressIsAPressAndEveryClickAClick) {
  struct Case {
    const char* name;
    QPoint at;
    Qt::MouseButton button;
    int clicks;  // one, or two within the double-click time
    int movePresses;
    std::vector<std::string> actions;
  } cases[] = {
      {"a click on Next", NextButton, Qt::LeftButton, 1, 0, {"Next"}},
      {"a double-click on Next records two laps",
       NextButton,
       Qt::LeftButton,
       2,
       0,
       {"Next", "Next"}},
      {"a double-click on Start/Stop starts and stops", StartStop, Qt::LeftButton, 2, 0, {"Stop"}},
      {"the right button clicks nothing", NextButton, Qt::RightButton, 2, 0, {}},
      {"nor does the middle one", StartStop, Qt::MiddleButton, 1, 0, {}},
      {"both presses of a double-click on the background", Background, Qt::LeftButton, 2, 2, {}},
      {"a right press on the background", Background, Qt::RightButton, 1, 1, {}},
      {"a middle double-click on the read-out", ReadOut, Qt::MiddleButton, 2, 2, {}},
      {"the dot is no place to move the window from", Dot, Qt::LeftButton, 2, 0, {}},
      {"nor is a caption", DeleteCaption, Qt::LeftButton, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window->UsunWszystkieClick(Window);
    Window->work->SetEnabled(false);
    MovePresses = 0;
    Pointer pointer(Screen);
    pointer.Wait();
    pointer.Place(c.at);
    for (int i = 0; i < c.clicks; ++i) {
      pointer.Press(c.button);
      pointer.Release(c.button);
    }
    EXPECT_EQ(MovePresses, c.movePresses);
    EXPECT_EQ(Actions(), c.actions);
    EXPECT_FALSE(Window->work->Enabled());
  }
  EXPECT_TRUE(Shown.empty());
}

TEST_F(PointerTest, DraggingMovesTheWindowOnlyWhileTheButtonIsHeld) {
  const int far = QGuiApplication::styleHints()->startDragDistance() + 30;
  const int near = QGuiApplication::styleHints()->startDragDistance() / 3;
  struct Case {
    const char* name;
    QPoint at;
    Qt::MouseButton button;
    bool clickFirst;  // a click just before, so that the press comes as a double-click
    int dx, dy;       // the pointer's way with the button held
    QPoint moved;     // how far the window moves
  } cases[] = {
      {"a tap moves nothing", Background, Qt::LeftButton, false, 0, 0, {0, 0}},
      {"nor does a shaky click", Background, Qt::LeftButton, false, near, -near, {0, 0}},
      {"a left drag on the background", Background, Qt::LeftButton, false, far, 20, {far, 20}},
      {"a right drag on the read-out", ReadOut, Qt::RightButton, false, -far, -15, {-far, -15}},
      {"a middle drag", Background, Qt::MiddleButton, false, 12, far, {12, far}},
      {"a drag right after a click", Background, Qt::LeftButton, true, far, far, {far, far}},
      {"a right drag right after a right click", ReadOut, Qt::RightButton, true, far, 0, {far, 0}},
      {"not from a button", NextButton, Qt::LeftButton, false, far, far, {0, 0}},
      {"not from the list", List, Qt::RightButton, false, far, far, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pointer pointer(Screen);
    pointer.Wait();
    pointer.Place(c.at);
    if (c.clickFirst) {
      pointer.Press(c.button);
      pointer.Release(c.button);
    }
    const QPoint before = Position();
    pointer.Press(c.button);
    pointer.MoveBy(c.dx, c.dy);
    EXPECT_EQ(Position() - before, c.moved);
    pointer.Release(c.button);
    // Once the button is up, the window stays where it is, wherever the pointer goes.
    pointer.MoveBy(50, 40);
    pointer.MoveBy(-20, 10);
    EXPECT_EQ(Position() - before, c.moved);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  }
  EXPECT_TRUE(Window->czasy->Items().Count() == 0);
}

TEST_F(PointerTest, AMoveWhoseReleaseWasMissedEndsAtThePointersNextEvent) {
  Pointer pointer(Screen);
  pointer.Wait();
  pointer.Place(Background);
  const QPoint before = Position();
  pointer.Press(Qt::RightButton);
  pointer.MoveBy(40, 0);
  ASSERT_EQ(Position() - before, QPoint(40, 0));
  // The release went elsewhere (another window took the pointer meanwhile): the next event shows
  // the button up, and the window stops following.
  pointer.LoseRelease(Qt::RightButton);
  pointer.MoveBy(5, 0);
  const QPoint stopped = Position();
  pointer.MoveBy(30, 30);
  EXPECT_EQ(Position(), stopped);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

}  // namespace
