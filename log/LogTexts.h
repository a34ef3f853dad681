// The log as both exports read it: the captions of the list's three columns and, for every row in
// list order, its caption (the running number), its time text and its action word.
//
// The texts are views into the list's own strings: read them while the list is unchanged, which
// the exports do, since they run to the end inside one handler.
#pragma once

#include <array>
#include <string_view>
#include <vector>

struct TLogTexts {
  std::array<std::string_view, 3> Captions;
  std::vector<std::array<std::string_view, 3>> Rows;
};
