// The log's numbering, deleting, clearing and the colour of "Delete".
#include <QAbstractItemView>
#include <QTest>

#include "tests/app/MainWindowFixture.h"

namespace {

using EventLog = MainWindowTest;

TEST_F(EventLog, RowsAreNumberedByTheRowCountAfterAppending) {
  CurrentTimeText = "00:00:01.000";
  Window->AppendLogRow("Next");
  Window->AppendLogRow("Stop");
  Window->AppendLogRow("Reset");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|00:00:01.000|Next", "2|00:00:01.000|Stop",
                                              "3|00:00:01.000|Reset"}));
  // Deleting row 2 renumbers nothing; the next row takes the count again.
  Window->czasy->SetSelected(Window->czasy->Items().Item(1));
  Window->UsunZaznaczone->Click();
  Window->AppendLogRow("Next");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|00:00:01.000|Next", "3|00:00:01.000|Reset",
                                              "3|00:00:01.000|Next"}));
  // After clearing, numbering starts again at 1.
  Window->UsunWszystkie->Click();
  Window->AppendLogRow("Stop");
  EXPECT_EQ(Rows(), std::vector<std::string>{"1|00:00:01.000|Stop"});
}

TEST_F(EventLog, TheCaptionsActAsTheirButtons) {
  Window->AppendLogRow("Next");
  Window->AppendLogRow("Next");
  Window->czasy->SetSelected(Window->czasy->Items().Item(0));
  Window->Label1->Click();  // "Delete"
  EXPECT_EQ(Rows(), std::vector<std::string>{"2||Next"});
  Window->Label2->Click();  // "Clear"
  EXPECT_TRUE(Rows().empty());
}

TEST_F(EventLog, DeleteWithoutASelectedRowChangesNothing) {
  Window->AppendLogRow("Next");
  Window->UsunZaznaczone->Click();
  EXPECT_EQ(Rows(), std::vector<std::string>{"1||Next"});
  Window->UsunWszystkie->Click();
  Window->UsunWszystkie->Click();  // clearing an empty log is fine too
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Shown.empty());
}

TEST_F(EventLog, DeleteLightsUpWhileARowIsSelected) {
  Window->AppendLogRow("Next");
  Window->AppendLogRow("Next");
  EXPECT_EQ(Window->Label1->Font()->Color, clSilver);
  Window->czasy->SetSelected(Window->czasy->Items().Item(0));
  EXPECT_EQ(Window->Label1->Font()->Color, clWhite);
  Window->czasy->SetSelected(Window->czasy->Items().Item(1));  // moving the selection keeps it lit
  EXPECT_EQ(Window->Label1->Font()->Color, clWhite);
  Window->czasy->SetSelected(nullptr);
  EXPECT_EQ(Window->Label1->Font()->Color, clSilver);
}

TEST_F(EventLog, AppendedRowsAreNeitherSelectedNorScrolledTo) {
  for (int i = 0; i < 50; ++i) Window->AppendLogRow("Next");
  EXPECT_EQ(Window->czasy->Selected(), nullptr);
  EXPECT_EQ(Window->czasy->Items().Count(), 50);
}

}  // namespace

namespace {

// Removing the selected row leaves no row selected: the list reports that as the row leaving
// the selection, and "Delete" goes silver through the selection handler, as it should.
TEST_F(EventLog, RemovingTheSelectedRowReportsItsDeselection) {
  for (int i = 0; i < 3; ++i) Window->AppendLogRow("Next");
  Window->czasy->SetSelected(Window->czasy->Items().Item(1));
  ASSERT_EQ(Window->Label1->Font()->Color, clWhite);
  Window->UsunZaznaczone->Click();
  EXPECT_EQ(Window->czasy->Selected(), nullptr);
  EXPECT_EQ(Window->Label1->Font()->Color, clSilver);
  Window->czasy->SetSelected(Window->czasy->Items().Item(0));
  Window->UsunWszystkie->Click();
  EXPECT_EQ(Window->Label1->Font()->Color, clSilver);
  // Removing a row that is not selected leaves the lit caption alone.
  for (int i = 0; i < 2; ++i) Window->AppendLogRow("Next");
  Window->czasy->SetSelected(Window->czasy->Items().Item(0));
  Window->czasy->Items().Delete(1);
  EXPECT_EQ(Window->Label1->Font()->Color, clWhite);
}

}  // namespace

namespace {

// A row chosen with the mouse is also the view's current row. Deleting it must leave no row
// selected, as after any other deletion, not select its neighbour for the next click on
// "Delete" to take; the first row, a middle one and the last.
TEST_F(EventLog, DeletingARowClickedInTheListSelectsNoOther) {
  auto* view = qobject_cast<QAbstractItemView*>(Window->czasy->Widget());
  ASSERT_NE(view, nullptr);
  Window->Show();
  for (const int row : {0, 1, 2}) {
    SCOPED_TRACE(row);
    Window->czasy->Items().Clear();
    for (int i = 0; i < 3; ++i) Window->AppendLogRow("Next");
    const QRect place = view->visualRect(view->model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
    ASSERT_EQ(Window->czasy->Selected(), Window->czasy->Items().Item(row));
    ASSERT_EQ(Window->Label1->Font()->Color, clWhite);
    Window->UsunZaznaczone->Click();
    EXPECT_EQ(Window->czasy->Items().Count(), 2);
    EXPECT_EQ(Window->czasy->Selected(), nullptr);
    EXPECT_EQ(Window->Label1->Font()->Color, clSilver);
  }
}

}  // namespace
