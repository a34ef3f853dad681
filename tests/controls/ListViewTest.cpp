// The list's rows: their texts, their order and addresses as rows come and go, the selection,
// and what Qt's view is shown of them.
#include <string>
#include <utility>
#include <vector>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/controls/ListView.h"
#include "tests/TestSupport.h"

namespace {

class ListRows : public ::testing::Test {
 protected:
  ListRows() {
    for (const char* caption : {"#", "Time", "Action"})
      static_cast<TListColumn*>(List.Columns()->Add())->SetCaption(caption);
  }
  static std::vector<std::string> Texts(const TListItem& Row) {
    std::vector<std::string> texts{std::string(Row.Caption())};
    for (int i = 0; i < Row.SubItemCount(); ++i) texts.emplace_back(Row.SubItem(i));
    return texts;
  }
  // Appends a row with a caption and sub-items.
  TListItem* Append(const std::vector<std::string>& Texts) {
    TListItem* row = List.Items().Add();
    row->SetCaption(Texts[0]);
    for (size_t i = 1; i < Texts.size(); ++i) row->AddSubItem(Texts[i]);
    return row;
  }
  // Every row's caption, in list order.
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int i = 0; i < List.Items().Count(); ++i)
      captions.emplace_back(List.Items().Item(i)->Caption());
    return captions;
  }
  QAbstractItemModel& Shown() { return *static_cast<QAbstractItemView*>(List.Widget())->model(); }
  std::string ShownText(int Row, int Column) {
    return Shown().data(Shown().index(Row, Column)).toString().toStdString();
  }
  TListView List{nullptr};
};

struct TextCase {
  const char* Name;
  std::string Text;
};

class ListRowTexts : public ListRows, public ::testing::WithParamInterface<TextCase> {};

// A text as caption and as sub-item, the caption then changed to a shorter and back to a longer
// text, the other texts of the row untouched. Texts are bytes: NULs and bytes that are not UTF-8
// stay as given.
TEST_P(ListRowTexts, ReadBackAsGiven) {
  const std::string& text = GetParam().Text;
  TListItem& row = *Append({text, text, "Next"});
  EXPECT_EQ(Texts(row), (std::vector<std::string>{text, text, "Next"}));
  row.SetCaption("1");
  EXPECT_EQ(Texts(row), (std::vector<std::string>{"1", text, "Next"}));
  row.SetCaption(text);
  std::string_view read[3];
  row.Texts(read, 3);
  EXPECT_EQ(read[0], text);
  EXPECT_EQ(read[1], text);
  EXPECT_EQ(read[2], "Next");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ListRowTexts,
    ::testing::Values(TextCase{"Empty", ""}, TextCase{"ReadOut", "00:00:01.235"},
                      TextCase{"Long", std::string(16384, 'e')},
                      TextCase{"Bytes", std::string("nul\0inside\xff\xfe", 12)}),
    [](const ::testing::TestParamInfo<TextCase>& Case) { return std::string(Case.param.Name); });

// A row's own text given back to it, short and long.
TEST_F(ListRows, ARowsOwnTextCanBeGivenBackToIt) {
  for (const size_t length : {size_t{3}, size_t{200}}) {
    TListItem& row = *Append({"12", std::string(length, 'x')});
    row.SetCaption(row.SubItem(0));
    row.AddSubItem(row.Caption());
    row.AddSubItem(row.SubItem(1));
    const std::string x(length, 'x');
    EXPECT_EQ(Texts(row), (std::vector<std::string>{x, x, x, x})) << length;
  }
}

TEST_F(ListRows, MissingTextsReadAsEmpty) {
  TListItem& row = *List.Items().Add();
  EXPECT_EQ(row.Caption(), "");
  EXPECT_EQ(row.SubItemCount(), 0);
  row.AddSubItem("00:00:01.000");
  EXPECT_EQ(row.SubItem(-1), "");
  EXPECT_EQ(row.SubItem(1), "");
  std::string_view read[3] = {"x", "x", "x"};
  row.Texts(read, 3);
  EXPECT_EQ(read[0], "");
  EXPECT_EQ(read[1], "00:00:01.000");
  EXPECT_EQ(read[2], "");
}

