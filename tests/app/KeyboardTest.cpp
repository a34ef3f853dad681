// The window without a mouse: keys, the order of Tab, the focus mark, and what assistive
// technology sees and can press. Every key and every press action must do what the click does.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "tests/app/MainWindowFixture.h"

namespace {

// Runs each test on a shown, active window, because key events reach a widget only through the
// focus. Helpers send keys (Press, Repeat, Release, Type, Tab) and read back the effects (Focus,
// Running, Actions). The clock value Now, the window and its rows come from the base fixture.
class KeyboardTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Open();
  }

  void Open() {
    Window->Show();
    QWindow* handle = Window->Widget()->windowHandle();
    handle->requestActivate();
    // Without an active window there is no focus widget, and Focus() would give null. The
    // assertion returns from Open alone; when SetUp has recorded a fatal failure, gtest skips the
    // test's body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(handle));
  }
  // A fresh window, as at start-up.
  void Restart() {
    // The old window is taken down before the new one is made, so a TImage pointer or other part
    // read from Window before this call must not be used after it.
    TearDown();
    MainWindowTest::SetUp();
    Open();
  }

  // Keys go to the window as the window system delivers them: to the widget with the focus.
  void Press(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::KeyAction::Press, Window->Widget()->windowHandle(),
                        static_cast<Qt::Key>(Key), QString(), Modifiers, -1);
  }
  // A repeat of a key held down, as the keyboard sends it.
  void Repeat(int Key) {
    // The last argument marks the event as an auto-repeat, which Press has no way to say; that is
    // why this event is built by hand and sent straight to the focused widget.
    QKeyEvent repeat(QEvent::KeyPress, Key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(Focus(), &repeat);
  }
  void Release(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::KeyAction::Release, Window->Widget()->windowHandle(),
                        static_cast<Qt::Key>(Key), QString(), Modifiers, -1);
  }
  void Type(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // Both halves are needed: a button goes on looking pressed until its key is released.
    Press(Key, Modifiers);
    Release(Key, Modifiers);
  }
  void Tab(int Times) {
    for (int i = 0; i < Times; ++i) Type(Qt::Key_Tab);
  }

  QWidget* Focus() const { return QApplication::focusWidget(); }
  bool Running() const { return Window->work->Enabled(); }
  // The action words of the log's rows.
  std::vector<std::string> Actions() const {
    std::vector<std::string> actions;
    // The action is what follows the last bar of a row. In a row without a bar, rfind gives npos,
    // npos + 1 wraps to 0, and the whole row is returned.
    for (const std::string& row : Rows()) actions.push_back(row.substr(row.rfind('|') + 1));
    return actions;
  }
  // Three rows, the second selected, and timing running.
  void Prepare() {
    // StartStopClick toggles, so Prepare needs a window whose timing is stopped; on a running one
    // it would stop it. Starting adds no row, hence the log afterwards is exactly Next, Next,
    // Next.
    Window->StartStopClick(nullptr);
    for (int i = 0; i < 3; ++i) {
      // Now counts tenths of a millisecond, so each round adds 123.4 ms. The timer handler is
      // called by hand to take up the new time before the row is logged.
      Now += 1234;
      Window->workTimer(nullptr);
      Window->NextClick(nullptr);
    }
    Window->czasy->SetSelected(Window->czasy->Items().Item(1));
  }
  // The buttons in the order Tab takes them after the list.
  std::vector<TImage*> Buttons() const {
    // This order is an expectation as well as a helper: the Tab test checks it against the real
    // focus, and the press test counts its Tab presses from it. A button moved in the Tab order
    // must move here too.
    TZelmorOkno& w = *Window;
    return {w.StartStop,     w.Next,        w.Reset,       w.UsunZaznaczone,
            w.UsunWszystkie, w.Wyeksportuj, w.Minimalizuj, w.Zamknij};
  }
};

// What a press did: the log's rows, whether timing runs, whether the window shows, and
// whether the save menu opened.
struct Outcome {
  std::vector<std::string> Rows;
  bool Running;
  bool Visible;
  bool MenuOpen;
  // The memberwise comparison lets a whole outcome be checked against another at once; a field
  // added to the struct joins the comparison by itself.
  bool operator==(const Outcome&) const = default;
};

