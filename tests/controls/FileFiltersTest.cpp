// The save dialog's filter as the Windows file dialogs take it, and their errors in words: pure
// text work, run with every back end.
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/controls/Dialogs.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::string_literals;

TEST(WindowsFilter, EachPartEndsWithANulAndTheListWithAnother) {
  struct Case {
    const char* name;
    std::string filter, windows;
  };
  const Case cases[] = {
      {"text export", "Text (.txt)|*.txt", "Text (.txt)\0*.txt\0\0"s},
      {"two entries, patterns kept as typed", "Pictures|*.jpg;*.png|All|*",
       "Pictures\0*.jpg;*.png\0All\0*\0\0"s},
      {"one bar after the last pair, as Qt reads it", "Text|*.txt|", "Text\0*.txt\0\0"s},
      {"no filter", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowsFilter(c.filter), c.windows) << c.name;
}

// Windows reads the list up to its first empty part: each of these would lose entries or show
// a description as a pattern, so each is refused with the filter named.
TEST(WindowsFilter, AFilterWindowsWouldCutShortIsRefused) {
  const char* const cases[] = {
      "Text", "Text|", "|*.txt", "Text||All|*", "Text|*.txt||", "|", "Text|*.txt|All",
  };
  for (const std::string filter : cases)
    EXPECT_EQ(MessageOf<Exception>([&] { WindowsFilter(filter); }),
              "Invalid filter \"" + filter +
                  "\": each description needs its patterns, and no part may be empty")
        << filter;
  EXPECT_EQ(MessageOf<Exception>([] { WindowsFilter("Text|*.t\0xt"s); }),
            "Invalid filter: a NUL character inside it would end it early");
}

// A failing dialog is not a cancel: the user learns which failure, by the name Windows
// documents it under.
TEST(FileDialogErrorMessage, NamesTheCodeAsWindowsDoes) {
  const std::pair<unsigned long, const char*> cases[] = {
      {0x0001, "0x0001, CDERR_STRUCTSIZE"},
      {0xFFFF, "0xFFFF, CDERR_DIALOGFAILURE"},
      {0x3002, "0x3002, FNERR_INVALIDFILENAME"},
      {0x3003, "0x3003, FNERR_BUFFERTOOSMALL"},
      {0x4242, "0x4242, an error Windows does not name"},
  };
  for (const auto& [code, words] : cases)
    EXPECT_EQ(
        FileDialogErrorMessage(code),
        std::string("The save dialog could not be shown (common dialog error ") + words + ")");
}

}  // namespace
