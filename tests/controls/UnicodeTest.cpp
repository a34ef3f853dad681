// Comparing texts with case ignored: every letter's case in UTF-8, only the ASCII letters' in
// bytes that are not UTF-8.
#include <gtest/gtest.h>

#include "platform/controls/Unicode.h"

namespace {

struct CaseCase {
  const char* A;
  const char* B;
  bool Same;
};

TEST(UnicodeTest, SameTextIgnoringCase) {
  const CaseCase cases[] = {
      {"", "", true},
      {"tlo", "TLO", true},
      {"tlo", "tl", false},
      {"Łódź", "ŁÓDŹ", true},
      {"żółw", "ŻÓŁW", true},
      {"Łódź", "Lodz", false},
      {"ёлка", "ЁЛКА", true},
      {"Ωμέγα", "ΩΜΈΓΑ", true},
      // The Kelvin sign folds to an ASCII k.
      {"\u212A1", "k1", true},
      // Not UTF-8: Latin-1's é and É are bytes without a case, ASCII letters still fold.
      {"\xE9", "\xC9", false},
      {"caf\xE9", "CAF\xE9", true},
      {"\xFF", "\xFE", false},
      // The same letter in UTF-8 and in Latin-1 is not the same text.
      {"\xC3\xA9", "\xE9", false},
      // An overlong encoding of "/" is not UTF-8, so not "/".
      {"\xC0\xAF", "/", false},
  };
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.A << "\" vs \"" << c.B << '"');
    EXPECT_EQ(SameTextIgnoringCase(c.A, c.B), c.Same);
    EXPECT_EQ(SameTextIgnoringCase(c.B, c.A), c.Same);
  }
}

}  // namespace
