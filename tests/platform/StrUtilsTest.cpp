// Identifier comparison and the UTF-8 encoding that the form streaming shares.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/StrUtils.h"

namespace {

// In the symbol and non-ASCII rows the differing bytes are 0x20 apart, just like letter case: '@'
// is 0x40 and '`' is 0x60, 0xB3 and 0x93 likewise. Folding by that bit alone would wrongly match
// them.
TEST(StrUtilsTest, SameIdentFoldsOnlyTheCaseOfAsciiLetters) {
  struct Case {
    const char* A;
    const char* B;
    bool Same;
  };
  const Case cases[] = {
      {"TLabel", "tlabel", true},
      {"Font.Style", "FONT.style", true},
      {"", "", true},
      {"Tag", "Tags", false},
      // '@' and '`', '[' and '{' differ by the bit that tells case in letters only.
      {"a@", "A`", false},
      {"x[", "X{", false},
      // Other bytes match only as they are.
      {"\xC5\x81\xC3\xB3", "\xC5\x81\xC3\xB3", true},
      {"\xC5\x81\xC3\xB3", "\xC5\x81\xC3\x93", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << " / " << c.B);
    EXPECT_EQ(SameIdent(c.A, c.B), c.Same);
    // Swapping the arguments puts the longer string of "Tag" and "Tags" on either side, so a mere
    // prefix match fails.
    EXPECT_EQ(SameIdent(c.B, c.A), c.Same);
  }
}

TEST(StrUtilsTest, AppendUtf8WritesEachLengthOfSequence) {
  struct Case {
    uint32_t Code;
    // A std::string keeps its length, so the row for code 0 can expect one NUL byte.
    std::string Bytes;
  };
  // Rows sit on both sides of each length change: 0x7F/0x80, 0x7FF/0x800, 0xFFFF/0x10000. For
  // 0x141, the top bits 5 give 0xC5 and the low six bits 1 give 0x81.
  const Case cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x141, "\xC5\x81"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x212A, "\xE2\x84\xAA"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << c.Code);
    // Existing text must survive, since the bytes are appended.
    std::string out = "x";
    AppendUtf8(out, c.Code);
    EXPECT_EQ(out, "x" + c.Bytes);
  }
}

TEST(StrUtilsTest, Utf16ToUtf8JoinsPairsAndMarksWhatIsUnpaired) {
  struct Case {
    const char* Name;
    std::u16string Units;
    std::string Text;
    bool Unpaired;
  };
  // D83D DE00 joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes. Each unpaired
  // surrogate becomes EF BF BD on its own, and the unit after it is kept.
  const Case cases[] = {
      {"empty", u"", "", false},
      {"one unit each", u"a\u0141\u212A", "a\xC5\x81\xE2\x84\xAA", false},
      {"surrogate pair", u"\xD83D\xDE00!", "\xF0\x9F\x98\x80!", false},
      {"high surrogate at the end", u"a\xD800", "a\xEF\xBF\xBD", true},
      {"low surrogate alone", u"\xDC00z", "\xEF\xBF\xBDz", true},
      {"pair the wrong way round", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD", true},
      {"high surrogate before a plain unit", u"\xD800!", "\xEF\xBF\xBD!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starting from the opposite value proves the flag is written in both cases, false included.
    bool unpaired = !c.Unpaired;
    EXPECT_EQ(Utf16ToUtf8(c.Units, &unpaired), c.Text);
    EXPECT_EQ(unpaired, c.Unpaired);
    EXPECT_EQ(Utf16ToUtf8(c.Units), c.Text);
  }
}

}  // namespace
