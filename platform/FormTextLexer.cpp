#include "platform/FormTextLexer.h"

#include <cstring>

#include "platform/Exceptions.h"
#include "platform/StrUtils.h"

namespace formtext {

namespace {

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

bool IsObjectKeyword(std::string_view Word) {
  return SameIdent(Word, "object") || SameIdent(Word, "inherited") || SameIdent(Word, "inline");
}

bool IsReservedName(std::string_view Word) {
  return IsObjectKeyword(Word) || SameIdent(Word, "end");
}

Lexer::Lexer(std::string_view Text) : FText(Text) {
  // Editors may put a byte order mark in front; it is not part of the form.
  if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
}

void Lexer::Fail(const std::string& What, int Line, int Column) const {
  throw EParserError(Format("%s on line %d, column %d", What.c_str(), Line, Column));
}

Token Lexer::Next() {
  SkipSpace();
  Token T;
  T.Line = FLine;
  T.Column = FColumn;
  const size_t Start = FPos;
  if (FPos >= FText.size()) {
    T.Kind = TokenKind::End;
    return T;
  }
  const char C = FText[FPos];
  if (IsLetter(C)) {
    while (FPos < FText.size() && IsIdentChar(FText[FPos])) Advance();
    if (FPos - Start > 255) Fail("Identifier longer than 255 characters", T.Line, T.Column);
    T.Kind = TokenKind::Identifier;
  } else if (IsDigit(C) || C == '$' ||
             (C == '-' && FPos + 1 < FText.size() &&
              (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
    LexNumber(T);
  } else if (C == '\'' || C == '#') {
    LexString(T);
  } else if (C == '{') {
    LexBinary(T);
  } else if (std::strchr("=:[](),<>+", C) != nullptr && C != 0) {
    Advance();
    T.Kind = TokenKind::Symbol;
    T.Symbol = C;
  } else {
    const auto Byte = static_cast<unsigned char>(C);
    if (Byte > 0x20 && Byte < 0x7F) Fail(Format("Invalid character '%c'", C), T.Line, T.Column);
    Fail(Format("Invalid character #%u", Byte), T.Line, T.Column);
  }
  T.Source = FText.substr(Start, FPos - Start);
  return T;
}

void Lexer::Advance() {
  const char C = FText[FPos++];
  if (C == '\n' || (C == '\r' && Peek() != '\n')) {
    ++FLine;
    FColumn = 1;
  } else if (C != '\r' && (static_cast<unsigned char>(C) & 0xC0) != 0x80) {
    ++FColumn;
  }
}

void Lexer::SkipSpace() {
  while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n'))
    Advance();
}

void Lexer::LexNumber(Token& T) {
  const bool Negative = Peek() == '-';
  if (Negative) Advance();
  if (Peek() == '$') {
    Advance();
    uint64_t Value = 0;
    int Digits = 0;
    while (HexDigit(Peek()) >= 0) {
      if (Value > (UINT64_MAX >> 4)) Fail("Integer out of range", T.Line, T.Column);
      Value = (Value << 4) | static_cast<uint64_t>(HexDigit(Peek()));
      ++Digits;
      Advance();
    }
    if (Digits == 0 || IsIdentChar(Peek())) Fail("Invalid number", T.Line, T.Column);
    T.Kind = TokenKind::Integer;
    T.Int = static_cast<int64_t>(Negative ? 0 - Value : Value);
    return;
  }
  const size_t DigitsStart = FPos;
  while (IsDigit(Peek())) Advance();
  if (Peek() == '.' && IsDigit(Peek(1))) {
    LexFloatRest(T);
    return;
  }
  if (IsIdentChar(Peek())) Fail("Invalid number", T.Line, T.Column);
  // The magnitude may reach 2^63 only when negative.
  const uint64_t Limit = Negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
  uint64_t Value = 0;
  for (size_t I = DigitsStart; I < FPos; ++I) {
    const uint64_t Digit = static_cast<uint64_t>(FText[I] - '0');
    if (Value > (Limit - Digit) / 10) Fail("Integer out of range", T.Line, T.Column);
    Value = Value * 10 + Digit;
  }
  T.Kind = TokenKind::Integer;
  T.Int = static_cast<int64_t>(Negative ? 0 - Value : Value);
}

void Lexer::LexFloatRest(Token& T) {
  Advance();
  while (IsDigit(Peek())) Advance();
  if (Peek() == 'e' || Peek() == 'E') {
    Advance();
    if (Peek() == '+' || Peek() == '-') Advance();
    if (!IsDigit(Peek())) Fail("Invalid number", T.Line, T.Column);
    while (IsDigit(Peek())) Advance();
  }
  const char S = Peek();
  if (S == 's' || S == 'S' || S == 'f' || S == 'F' || S == 'd' || S == 'D' || S == 'c' ||
      S == 'C') {
    T.Suffix = static_cast<char>(S | 0x20);
    Advance();
  }
  if (IsIdentChar(Peek())) Fail("Invalid number", T.Line, T.Column);
  T.Kind = TokenKind::Float;
}

void Lexer::LexString(Token& T) {
  T.Kind = TokenKind::String;
  for (;;) {
    if (Peek() == '\'') {
      const int Line = FLine, Column = FColumn;
      Advance();
      for (;;) {
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail("Unterminated string", Line, Column);
        const char C = Peek();
        if (C == '\'') {
          if (Peek(1) != '\'') break;
          Advance();
        }
        if (static_cast<unsigned char>(C) >= 0x80) T.IsWide = true;
        T.Narrow += C;
        T.Wide += C;
        Advance();
      }
      Advance();
    } else if (Peek() == '#') {
      const int Line = FLine, Column = FColumn;
      Advance();
      uint32_t Code = 0;
      int Digits = 0;
      const bool Hex = Peek() == '$';
      if (Hex) Advance();
      for (;;) {
        const int Digit = Hex ? HexDigit(Peek()) : (IsDigit(Peek()) ? Peek() - '0' : -1);
        if (Digit < 0) break;
        // Stop growing once out of range; the check below reports it.
        if (Code <= 0x10FFFF) Code = Code * (Hex ? 16 : 10) + static_cast<uint32_t>(Digit);
        ++Digits;
        Advance();
      }
      if (Digits == 0) Fail("Expected a character code after '#'", Line, Column);
      if (Code > 0x10FFFF) Fail("Character code out of range", Line, Column);
      if (Code >= 0xD800 && Code <= 0xDFFF)
        Fail("Character code is a UTF-16 surrogate", Line, Column);
      if (Code > 255)
        T.IsWide = true;
      else
        T.Narrow += static_cast<char>(Code);
      AppendUtf8(T.Wide, Code);
    } else {
      break;
    }
  }
}

void Lexer::LexBinary(Token& T) {
  T.Kind = TokenKind::Binary;
  Advance();
  int High = -1;
  for (;;) {
    SkipSpace();
    if (AtEnd()) Fail("Unterminated binary data", T.Line, T.Column);
    const char C = Peek();
    if (C == '}') break;
    const int Digit = HexDigit(C);
    if (Digit < 0) {
      const auto Byte = static_cast<unsigned char>(C);
      if (Byte > 0x20 && Byte < 0x7F)
        Fail(Format("Invalid character '%c' in binary data", C), FLine, FColumn);
      Fail(Format("Invalid character #%u in binary data", Byte), FLine, FColumn);
    }
    if (High < 0) {
      High = Digit;
    } else {
      T.Bytes.push_back(static_cast<uint8_t>(High << 4 | Digit));
      High = -1;
    }
    Advance();
  }
  if (High >= 0) Fail("Odd number of hex digits in binary data", T.Line, T.Column);
  Advance();
}

}  // namespace formtext
