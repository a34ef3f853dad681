// The list's rows: their texts packed in each row, rows that keep their address, and deleted rows
// used again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/controls/ListView.h"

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
  TListView List{nullptr};
};

// Texts of every length class: empty, inside the row, just past it, and lengths that take two
// and three bytes to store; each one changed in place to a longer and a shorter text, the other
// texts of the row untouched. Texts are bytes: NULs and bytes that are not UTF-8 stay as given.
TEST_F(ListRows, TextsOfAnyLengthReadBackAsStored) {
  const std::vector<std::string> samples = {
      "",
      "7",
      "00:00:01.235",
      std::string(27, 'a'),
      std::string(28, 'b'),
      std::string(127, 'c'),
      std::string(128, 'd'),
      std::string(16384, 'e'),
      std::string("nul\0inside\xff\xfe", 12),
  };
  for (const std::string& a : samples)
    for (const std::string& b : samples) {
      TListItem& row = *List.Items().Add();
      row.SetCaption(a);
      row.AddSubItem(b);
      row.AddSubItem("Next");
      ASSERT_EQ(Texts(row), (std::vector<std::string>{a, b, "Next"}));
      row.SetCaption(b);
      EXPECT_EQ(Texts(row), (std::vector<std::string>{b, b, "Next"}));
      row.SetCaption("1");
      EXPECT_EQ(Texts(row), (std::vector<std::string>{"1", b, "Next"}));
    }
}

// A row's own text given back to it is copied before the row's bytes move.
TEST_F(ListRows, ARowsOwnTextCanBeGivenBackToIt) {
  for (const size_t length : {size_t{3}, size_t{20}, size_t{200}}) {
    TListItem& row = *List.Items().Add();
    row.SetCaption("12");
    row.AddSubItem(std::string(length, 'x'));
    row.SetCaption(row.SubItem(0));
    row.AddSubItem(row.Caption());
    row.AddSubItem(row.SubItem(1));
    const std::string x(length, 'x');
    EXPECT_EQ(Texts(row), (std::vector<std::string>{x, x, x, x})) << length;
  }
}

TEST_F(ListRows, MissingSubItemsReadAsEmpty) {
  TListItem& row = *List.Items().Add();
  EXPECT_EQ(row.Caption(), "");
  EXPECT_EQ(row.SubItemCount(), 0);
  row.AddSubItem("00:00:01.000");
  EXPECT_EQ(row.SubItem(-1), "");
  EXPECT_EQ(row.SubItem(1), "");
}

// Rows keep their address as the list grows past many chunks of rows and as other rows go;
// a deleted row's place is used again, empty, by a later row.
TEST_F(ListRows, RowsKeepTheirAddressAndDeletedPlacesComeBackEmpty) {
  TListItems& items = List.Items();
  std::vector<TListItem*> rows;
  for (int i = 0; i < 1000; ++i) {
    rows.push_back(items.Add());
    rows.back()->SetCaption(std::to_string(i));
    rows.back()->AddSubItem(std::string(i % 50, 't'));
  }
  rows[500]->Delete();
  items.Delete(0);
  for (int i = 1; i < 1000; ++i) {
    if (i == 500) continue;
    ASSERT_EQ(rows[i]->Caption(), std::to_string(i));
    ASSERT_EQ(rows[i]->SubItem(0), std::string(i % 50, 't'));
  }
  EXPECT_EQ(rows[999]->Index(), 997);
  EXPECT_EQ(items.IndexOf(rows[1]), 0);
  TListItem* again = items.Add();
  EXPECT_TRUE(again == rows[0] || again == rows[500]);
  EXPECT_EQ(Texts(*again), std::vector<std::string>{""});
  EXPECT_EQ(again->Index(), 998);
  EXPECT_THROW(items.Item(999), EListError);
  EXPECT_THROW(items.Item(-1), EListError);

  items.Clear();
  EXPECT_EQ(items.Count(), 0);
  TListItem* first = items.Add();
  first->SetCaption("1");
  EXPECT_EQ(Texts(*items.Item(0)), std::vector<std::string>{"1"});
}

}  // namespace