TEST_F(KeyboardTest, FocusStartsInTheListAndTabGoesThroughTheButtonsAndBack) {
  EXPECT_EQ(Focus(), Window->czasy->Widget());
  for (TImage* button : Buttons()) {
    Type(Qt::Key_Tab);
    EXPECT_EQ(Focus(), button->Widget());
  }
  Type(Qt::Key_Tab);
  EXPECT_EQ(Focus(), Window->czasy->Widget()) << "Tab from the last button goes back to the list";
  // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
  Type(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Focus(), Window->Zamknij->Widget());
  // Tab leaves the list whatever its rows: it does not walk from cell to cell.
  Prepare();
  // The focus is on the last button here, so this first Tab only returns to the list. The second
  // is the real check: with three rows and one selected, it must leave the list at once.
  Type(Qt::Key_Tab);
  EXPECT_EQ(Focus(), Window->czasy->Widget());
  Type(Qt::Key_Tab);
  EXPECT_EQ(Focus(), Window->StartStop->Widget());
}

// A fresh window with three logged rows is made for each case, the focus is moved by Tabs presses,
// and one key is typed. One Tab reaches Start/Stop, two Next, three Reset, four Delete and five
// Clear. The expected rows are the whole log, so an unwanted extra action shows up as well.
TEST_F(KeyboardTest, KeysPressTheButtons) {
  struct Case {
    const char* What;
    int Tabs;  // how many times Tab is pressed first: 0 leaves the focus in the list
    int Key;
    Qt::KeyboardModifiers Modifiers;
    std::vector<std::string> Rows;  // the actions in the log afterwards
    bool Running;
  };
  // This is the log as Prepare leaves it, for the case in which the key must change nothing.
  const std::vector<std::string> three{"Next", "Next", "Next"};
  const Case cases[] = {
      {"Space in the list stops",
       0,
       Qt::Key_Space,
       Qt::NoModifier,
       {"Next", "Next", "Next", "Stop"},
       false},
      {"Return in the list logs Next",
       0,
       Qt::Key_Return,
       Qt::NoModifier,
       {"Next", "Next", "Next", "Next"},
       true},
      {"keypad Enter logs Next",
       0,
       Qt::Key_Enter,
       Qt::KeypadModifier,
       {"Next", "Next", "Next", "Next"},
       true},
      {"Backspace resets",
       0,
       Qt::Key_Backspace,
       Qt::NoModifier,
       {"Next", "Next", "Next", "Reset"},
       true},
      {"Space on Start/Stop stops",
       1,
       Qt::Key_Space,
       Qt::NoModifier,
       {"Next", "Next", "Next", "Stop"},
       false},
      {"Return on Start/Stop stops, not Next",
       1,
       Qt::Key_Return,
       Qt::NoModifier,
       {"Next", "Next", "Next", "Stop"},
       false},
      {"Space on Next", 2, Qt::Key_Space, Qt::NoModifier, {"Next", "Next", "Next", "Next"}, true},
      {"Space on Reset", 3, Qt::Key_Space, Qt::NoModifier, {"Next", "Next", "Next", "Reset"}, true},
      {"Space on Delete deletes the selected row",
       4,
       Qt::Key_Space,
       Qt::NoModifier,
       {"Next", "Next"},
       true},
      {"Return on Clear", 5, Qt::Key_Return, Qt::NoModifier, {}, true},
      {"Backspace with a button focused still resets",
       4,
       Qt::Key_Backspace,
       Qt::NoModifier,
       {"Next", "Next", "Next", "Reset"},
       true},
      {"Space with Ctrl does nothing", 0, Qt::Key_Space, Qt::ControlModifier, three, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Restart();
    Prepare();
    // Tabs are counted from the list, where a fresh window has its focus, so the window must be
    // restarted before each case and not carry over the last one's focus.
    Tab(c.Tabs);
    Type(c.Key, c.Modifiers);
    EXPECT_EQ(Actions(), c.Rows);
    EXPECT_EQ(Running(), c.Running);
  }
}

// With the focus still in the list of a new window, Space alone must start the timing, and the
// start itself must leave the log empty.
TEST_F(KeyboardTest, SpaceStartsTimingFromTheFirstMoment) {
  Type(Qt::Key_Space);
  EXPECT_TRUE(Running());
  EXPECT_TRUE(Actions().empty());
}

TEST_F(KeyboardTest, AHeldKeyShowsThePressAndRepeatsNothing) {
  // The picture is kept from before the key goes down, so that the pressed look can be told from
  // it and the release can be shown to restore it.
  const QImage plain = Window->Next->Picture();
  // Timing is started first so that Return has something to log.
  Window->StartStopClick(nullptr);
  Press(Qt::Key_Return);
  EXPECT_EQ(Actions(), std::vector<std::string>{"Next"})
      << "the row is logged as the key goes down";
  EXPECT_NE(Window->Next->Picture(), plain) << "the button looks pressed while the key is down";
  // The key's repeats while it is held.
  for (int i = 0; i < 3; ++i) Repeat(Qt::Key_Return);
  EXPECT_EQ(Actions(), std::vector<std::string>{"Next"});
  Release(Qt::Key_Return);
  EXPECT_EQ(Window->Next->Picture(), plain);
  QTest::qWait(20);  // a hand presses again later than a repeat would
  Type(Qt::Key_Return);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"Next", "Next"}));
}

