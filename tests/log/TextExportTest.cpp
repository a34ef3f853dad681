#include "log/TextExport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TLogTexts Log(std::vector<std::array<std::string_view, 3>> Rows) {
  return TLogTexts{{"#", "Time", "Action"}, std::move(Rows)};
}

TEST(TextExportBytes, LinesAsTheFileHoldsThem) {
  const std::string header = "#\tTime\t\tAction\r\n";
  ASSERT_EQ(header.size(), 16u);
  struct Case {
    const char* name;
    TLogTexts log;
    std::string bytes;
  } cases[] = {
      {"an empty log is the header alone", Log({}), header},
      {"one row", Log({{"1", "00:00:05.120", "Next"}}),
       header + "1\t00:00:05.120\tNext\r\n"},
      {"rows in list order, numbers as they stand",
       Log({{"1", "00:00:01.000", "Next"}, {"3", "00:00:02.500", "Stop"},
            {"3", "00:00:03.000", "Reset"}}),
       header + "1\t00:00:01.000\tNext\r\n3\t00:00:02.500\tStop\r\n3\t00:00:03.000\tReset\r\n"},
      {"an empty time text leaves two TABs", Log({{"1", "", "Next"}}), header + "1\t\tNext\r\n"},
      {"bytes are copied unconverted", Log({{"1", "00\xA0" "01", "N\xE9xt"}}),
       header + "1\t00\xA0" "01\tN\xE9xt\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextExportBytes(c.log), c.bytes) << c.name;
}

TEST(TextExportBytes, TheRowOfTwentyOneBytes) {
  const std::string bytes = TextExportBytes(Log({{"1", "00:00:05.120", "Next"}}));
  const std::string row = bytes.substr(16);
  const unsigned char expected[] = {0x31, 0x09, 0x30, 0x30, 0x3A, 0x30, 0x30, 0x3A, 0x30, 0x35, 0x2E,
                                    0x31, 0x32, 0x30, 0x09, 0x4E, 0x65, 0x78, 0x74, 0x0D, 0x0A};
  EXPECT_EQ(row, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

}  // namespace
