/*
 * Splits form text into tokens, one per call of Next. Next skips white space, notes the position,
 * chooses a routine by the first character and, once that routine has moved FPos past the token,
 * cuts Source from the text in between. The routines step through the text with Advance, which
 * keeps line and column in step with FPos. Bad input leaves through Fail as an EParserError.
 */
#include "platform/FormTextLexer.h"

#include <cstring>

#include "platform/Exceptions.h"
#include "platform/StrUtils.h"

namespace formtext {

namespace {

// Returns -1 for a non-digit, which callers use both to end a run of digits and to reject a
// character.
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

// Next does not consult this; keywords come out of it as ordinary Identifier tokens.
bool IsObjectKeyword(std::string_view Word) {
  return SameIdent(Word, "object") || SameIdent(Word, "inherited") || SameIdent(Word, "inline");
}

bool IsReservedName(std::string_view Word) {
  return IsObjectKeyword(Word) || SameIdent(Word, "end");
}

// Setting FPos directly, not through Advance, keeps the mark from counting as a column.
Lexer::Lexer(std::string_view Text) : FText(Text) {
  // Editors may put a byte order mark in front; it is not part of the form.
  if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
}

// Throws every time, so callers carry on after their checks without a return.
void Lexer::Fail(const std::string& What, int Line, int Column) const {
  throw EParserError(Format("%s on line %d, column %d", What.c_str(), Line, Column));
}

// At the end of the text it returns an End token and can be called again with the same result.
Token Lexer::Next() {
  SkipSpace();
  Token token;
  token.Line = FLine;
  token.Column = FColumn;
  const size_t start = FPos;
  if (FPos >= FText.size()) {
    token.Kind = TokenKind::End;
    return token;
  }
  const char c = FText[FPos];
  if (IsLetter(c)) {
    while (FPos < FText.size() && IsIdentChar(FText[FPos])) Advance();
    if (FPos - start > 255) Fail("Identifier longer than 255 characters", token.Line, token.Column);
    token.Kind = TokenKind::Identifier;
  } else if (IsDigit(c) || c == '$' ||
             (c == '-' && FPos + 1 < FText.size() &&
              (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
    // A minus starts a number only when a digit or '$' follows directly; otherwise it ends up as
    // an invalid character.
    LexNumber(token);
  } else if (c == '\'' || c == '#') {
    LexString(token);
  } else if (c == '{') {
    LexBinary(token);
  } else if (std::strchr("=:[](),<>+", c) != nullptr && c != 0) {
    // The test for a nonzero c matters because strchr also finds the terminating null of its list.
    Advance();
    token.Kind = TokenKind::Symbol;
    token.Symbol = c;
  } else {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F)
      Fail(Format("Invalid character '%c'", c), token.Line, token.Column);
    Fail(Format("Invalid character #%u", byte), token.Line, token.Column);
  }
  token.Source = FText.substr(start, FPos - start);
  return token;
}

void Lexer::Advance() {
  const char c = FText[FPos++];
  // CR LF counts as one line break, at the LF; a lone CR counts by itself.
  if (c == '\n' || (c == '\r' && Peek() != '\n')) {
    ++FLine;
    FColumn = 1;
  } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
    // UTF-8 continuation bytes are skipped, so a two-byte character takes one column.
    ++FColumn;
  }
}

void Lexer::SkipSpace() {
  while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n'))
    Advance();
}

void Lexer::LexNumber(Token& T) {
  const bool negative = Peek() == '-';
  if (negative) Advance();
  if (Peek() == '$') {
    Advance();
    uint64_t value = 0;
    int digits = 0;
    while (HexDigit(Peek()) >= 0) {
      // The top four bits must be clear before the shift. Hex may fill all 64 bits, so
      // $FFFFFFFFFFFFFFFF becomes -1.
      if (value > (UINT64_MAX >> 4)) Fail("Integer out of range", T.Line, T.Column);
      value = (value << 4) | static_cast<uint64_t>(HexDigit(Peek()));
      ++digits;
      Advance();
    }
    if (digits == 0 || IsIdentChar(Peek())) Fail("Invalid number", T.Line, T.Column);
    T.Kind = TokenKind::Integer;
    T.Int = static_cast<int64_t>(negative ? 0 - value : value);
    return;
  }
  const size_t digitsStart = FPos;
  while (IsDigit(Peek())) Advance();
  if (Peek() == '.' && IsDigit(Peek(1))) {
    LexFloatRest(T);
    return;
  }
  if (IsIdentChar(Peek())) Fail("Invalid number", T.Line, T.Column);
  // The magnitude may reach 2^63 only when negative.
  const uint64_t limit = negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
  uint64_t value = 0;
  for (size_t i = digitsStart; i < FPos; ++i) {
    const uint64_t digit = static_cast<uint64_t>(FText[i] - '0');
    // Tests before multiplying, so value cannot wrap. With limit 9223372036854775807 and value
    // 922337203685477580, a last digit 7 passes, but 8 lowers the bound to 922337203685477579 and
    // fails.
    if (value > (limit - digit) / 10) Fail("Integer out of range", T.Line, T.Column);
    value = value * 10 + digit;
  }
  T.Kind = TokenKind::Integer;
  // Negating while unsigned avoids signed overflow for a magnitude of 2^63.
  T.Int = static_cast<int64_t>(negative ? 0 - value : value);
}

// Entered at the dot, with a digit known to follow. It only checks the form and sets Suffix; the
// number itself stays as text in Source.
void Lexer::LexFloatRest(Token& T) {
  Advance();
  while (IsDigit(Peek())) Advance();
  if (Peek() == 'e' || Peek() == 'E') {
    Advance();
    if (Peek() == '+' || Peek() == '-') Advance();
    if (!IsDigit(Peek())) Fail("Invalid number", T.Line, T.Column);
    while (IsDigit(Peek())) Advance();
  }
  const char suffix = Peek();
  if (suffix == 's' || suffix == 'S' || suffix == 'f' || suffix == 'F' || suffix == 'd' ||
      suffix == 'D' || suffix == 'c' || suffix == 'C') {
    // Setting bit 0x20 lowercases an ASCII letter, so 'S' gives 's'.
    T.Suffix = static_cast<char>(suffix | 0x20);
    Advance();
  }
  if (IsIdentChar(Peek())) Fail("Invalid number", T.Line, T.Column);
  T.Kind = TokenKind::Float;
}

// Quoted runs and # codes that touch form one token: 'a'#13'b' is three characters. Narrow and
// Wide are built side by side, but codes above 255 go only into Wide, and IsWide records that.
void Lexer::LexString(Token& T) {
  T.Kind = TokenKind::String;
  for (;;) {
    if (Peek() == '\'') {
      const int line = FLine, column = FColumn;
      Advance();
      for (;;) {
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("Unterminated string", line, column);
        const char c = Peek();
        if (c == '\'') {
          // A doubled quote stands for one: the first is skipped here and the second is passed
          // below, while c is added once.
          if (Peek(1) != '\'') break;
          Advance();
        }
        if (static_cast<unsigned char>(c) >= 0x80) T.IsWide = true;
        T.Narrow += c;
        T.Wide += c;
        Advance();
      }
      Advance();
    } else if (Peek() == '#') {
      const int line = FLine, column = FColumn;
      Advance();
      uint32_t code = 0;
      int digits = 0;
      const bool hex = Peek() == '$';
      if (hex) Advance();
      for (;;) {
        const int digit = hex ? HexDigit(Peek()) : (IsDigit(Peek()) ? Peek() - '0' : -1);
        if (digit < 0) break;
        // Stop growing once out of range; the check below reports it.
        if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        ++digits;
        Advance();
      }
      if (digits == 0) Fail("Expected a character code after '#'", line, column);
      if (code > 0x10FFFF) Fail("Character code out of range", line, column);
      if (code >= 0xD800 && code <= 0xDFFF)
        Fail("Character code is a UTF-16 surrogate", line, column);
      if (code > 255)
        T.IsWide = true;
      else
        T.Narrow += static_cast<char>(code);
      AppendUtf8(T.Wide, code);
    } else {
      break;
    }
  }
}

void Lexer::LexBinary(Token& T) {
  T.Kind = TokenKind::Binary;
  Advance();
  // Holds the first digit of a pair, or -1 between pairs. Space may even split a pair: {0A 1 F}
  // gives bytes 10 and 31.
  int high = -1;
  for (;;) {
    SkipSpace();
    if (AtEnd()) Fail("Unterminated binary data", T.Line, T.Column);
    const char c = Peek();
    if (c == '}') break;
    const int digit = HexDigit(c);
    if (digit < 0) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte > 0x20 && byte < 0x7F)
        Fail(Format("Invalid character '%c' in binary data", c), FLine, FColumn);
      Fail(Format("Invalid character #%u in binary data", byte), FLine, FColumn);
    }
    if (high < 0) {
      high = digit;
    } else {
      T.Bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
    Advance();
  }
  if (high >= 0) Fail("Odd number of hex digits in binary data", T.Line, T.Column);
  // Steps over the closing brace so that Source includes it.
  Advance();
}

}  // namespace formtext