// None of these events carries the auto-repeat flag, so only the timestamps can tell a repeat from
// a new press. A release and a press with equal times belong to one held key; 50 ms between them,
// as from 2100 to 2150, make a second press.
TEST_F(KeyboardTest, RepeatsThatComeAsAReleaseAndAPressAtOnceAreRepeats) {
  // The X server may send a held key's repeats as a release and a press with one timestamp.
  auto send = [this](QEvent::Type Type, ulong At) {
    QKeyEvent e(Type, Qt::Key_Return, Qt::NoModifier);
    // An event built by hand has timestamp 0 unless it is set, and then every release and press
    // would seem to come at the same moment.
    e.setTimestamp(At);
    QApplication::sendEvent(Focus(), &e);
  };
  Window->StartStopClick(nullptr);
  send(QEvent::KeyPress, 1000);
  // The loop sends 13 pairs, at 1500, 1540 and so on up to 1980, and together with the first press
  // they must log a single row.
  for (ulong at = 1500; at < 2000; at += 40) {
    send(QEvent::KeyRelease, at);
    send(QEvent::KeyPress, at);
  }
  send(QEvent::KeyRelease, 2100);
  EXPECT_EQ(Actions(), std::vector<std::string>{"Next"});
  // A hand's quickest release and press again is a second press.
  send(QEvent::KeyPress, 2150);
  send(QEvent::KeyRelease, 2200);
  EXPECT_EQ(Actions(), (std::vector<std::string>{"Next", "Next"}));
}

TEST_F(KeyboardTest, TheFocusMarkNeverBecomesPartOfTheWindowsShape) {
  // The shape is taken while the focus is in the list, so no button bears the mark, and it serves
  // as the reference for each restarted window.
  const QRegion shape = Window->Shape();
  for (int tabs : {1, 2, 3}) {
    SCOPED_TRACE(tabs);
    Restart();
    Tab(tabs);
    // The press shows the button's lit picture, and the release its plain one: each time the
    // shape is worked out again while the mark is on the button.
    Press(Qt::Key_Space);
    // Pending events are handled after the press and again after the release, so that queued
    // updates have run before the shape is compared.
    QCoreApplication::processEvents();
    Release(Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->Shape(), shape);
  }
}

TEST_F(KeyboardTest, NoKeyRemovesOrEditsARow) {
  Prepare();
  Window->StartStopClick(nullptr);  // stopped: Backspace resets nothing
  // The rows are read after the stop, because stopping logs a row of its own. One row is still
  // selected from Prepare, so a key that deleted or edited the selection would have something to
  // change.
  const std::vector<std::string> before = Rows();
  for (int key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_F2, Qt::Key_X, Qt::Key_Up,
                  Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    Type(key);
    EXPECT_EQ(Rows(), before);
  }
}

TEST_F(KeyboardTest, TheListKeepsItsOwnNavigationKeys) {
  Prepare();
  // Prepare selected the row at index 1, so Up must lead to index 0, and Ctrl+End then to index 2,
  // the last of the three.
  Type(Qt::Key_Up);
  EXPECT_EQ(Window->czasy->Selected(), Window->czasy->Items().Item(0));
  Type(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Window->czasy->Selected(), Window->czasy->Items().Item(2));
}

