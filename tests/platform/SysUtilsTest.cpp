// Number and time formatting settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/SysUtils.h"

namespace {

TEST(SysUtilsTest, TimeSeparatorOfFormats) {
  struct Case {
    std::string Format;
    char Separator;
  };
  const std::vector<Case> Cases = {
      {"HH:mm:ss", ':'},
      {"HH.mm.ss", '.'},
      {"h:mm:ss AP", ':'},
      {"h.mm.ss AP", '.'},
      {"H-mm", '-'},
      // A literal after the hour is not a separator, with or without a space before it.
      {"HH 'h' mm", ':'},
      {"HH'h'mm", ':'},
      // An "h" inside quotes is text, not the hour field.
      {"'h' HH.mm", '.'},
      // Without an hour field, other punctuation is not taken for the separator.
      {"mm.ss", ':'},
      {"HH", ':'},
      {"", ':'},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE("\"" + c.Format + "\"");
    EXPECT_EQ(TimeSeparatorOf(c.Format), c.Separator);
  }
}

}  // namespace