// Rows stay in the order appended and keep their address while the first, a middle and the last
// row go; clearing empties the list, and the next row is its first.
TEST_F(ListRows, RowsKeepTheirOrderAndAddressAsOthersGo) {
  TListItems& items = List.Items();
  std::vector<TListItem*> rows;
  for (int i = 0; i < 1000; ++i) rows.push_back(Append({std::to_string(i), "t"}));
  rows[500]->Delete();
  items.Delete(0);
  items.Delete(997);
  ASSERT_EQ(items.Count(), 997);
  for (int i = 1; i < 999; ++i) {
    if (i == 500) continue;
    const int index = i < 500 ? i - 1 : i - 2;
    ASSERT_EQ(items.Item(index), rows[i]) << i;
    ASSERT_EQ(Texts(*rows[i]), (std::vector<std::string>{std::to_string(i), "t"}));
    ASSERT_EQ(rows[i]->Index(), index);
  }
  EXPECT_EQ(items.IndexOf(rows[1]), 0);
  EXPECT_EQ(items.IndexOf(nullptr), -1);
  TListItem* added = Append({"new"});
  EXPECT_EQ(added->Index(), 997);
  EXPECT_EQ(Captions().back(), "new");

  items.Clear();
  EXPECT_EQ(items.Count(), 0);
  items.Clear();  // an empty list clears too
  Append({"1"});
  EXPECT_EQ(Captions(), std::vector<std::string>{"1"});
}

TEST_F(ListRows, AnIndexOutsideTheListIsAListError) {
  Append({"1"});
  TListItems& items = List.Items();
  for (const int index : {-1, 1}) {
    EXPECT_EQ(MessageOf<EListError>([&] { items.Item(index); }),
              "List index out of bounds (" + std::to_string(index) + ")");
    EXPECT_EQ(MessageOf<EListError>([&] { items.Delete(index); }),
              "List index out of bounds (" + std::to_string(index) + ")");
  }
  EXPECT_EQ(Captions(), std::vector<std::string>{"1"});
}

// The selection belongs to a row, not to a place: it follows its row as rows above it go. Each
// change is reported with the row leaving the selection first, then the row entering it.
TEST_F(ListRows, TheSelectionFollowsItsRowAndReportsEachChange) {
  std::vector<std::pair<std::string, bool>> events;
  List.OnSelectItem.Fn = [&](TObject*, TListItem* Row, bool Selected) {
    events.emplace_back(Row->Caption(), Selected);
  };
  for (const char* caption : {"1", "2", "3"}) Append({caption});
  TListItems& items = List.Items();
  EXPECT_EQ(List.Selected(), nullptr);
  List.SetSelected(items.Item(1));
  List.SetSelected(items.Item(2));
  EXPECT_EQ(events,
            (std::vector<std::pair<std::string, bool>>{{"2", true}, {"2", false}, {"3", true}}));
  items.Delete(0);
  EXPECT_EQ(List.Selected(), items.Item(1));
  EXPECT_EQ(List.Selected()->Caption(), "3");
  events.clear();
  List.SetSelected(nullptr);
  EXPECT_EQ(List.Selected(), nullptr);
  EXPECT_EQ(events, (std::vector<std::pair<std::string, bool>>{{"3", false}}));
}

// Qt's view reads the column captions over the rows' texts, a row's texts as they change, and
// the rows that remain after deleting and clearing. Qt's model tester checks, as the rows change,
// that the view is told of each change in the order it needs.
TEST_F(ListRows, TheViewShowsTheRowsAsTheyStand) {
  QAbstractItemModelTester tester(&Shown(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModel& shown = Shown();
  ASSERT_EQ(shown.columnCount(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(shown.headerData(i, Qt::Horizontal).toString().toStdString(),
              List.Columns()->Items(i)->Caption());

  Append({"1", "00:00:01.000", "Next"});
  TListItem* second = Append({"2", "00:00:02.500"});
  Append({"3", "00:00:03.000", "Stop"});
  ASSERT_EQ(shown.rowCount(), 3);
  EXPECT_EQ(ShownText(0, 0), "1");
  EXPECT_EQ(ShownText(0, 1), "00:00:01.000");
  EXPECT_EQ(ShownText(0, 2), "Next");
  EXPECT_EQ(ShownText(1, 2), "") << "a sub-item the row lacks shows empty";
  // A changed text is shown (UTF-8 as such), and the view is told to paint its row again.
  QSignalSpy changed(&shown, &QAbstractItemModel::dataChanged);
  second->SetCaption("Zeit \xc3\xa9");
  EXPECT_EQ(ShownText(1, 0), "Zeit \xc3\xa9");
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  EXPECT_FALSE(shown.flags(shown.index(0, 1)) & Qt::ItemIsEditable);

  second->Delete();
  ASSERT_EQ(shown.rowCount(), 2);
  EXPECT_EQ(ShownText(1, 0), "3");
  EXPECT_EQ(ShownText(1, 2), "Stop");
  List.Items().Clear();
  EXPECT_EQ(shown.rowCount(), 0);
}

}  // namespace