TEST_F(KeyboardTest, CtrlSOpensTheSaveMenuBelowTheSaveButton) {
  Type(Qt::Key_S, Qt::ControlModifier);
  QMenu* menu = Window->ZapisPM->Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  // The button's position is relative to the window while a menu's is in screen coordinates, so
  // the button's bottom left corner is mapped before the two are compared.
  const QPoint below = Window->Widget()->mapToGlobal(QPoint(
      Window->Wyeksportuj->Left(), Window->Wyeksportuj->Top() + Window->Wyeksportuj->Height()));
  EXPECT_EQ(menu->pos(), below);
  // An open popup would go on taking the keyboard, so it is closed before the test ends.
  menu->close();
}

// Two pictures of the window, without and with the mark, must differ inside the button's
// rectangle. That rectangle is then painted over with 0 in both, and what remains must be equal
// pixel for pixel.
TEST_F(KeyboardTest, TheFocusMarkIsDrawnOverTheFocusedButtonAlone) {
  const QImage before = Window->Widget()->grab().toImage();
  Tab(1);
  const QImage focused = Window->Widget()->grab().toImage();
  const QRect button(Window->StartStop->Left(), Window->StartStop->Top(),
                     Window->StartStop->Width(), Window->StartStop->Height());
  EXPECT_NE(focused.copy(button), before.copy(button));
  QImage outside = focused;
  QImage outsideBefore = before;
  // QRect's bottom() and right() are the last row and column inside the rectangle, top + height -
  // 1 and left + width - 1, hence <= in the loops.
  for (QImage* image : {&outside, &outsideBefore})
    for (int y = button.top(); y <= button.bottom(); ++y)
      for (int x = button.left(); x <= button.right(); ++x) image->setPixel(x, y, 0);
  EXPECT_EQ(outside, outsideBefore) << "nothing else changes";
  // The cycle has nine stops, the list and eight buttons; one Tab was pressed above, so eight more
  // complete it.
  Tab(8);  // back in the list
  EXPECT_EQ(Window->Widget()->grab().toImage(), before);
}

// What assistive technology finds among the window's children, by role.
std::multimap<QAccessible::Role, std::pair<std::string, std::string>> Children(QWidget* Window) {
  // The result holds copies of each child's name and description, so it does not follow later
  // changes and has to be fetched again after them. Children of one role keep their order. On the
  // way, each child is checked to be linked both ways: the window finds it at its index, and its
  // parent is the window.
  std::multimap<QAccessible::Role, std::pair<std::string, std::string>> children;
  // Qt keeps and owns the interfaces it returns here, so they are not deleted.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Window);
  for (int i = 0; i < window->childCount(); ++i) {
    QAccessibleInterface* child = window->child(i);
    EXPECT_EQ(window->indexOfChild(child), i);
    EXPECT_EQ(child->parent(), window);
    children.emplace(child->role(), std::pair(child->text(QAccessible::Name).toStdString(),
                                              child->text(QAccessible::Description).toStdString()));
  }
  return children;
}

std::vector<std::string> Names(
    const std::multimap<QAccessible::Role, std::pair<std::string, std::string>>& Children,
    QAccessible::Role Role) {
  // A role that no child has gives an empty range and so an empty list.
  std::vector<std::string> names;
  auto [first, last] = Children.equal_range(Role);
  for (auto it = first; it != last; ++it) names.push_back(it->second.first);
  return names;
}

