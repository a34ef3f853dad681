// The menu items' access keys: pure text work, run with every back end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/controls/Menus.h"

namespace {

// Letters are claimed in menu order, ignoring case. For ab, ba, b the first takes a, the second b,
// and the third has nothing left, so it stays unmarked.
TEST(AccessKeys, EachItemTakesTheFirstLetterNoEarlierItemHas) {
  struct Case {
    const char* name;
    std::vector<std::string> captions, marked;
  };
  // Each marked list has one entry per caption, in the same order, including captions that get no
  // key.
  const Case cases[] = {
      {"export menu",
       {"Save as Text...", "Save as Image..."},
       {"&Save as Text...", "S&ave as Image..."}},
      {"case does not matter", {"Open", "open file"}, {"&Open", "o&pen file"}},
      {"digits count, punctuation does not", {"...1 row", "1 more"}, {"...&1 row", "1 &more"}},
      {"an ampersand of the caption is doubled", {"Tom & Jerry"}, {"&Tom && Jerry"}},
      {"no letter left", {"ab", "ba", "b"}, {"&ab", "&ba", "b"}},
      {"empty caption", {"", "x"}, {"", "&x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionsWithAccessKeys(c.captions), c.marked) << c.name;
}

}  // namespace
