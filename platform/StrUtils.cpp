/*
 * Compares identifiers byte by byte and builds UTF-8; the UTF-16 conversion decodes one code point
 * at a time and hands it to AppendUtf8.
 */
#include "platform/StrUtils.h"

bool SameIdent(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (UpperAscii(A[i]) != UpperAscii(B[i])) return false;
  return true;
}

void AppendUtf8(std::string& Out, uint32_t Code) {
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    // 0x20AC comes here and gives E2 82 AC.
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

std::string Utf16ToUtf8(std::u16string_view Units, bool* Unpaired) {
  std::string out;
  // Exact for pure ASCII; other text may grow the string further.
  out.reserve(Units.size());
  bool unpaired = false;
  for (size_t i = 0; i < Units.size(); ++i) {
    uint32_t code = Units[i];
    // The length test must precede the look ahead; a high surrogate in last place becomes U+FFFD
    // below.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < Units.size() && Units[i + 1] >= 0xDC00 &&
        Units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (Units[i + 1] - 0xDC00);
      // Without this the low half would be read again as unpaired.
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
      unpaired = true;
    }
    AppendUtf8(out, code);
  }
  if (Unpaired) *Unpaired = unpaired;
  return out;
}
