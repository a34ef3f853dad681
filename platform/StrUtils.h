// The text handling that the class library shares: identifiers as the form descriptions and the
// class information compare them, and UTF-8 as the form streaming writes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The byte with an ASCII lower-case letter turned into its capital.
constexpr char UpperAscii(char C) {
  return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

// True when A and B are the same identifier: the same bytes, with the ASCII letters compared
// without regard to case.
bool SameIdent(std::string_view A, std::string_view B);

// Appends the UTF-8 bytes of the code point Code (at most 0x10FFFF).
void AppendUtf8(std::string& Out, uint32_t Code);

// UTF-16 code units as UTF-8, with U+FFFD for each surrogate that is not part of a pair. When
// Unpaired is given, it tells whether there was such a surrogate.
std::string Utf16ToUtf8(std::u16string_view Units, bool* Unpaired = nullptr);