TEST_F(KeyboardTest, AssistiveTechnologySeesButtonsTheReadOutTheLogAndDecoration) {
  const auto children = Children(Window->Widget());
  std::vector<std::string> buttons = Names(children, QAccessible::Button);
  // Sorting makes the comparison independent of the order in which the window lists its children.
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, (std::vector<std::string>{"Clear", "Close", "Delete", "Minimise", "Next",
                                               "Reset", "Save", "Start/Stop"}));
  for (const auto& [role, text] : children) {
    if (role != QAccessible::Button) continue;
    EXPECT_FALSE(text.second.empty()) << text.first;
  }
  // The captions beside Delete, Clear and Save are part of their buttons, not objects of their
  // own; the read-out is the only text, named by what it shows.
  auto texts = children.equal_range(QAccessible::StaticText);
  // The range is dereferenced below, so the test must stop here when there is no text.
  ASSERT_EQ(std::distance(texts.first, texts.second), 1);
  using Text = std::pair<std::string, std::string>;
  EXPECT_EQ(texts.first->second, Text("00:00:00.000", "Elapsed time"));
  Window->StartStopClick(nullptr);
  // 12345 tenths of a millisecond are 1.2345 s, and the read-out cuts the last digit off rather
  // than rounding: 00:00:01.234.
  Now += 12345;
  Window->workTimer(nullptr);
  EXPECT_EQ(Names(Children(Window->Widget()), QAccessible::StaticText),
            std::vector<std::string>{"00:00:01.234"});
  auto pictures = children.equal_range(QAccessible::Graphic);
  EXPECT_EQ(std::distance(pictures.first, pictures.second), 3);
  for (auto it = pictures.first; it != pictures.second; ++it)
    EXPECT_EQ(it->second.second, "Decoration") << it->second.first;
  EXPECT_EQ(children.count(QAccessible::Table), 1u) << "the log, as Qt shows a table";
  // The total of 13 catches a child of some role not looked at above.
  EXPECT_EQ(children.size(), 8u + 1u + 3u + 1u) << "nothing else";
}

// The click is the reference: for each button, with and without a selected row, the press action,
// Space and Return must each end in the same Outcome. Each of the four is tried on a window of its
// own, so none sees what another changed.
TEST_F(KeyboardTest, EveryPressActionAndEveryKeyDoesWhatTheClickDoes) {
  struct Case {
    // A pointer to member names the button without tying the case to one window; it is resolved
    // against Window after each restart.
    TImage* TZelmorOkno::*Button;
    const char* Name;
    const char* Tooltip;
  };
  const Case cases[] = {
      {&TZelmorOkno::StartStop, "Start/Stop", "Start/Stop (Space)"},
      {&TZelmorOkno::Next, "Next", "Next (Enter)"},
      {&TZelmorOkno::Reset, "Reset", "Reset (Backspace)"},
      {&TZelmorOkno::UsunZaznaczone, "Delete", "Delete"},
      {&TZelmorOkno::UsunWszystkie, "Clear", "Clear"},
      {&TZelmorOkno::Wyeksportuj, "Save", "Save (Ctrl+S)"},
      {&TZelmorOkno::Minimalizuj, "Minimise", "Minimise"},
      {&TZelmorOkno::Zamknij, "Close", "Close"},
  };
  for (bool selected : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (selected ? ", a row selected" : ", none selected"));
      auto outcome = [&](const std::function<void(TImage&)>& Press) {
        Restart();
        Prepare();
        if (!selected) Window->czasy->SetSelected(nullptr);
        Press(*(Window->*c.Button));
        QCoreApplication::processEvents();
        // The outcome is recorded before the menu is closed. A minimised widget still counts as
        // visible in Qt, so isMinimized is asked too; otherwise Minimise would seem to have done
        // nothing.
        Outcome o{Rows(), Running(),
                  Window->Widget()->isVisible() && !Window->Widget()->isMinimized(),
                  Window->ZapisPM->Menu() && Window->ZapisPM->Menu()->isVisible()};
        if (o.MenuOpen) Window->ZapisPM->Menu()->close();
        return o;
      };
      const Outcome clicked = outcome([](TImage& b) { b.Click(); });
      const Outcome pressed = outcome([](TImage& b) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(b.Widget());
        QAccessibleActionInterface* actions = button->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
      });
      EXPECT_EQ(pressed, clicked) << "press action";
      // The count starts at 1 because the first Tab goes from the list to Start/Stop; Save, the
      // sixth button, takes 6.
      int tabs = 1;
      for (TImage* b : Buttons()) {
        if (b == Window->*c.Button) break;
        ++tabs;
      }
      // Return is tried on each button because in the list it logs Next, and on a focused button
      // it must press that button instead.
      for (int key : {Qt::Key_Space, Qt::Key_Return}) {
        const Outcome typed = outcome([&](TImage&) {
          Tab(tabs);
          Type(key);
        });
        EXPECT_EQ(typed, clicked) << "key " << key << " on the focused button";
      }
      EXPECT_EQ((Window->*c.Button)->Widget()->toolTip().toStdString(), c.Tooltip);
    }
}

}  // namespace
