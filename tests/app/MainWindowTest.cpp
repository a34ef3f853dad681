// The main window as its form description builds it: places, sizes, stacking, fonts, settings.
#include <QFontInfo>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>

#include "platform/Exceptions.h"
#include "tests/app/MainWindowFixture.h"

namespace {

// Checks the form as built, against a fresh window that the fixture creates before each test and
// deletes after it, so a replaced handler or a started timer in one test does not reach the next.
// Apart from the centring test, which shows the window, and the last one, which clicks, the tests
// only read state. Many compare both the control's own properties and the Qt widget underneath, so
// a value that is kept but not passed on to Qt is noticed. Placement is one row of the table that
// the first test walks, in pixels from the window's top left corner.
struct Placement {
  const char* Name;
  int Left, Top, Width, Height;
  TCursor Cursor;
};

TEST_F(MainWindowTest, EveryControlSitsWhereTheLayoutPutsIt) {
  const Placement table[] = {
      {"Tlo", 0, 0, 444, 383, crDefault},
      {"czas", 72, 306, 74, 15, crDefault},
      {"ipng", 8, 175, 200, 200, crDefault},
      {"StartStop", 95, 125, 29, 44, crHandPoint},
      {"Reset", 12, 162, 32, 35, crHandPoint},
      {"UsunZaznaczone", 229, 349, 66, 24, crHandPoint},
      {"UsunWszystkie", 300, 349, 66, 24, crHandPoint},
      {"Wyeksportuj", 370, 349, 66, 24, crHandPoint},
      {"Minimalizuj", 367, 160, 33, 25, crHandPoint},
      {"Zamknij", 400, 160, 34, 25, crHandPoint},
      {"punkt", 102, 269, 12, 12, crDefault},
      {"Label1", 232, 349, 62, 26, crHandPoint},
      {"Label2", 302, 349, 64, 26, crHandPoint},
      {"Label3", 372, 349, 64, 26, crHandPoint},
      {"Next", 173, 165, 32, 36, crHandPoint},
      {"czasy", 232, 198, 200, 145, crDefault},
  };
  // Controls are found by their form names, not through the window's fields. A name that is absent
  // or belongs to something other than a control gives null, and the ASSERT then ends the whole
  // test before the pointer is used.
  for (const Placement& p : table) {
    SCOPED_TRACE(p.Name);
    auto* control = dynamic_cast<TControl*>(Window->FindComponent(p.Name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Widget()->geometry(), QRect(p.Left, p.Top, p.Width, p.Height));
    EXPECT_EQ(control->Cursor(), p.Cursor);
    // geometry() is relative to the parent widget, so the numbers above are window coordinates
    // only while the window itself is the parent.
    EXPECT_EQ(control->Widget()->parentWidget(), Window->Widget());
  }
  EXPECT_EQ(Window->Widget()->size(), QSize(444, 383));
  EXPECT_TRUE(Window->Widget()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(Window->TransparentColor);
  // This is the same value the form has as its Color, so the plain background is what becomes
  // transparent.
  EXPECT_EQ(Window->TransparentColorValue, 8794333);
}

TEST_F(MainWindowTest, TheWindowOpensCentredOnItsScreen) {
  Window->Show();
  // The full screen geometry counts here, with its own origin, as a second screen need not start
  // at 0, 0. On a 1920 by 1080 screen the offset is 738, 348: the 697 rows left over halve to 348,
  // and the odd row goes below.
  const QRect screen = Window->Widget()->screen()->geometry();
  // Integer halves of what is left around the window: not the centre pixel of the screen, which
  // lies half a pixel left of and above the true centre.
  EXPECT_EQ(Window->Widget()->pos(),
            screen.topLeft() + QPoint((screen.width() - 444) / 2, (screen.height() - 383) / 2));
}

TEST_F(MainWindowTest, LaterControlsLieAboveEarlierOnesAndTheListAboveAll) {
  // Qt keeps child widgets in stacking order, so a higher index lies further up. The indexes
  // compare only for direct children of the window, which the geometry test checks.
  const QObjectList stack = Window->Widget()->children();  // bottom first
  auto level = [&](QWidget* w) { return stack.indexOf(w); };
  EXPECT_LT(level(Window->Tlo->Widget()), level(Window->czas->Widget()));
  EXPECT_LT(level(Window->czas->Widget()),
            level(Window->ipng->Widget()));  // the hand over the read-out
  for (TControl* above :
       {static_cast<TControl*>(Window->Reset), static_cast<TControl*>(Window->Next),
        static_cast<TControl*>(Window->punkt)})
    EXPECT_LT(level(Window->ipng->Widget()), level(above->Widget()));
  EXPECT_LT(level(Window->UsunZaznaczone->Widget()), level(Window->Label1->Widget()));
  // The children may include objects that are not widgets, so the type is tested before the cast.
  // The list is left out because it cannot lie below itself.
  for (QObject* child : stack) {
    if (child != Window->czasy->Widget() && child->isWidgetType()) {
      EXPECT_LT(level(static_cast<QWidget*>(child)), level(Window->czasy->Widget()));
    }
  }
}

TEST_F(MainWindowTest, TheReadOutAndCaptionsHaveTheirFontsAndColours) {
  const TFont& readout = *Window->czas->Font();
  EXPECT_EQ(Window->czas->Caption(), "00:00:00.000");
  EXPECT_EQ(readout.Name, "Tahoma");
  EXPECT_EQ(readout.Height, -11);
  // Style is a set of bits, and comparing for equality also rules out italic or underline beside
  // the bold.
  EXPECT_EQ(readout.Style, 1u << fsBold);
  EXPECT_EQ(readout.Color, clWhite);
  EXPECT_EQ(Window->czas->Color(), 33023);
  EXPECT_FALSE(Window->czas->Transparent());
  EXPECT_EQ(Window->czas->Alignment(), taCenter);
  EXPECT_EQ(Window->czas->Layout(), tlCenter);
  // Twelve characters of bold Tahoma fit the read-out's 74 pixels.
  EXPECT_LE(QFontMetrics(readout.ToQFont()).horizontalAdvance("00:00:00.000"), 74);

  const std::pair<TLabel*, std::pair<const char*, TColor>> captions[] = {
      {Window->Label1, {"Delete", clSilver}},
      {Window->Label2, {"Clear", clWhite}},
      {Window->Label3, {"Save", clWhite}}};
  for (const auto& [label, expected] : captions) {
    SCOPED_TRACE(expected.first);
    EXPECT_EQ(label->Caption(), expected.first);
    EXPECT_EQ(label->Font()->Color, expected.second);
    EXPECT_EQ(label->Font()->Style, 1u << fsBold);
    // The captions lie over the button pictures, which an opaque label would cover.
    EXPECT_TRUE(label->Transparent());
  }
}

TEST_F(MainWindowTest, TheLogIsAReadOnlySingleRowReportWithThreeColumns) {
  TListView& log = *Window->czasy;
  // The loop below reads three columns by index, so a different count has to end the test here.
  ASSERT_EQ(log.Columns()->Count(), 3);
  const std::pair<const char*, int> columns[] = {{"#", 22}, {"Time", 80}, {"Action", 70}};
  auto* view = static_cast<QTableView*>(log.Widget());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(log.Columns()->Items(i)->Caption(), columns[i].first);
    // The widths add up to 172 of the list's 200 pixels.
    EXPECT_EQ(view->horizontalHeader()->sectionSize(i), columns[i].second);
  }
  EXPECT_EQ(log.ViewStyle, vsReport);
  EXPECT_TRUE(view->showGrid());
  EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(view->isSortingEnabled());
  EXPECT_FALSE(view->horizontalHeader()->sectionsClickable());
  EXPECT_EQ(view->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(log.Items().Count(), 0);
}

// Only the animation timer runs from the start. The work timer stays off until Start/Stop is
// clicked, as the next test shows.
TEST_F(MainWindowTest, TimersStartAsTheLayoutSays) {
  EXPECT_EQ(Window->work->Interval(), 10);
  EXPECT_FALSE(Window->work->Enabled());
  EXPECT_EQ(Window->anim->Interval(), 100);
  EXPECT_TRUE(Window->anim->Enabled());
}

TEST_F(MainWindowTest, AnExceptionInAHandlerReachesTheErrorDisplayAndTheWindowGoesOn) {
  // This replaces the form's own handler. Click() calls it directly, so the exception has to be
  // caught inside the call for the test to reach its next line.
  Window->Next->OnClick.Fn = [](TObject*) { throw EWriteError("Stream write error"); };
  Window->Next->Click();
  EXPECT_EQ(Shown, std::vector<std::string>{"Stream write error"});
  Window->StartStop->Click();  // the window still answers
  EXPECT_TRUE(Window->work->Enabled());
}

}  // namespace
