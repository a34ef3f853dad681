// The bytes of the text export's file, from the window's own list as the program writes them.
#include <array>
#include <string>
#include <vector>

#include "log/Export.h"
#include "tests/app/MainWindowFixture.h"

namespace {

using TextExport = MainWindowTest;

// Each case fills the window's list with its rows, exports it and compares the whole string, so
// separators, line ends and column order are all checked at once.
TEST_F(TextExport, LinesAsTheFileHoldsThem) {
  const std::string header = "#\tTime\t\tAction\r\n";
  // 1 for "#", 1 TAB, 4 for "Time", 2 TABs, 6 for "Action" and 2 for the line end make 16. Every
  // expected string starts with this header, so a wrong one stops the test here.
  ASSERT_EQ(header.size(), 16u);
  using Row = std::array<std::string, 3>;
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::string bytes;
  } cases[] = {
      {"an empty log is the header alone", {}, header},
      {"one row", {{"1", "00:00:05.120", "Next"}}, header + "1\t00:00:05.120\tNext\r\n"},
      {"rows in list order, numbers as they stand",
       {{"1", "00:00:01.000", "Next"},
        {"3", "00:00:02.500", "Stop"},
        {"3", "00:00:03.000", "Reset"}},
       header + "1\t00:00:01.000\tNext\r\n3\t00:00:02.500\tStop\r\n3\t00:00:03.000\tReset\r\n"},
      {"an empty time text leaves two TABs", {{"1", "", "Next"}}, header + "1\t\tNext\r\n"},
      {"bytes are copied unconverted",
       {{"1",
         "00\xA0"
         "01",
         "N\xE9xt"}},
       header + "1\t00\xA0"
                "01\tN\xE9xt\r\n"},
      // Far more than the block is first sized for, so it has to grow while rows are added.
      {"long texts",
       {{std::string(300, '7'), std::string(500, ':'), std::string(200, 'S')}},
       header + std::string(300, '7') + "\t" + std::string(500, ':') + "\t" +
           std::string(200, 'S') + "\r\n"},
  };
  for (const Case& c : cases) {
    // All cases share the fixture's one list; without this the rows of the case before would be
    // exported too.
    Window->czasy->Items().Clear();
    for (const Row& texts : c.rows) {
      TListItem* row = Window->czasy->Items().Add();
      // The number is the item's caption; the time and the action follow as its first and second
      // sub-items, so the order of these calls is the order of the columns.
      row->SetCaption(texts[0]);
      row->AddSubItem(texts[1]);
      row->AddSubItem(texts[2]);
    }
    EXPECT_EQ(TextExportBytes(*Window->czasy), c.bytes) << c.name;
  }
}

// Here the row comes from AppendLogRow, with its number and the time set beforehand. "1", TAB, 12
// bytes of time, TAB, "Next" and the line end give 1 + 1 + 12 + 1 + 4 + 2 = 21.
TEST_F(TextExport, TheRowOfTwentyOneBytes) {
  CurrentTimeText = "00:00:05.120";
  Window->AppendLogRow("Next");
  const std::string bytes = TextExportBytes(*Window->czasy);
  const unsigned char header[] = {0x23, 0x09, 0x54, 0x69, 0x6D, 0x65, 0x09, 0x09,
                                  0x41, 0x63, 0x74, 0x69, 0x6F, 0x6E, 0x0D, 0x0A};
  const unsigned char row[] = {0x31, 0x09, 0x30, 0x30, 0x3A, 0x30, 0x30, 0x3A, 0x30, 0x35, 0x2E,
                               0x31, 0x32, 0x30, 0x09, 0x4E, 0x65, 0x78, 0x74, 0x0D, 0x0A};
  // The arrays have no closing zero, so their lengths must be passed along.
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(header), sizeof header) +
                       std::string(reinterpret_cast<const char*>(row), sizeof row));
}

}  // namespace
