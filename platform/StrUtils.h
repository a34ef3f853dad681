// Identifiers as the form descriptions and the class information compare them: bytes, with the
// ASCII letters compared without regard to case and every other byte as it is.
#pragma once

#include <string_view>

// The byte with an ASCII lower-case letter turned into its capital.
constexpr char UpperAscii(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

// True when A and B are the same identifier.
bool SameIdent(std::string_view A, std::string_view B);
