// The text form: what a person edits, parsed into the form tree and printed from it.
//
// The syntax, with the choices this program makes where the format leaves room:
//
//   object Name: Class        an object; "inherited" and "inline" in place of "object" set the
//   ...                       prefix flags 1 and 4. "object Class" alone is an object with an
//   end                       empty name; "object Name: Class [3]" gives the child position
//                             (flag 2). Properties come first, then the child objects.
//   Left = -12                integers, decimal or "$7F" hexadecimal (the 64-bit pattern, so
//                             "$FFFFFFFFFFFFFFFF" is -1); the smallest integer type holds them.
//   Ratio = 0.25              floats always have a '.' and may have an exponent ("1.0E300"). A
//                             suffix letter picks the type: none vaExtended, 's' vaSingle,
//                             'f' vaDouble, 'd' vaDate, 'c' vaCurrency. The printer writes the
//                             shortest decimal that reads back to the identical stored value;
//                             currency is exact decimal arithmetic on the stored count of
//                             ten-thousandths, never a float.
//   Caption = 'It''s'#13#10   strings: quoted pieces, a quote doubled inside, #nnn (or #$hh) for
//     + 'more'                a character by its code, pieces joined by '+' across lines. A
//                             string with a literal non-ASCII character or a code above 255 is
//                             a wide string (vaUTF8String; each #nnn is a code point); any other
//                             string is bytes (#nnn is a byte), vaString up to 255 bytes and
//                             vaLString beyond.
//   Align = alClient          identifiers (letters, digits, '_', '.'): True, False and nil in
//                             any case are those values, every other identifier is a vaIdent.
//   Style = [fsBold, fsItalic]   sets; Lines = ( 'a' 2 )  lists;
//   Items = < item ... end item [4] ... end >   collections; "item [4]" gives an item's index,
//                             written like the child position;
//   Data = { 0A0B... }        binary data, hex digit pairs, whitespace and line breaks allowed.
//
// Keywords (object, inherited, inline, end, item) are matched in any case.
//
// A binary form printed and parsed back gives the same bytes, with these normalisations, which
// the text has no way to tell apart: integers come back in the smallest type that holds them; a
// vaLString of at most 255 bytes comes back as a vaString; a vaWString comes back as a
// vaUTF8String of the same text; a wide string holding only ASCII comes back as a vaString (or
// vaLString); the object prefix is written only when it carries flags. A vaExtended value goes
// through a double here, so one that is not exactly a double comes back as the nearest double.
// What the text cannot hold at all (a float that is not finite, a name that is not an
// identifier, a vaIdent spelling True, False or nil, an unpaired UTF-16 surrogate) makes the
// printer throw rather than print something that reads back differently.

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/FormTree.h"
#include "platform/StrUtils.h"

namespace {

bool IsLetter(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}
bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}
bool IsIdentChar(char C) {
  return IsLetter(C) || IsDigit(C) || C == '.';
}
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

bool IsObjectKeyword(std::string_view Word) {
  return SameIdent(Word, "object") || SameIdent(Word, "inherited") || SameIdent(Word, "inline");
}

// Words that start or end an object's body, and so cannot be property names.
bool IsReservedName(std::string_view Word) {
  return IsObjectKeyword(Word) || SameIdent(Word, "end");
}

// ---------------------------------------------------------------------------------------------
// Parsing

enum class TokenKind { End, Identifier, Integer, Float, String, Binary, Symbol };

struct Token {
  TokenKind Kind = TokenKind::End;
  int Line = 1;
  int Column = 1;
  std::string_view Source;  // the token's text, for messages and for floats and identifiers
  char Symbol = 0;
  int64_t Int = 0;
  char Suffix = 0;  // a float's type letter, lower case, or 0
  // A string token: the bytes as a byte string and as a wide (UTF-8) string, and whether it
  // must be wide; the parser joins '+'-separated pieces before it picks one.
  std::string Narrow;
  std::string Wide;
  bool IsWide = false;
  std::vector<uint8_t> Bytes;
};

class Lexer {
 public:
  explicit Lexer(std::string_view Text) : FText(Text) {
    // Editors may put a byte order mark in front; it is not part of the form.
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
  }

  [[noreturn]] void Fail(const std::string& What, int Line, int Column) const {
    throw EParserError(Format("%s on line %d, column %d", What.c_str(), Line, Column));
  }

  Token Next() {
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

 private:
  std::string_view FText;
  size_t FPos = 0;
  int FLine = 1;
  int FColumn = 1;

  char Peek(size_t Ahead = 0) const {
    return FPos + Ahead < FText.size() ? FText[FPos + Ahead] : '\0';
  }
  bool AtEnd() const { return FPos >= FText.size(); }

  // Moves one byte on. Columns count characters, so the continuation bytes of a UTF-8 sequence
  // do not move the column; CR LF, LF and a lone CR each end a line.
  void Advance() {
    const char C = FText[FPos++];
    if (C == '\n' || (C == '\r' && Peek() != '\n')) {
      ++FLine;
      FColumn = 1;
    } else if (C != '\r' && (static_cast<unsigned char>(C) & 0xC0) != 0x80) {
      ++FColumn;
    }
  }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n'))
      Advance();
  }

  void LexNumber(Token& T) {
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

  // After the integer digits of a float, at its '.'.
  void LexFloatRest(Token& T) {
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

  // Quoted pieces and #nnn codes that follow each other without space form one token.
  void LexString(Token& T) {
    T.Kind = TokenKind::String;
    for (;;) {
      if (Peek() == '\'') {
        const int Line = FLine, Column = FColumn;
        Advance();
        for (;;) {
          if (AtEnd() || Peek() == '\n' || Peek() == '\r')
            Fail("Unterminated string", Line, Column);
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

  void LexBinary(Token& T) {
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
};

class Parser {
 public:
  explicit Parser(std::string_view Text) : FLexer(Text) { Next(); }

  FormObject ParseForm() {
    FormObject Root = ParseObject(1);
    if (FToken.Kind != TokenKind::End) Fail("Text after the end of the form");
    return Root;
  }

 private:
  Lexer FLexer;
  Token FToken;

  void Next() { FToken = FLexer.Next(); }

  [[noreturn]] void Fail(const std::string& What) const {
    FLexer.Fail(What, FToken.Line, FToken.Column);
  }

  std::string Found() const {
    switch (FToken.Kind) {
      case TokenKind::End:
        return "end of text";
      case TokenKind::String:
        return "a string";
      case TokenKind::Binary:
        return "binary data";
      default:
        break;
    }
    std::string Text(FToken.Source.substr(0, 40));
    return "'" + Text + (FToken.Source.size() > 40 ? "...'" : "'");
  }

  [[noreturn]] void Expected(const std::string& What) const {
    Fail("Expected " + What + " but found " + Found());
  }

  bool IsSymbol(char C) const { return FToken.Kind == TokenKind::Symbol && FToken.Symbol == C; }
  bool IsWord(std::string_view Word) const {
    return FToken.Kind == TokenKind::Identifier && SameIdent(FToken.Source, Word);
  }

  void ExpectSymbol(char C) {
    if (!IsSymbol(C)) Expected(Format("'%c'", C));
    Next();
  }

  void CheckDepth(int Depth) const {
    if (Depth > kFormMaxDepth) Fail(Format("Nested deeper than %d levels", kFormMaxDepth));
  }

  FormLocation Here() const {
    FormLocation Where;
    Where.Line = FToken.Line;
    Where.Column = FToken.Column;
    return Where;
  }

  // "[n]" after an object's class or after "item".
  int64_t ParseBracketedInteger() {
    Next();
    if (FToken.Kind != TokenKind::Integer) Expected("an integer");
    const int64_t Value = FToken.Int;
    Next();
    ExpectSymbol(']');
    return Value;
  }

  FormObject ParseObject(int Depth) {
    FormObject Object;
    Object.Where = Here();
    if (FToken.Kind != TokenKind::Identifier || !IsObjectKeyword(FToken.Source))
      Expected("'object'");
    CheckDepth(Depth);
    if (IsWord("inherited")) Object.Flags = ffInherited;
    if (IsWord("inline")) Object.Flags = ffInline;
    Next();
    if (FToken.Kind != TokenKind::Identifier) Expected("an object name or a class name");
    std::string First(FToken.Source);
    Next();
    if (IsSymbol(':')) {
      Next();
      if (FToken.Kind != TokenKind::Identifier) Expected("a class name");
      Object.Name = std::move(First);
      Object.ClassName = FToken.Source;
      Next();
    } else {
      Object.ClassName = std::move(First);
    }
    if (IsSymbol('[')) {
      Object.Flags |= ffChildPos;
      Object.ChildPos = ParseBracketedInteger();
    }

    for (;;) {
      if (FToken.Kind != TokenKind::Identifier) Expected("'end'");
      if (IsWord("end")) break;
      if (IsObjectKeyword(FToken.Source)) {
        Object.Children.push_back(ParseObject(Depth + 1));
        continue;
      }
      // The binary form holds an object's properties before its children, so the text must too.
      if (!Object.Children.empty()) Expected("'object' or 'end'");
      Object.Properties.push_back(ParseProperty(Depth));
    }
    Next();
    return Object;
  }

  // At the property's name; Depth is the level of the object or item that owns it.
  FormProperty ParseProperty(int Depth) {
    FormProperty Property;
    Property.Where = Here();
    Property.Name = FToken.Source;
    Next();
    ExpectSymbol('=');
    Property.Value = ParseValue(Depth);
    return Property;
  }

  FormValue ParseValue(int Depth) {
    const FormLocation Where = Here();
    FormValue Value;
    switch (FToken.Kind) {
      case TokenKind::Integer:
        Value = IntegerValue(FToken.Int);
        Next();
        break;
      case TokenKind::Float:
        Value = ParseFloat();
        Next();
        break;
      case TokenKind::String:
        Value = ParseString();
        break;
      case TokenKind::Identifier:
        Value = IdentValue(std::string(FToken.Source));
        Next();
        break;
      case TokenKind::Binary:
        Value = BinaryValue(std::move(FToken.Bytes));
        Next();
        break;
      case TokenKind::Symbol:
        if (FToken.Symbol == '[') {
          Value = ParseSet();
          break;
        }
        if (FToken.Symbol == '(') {
          Value = ParseList(Depth + 1);
          break;
        }
        if (FToken.Symbol == '<') {
          Value = ParseCollection(Depth + 1);
          break;
        }
        Expected("a value");
      case TokenKind::End:
        Expected("a value");
    }
    Value.Where = Where;
    return Value;
  }

  FormValue ParseString() {
    std::string Narrow = std::move(FToken.Narrow);
    std::string Wide = std::move(FToken.Wide);
    bool IsWide = FToken.IsWide;
    Next();
    while (IsSymbol('+')) {
      Next();
      if (FToken.Kind != TokenKind::String) Expected("a string after '+'");
      Narrow += FToken.Narrow;
      Wide += FToken.Wide;
      IsWide = IsWide || FToken.IsWide;
      Next();
    }
    if (!IsWide) return StringValue(std::move(Narrow));
    FormValue Value;
    Value.Type = TValueType::vaUTF8String;
    Value.Str = std::move(Wide);
    return Value;
  }

  FormValue ParseSet() {
    FormValue Value;
    Value.Type = TValueType::vaSet;
    Next();
    if (IsSymbol(']')) {
      Next();
      return Value;
    }
    for (;;) {
      if (FToken.Kind != TokenKind::Identifier) Expected("a set member");
      Value.Set.emplace_back(FToken.Source);
      Next();
      if (IsSymbol(']')) break;
      if (!IsSymbol(',')) Expected("',' or ']'");
      Next();
    }
    Next();
    return Value;
  }

  // Depth is the list's own level.
  FormValue ParseList(int Depth) {
    CheckDepth(Depth);
    FormValue Value;
    Value.Type = TValueType::vaList;
    Next();
    while (!IsSymbol(')')) {
      if (FToken.Kind == TokenKind::End) Expected("')'");
      Value.List.push_back(ParseValue(Depth));
    }
    Next();
    return Value;
  }

  // Depth is the collection's own level; its items are one deeper.
  FormValue ParseCollection(int Depth) {
    CheckDepth(Depth);
    FormValue Value;
    Value.Type = TValueType::vaCollection;
    Next();
    while (!IsSymbol('>')) {
      if (!IsWord("item")) Expected("'item' or '>'");
      CheckDepth(Depth + 1);
      FormCollectionItem Item;
      Item.Where = Here();
      Next();
      if (IsSymbol('[')) Item.Index = ParseBracketedInteger();
      for (;;) {
        if (FToken.Kind != TokenKind::Identifier || IsObjectKeyword(FToken.Source))
          Expected("'end'");
        if (IsWord("end")) break;
        Item.Properties.push_back(ParseProperty(Depth + 1));
      }
      Next();
      Value.Items.push_back(std::move(Item));
    }
    Next();
    return Value;
  }

  FormValue ParseFloat() {
    // The token without its suffix letter.
    std::string_view Digits = FToken.Source;
    if (FToken.Suffix) Digits.remove_suffix(1);
    FormValue Value;
    if (FToken.Suffix == 'c') {
      Value.Type = TValueType::vaCurrency;
      Value.Int = ParseCurrency(Digits);
      return Value;
    }
    if (FToken.Suffix == 's') {
      float Single = 0;
      const auto Result = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Single);
      if (Result.ec != std::errc() || Result.ptr != Digits.data() + Digits.size())
        Fail("Float out of range");
      Value.Type = TValueType::vaSingle;
      Value.Float = Single;
      return Value;
    }
    double Double = 0;
    const auto Result = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Double);
    if (Result.ec != std::errc() || Result.ptr != Digits.data() + Digits.size())
      Fail("Float out of range");
    if (FToken.Suffix == 0) return FloatValue(Double);
    Value.Type = FToken.Suffix == 'd' ? TValueType::vaDate : TValueType::vaDouble;
    Value.Float = Double;
    return Value;
  }

  // A currency literal as the exact count of ten-thousandths, rounded half away from zero
  // beyond the fourth decimal; no float is involved, so every stored value reads back as is.
  int64_t ParseCurrency(std::string_view Text) {
    bool Negative = false;
    if (!Text.empty() && Text[0] == '-') {
      Negative = true;
      Text.remove_prefix(1);
    }
    std::string Digits;
    int64_t Scale = 4;  // the value is Digits * 10^-Scale ten-thousandths
    size_t I = 0;
    for (; I < Text.size() && IsDigit(Text[I]); ++I) Digits += Text[I];
    if (I < Text.size() && Text[I] == '.') {
      for (++I; I < Text.size() && IsDigit(Text[I]); ++I) {
        Digits += Text[I];
        --Scale;
      }
    }
    if (I < Text.size() && (Text[I] == 'e' || Text[I] == 'E')) {
      ++I;
      bool ExponentNegative = false;
      if (Text[I] == '+' || Text[I] == '-') ExponentNegative = Text[I++] == '-';
      int64_t Exponent = 0;
      // Exponents this large already make every value 0 or out of range; capping them keeps
      // the arithmetic below in range.
      for (; I < Text.size(); ++I)
        Exponent = std::min<int64_t>(Exponent * 10 + (Text[I] - '0'), 100000);
      Scale += ExponentNegative ? -Exponent : Exponent;
    }
    const size_t FirstNonZero = Digits.find_first_not_of('0');
    if (FirstNonZero == std::string::npos) return 0;
    Digits.erase(0, FirstNonZero);
    // Keep the digits above the unit of ten-thousandths, and round by the first one below it.
    const int64_t Kept = static_cast<int64_t>(Digits.size()) + Scale;
    if (Kept > 20) Fail("Currency value out of range");
    const uint64_t Limit = Negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
    uint64_t Value = 0;
    for (int64_t K = 0; K < Kept; ++K) {
      const uint64_t Digit =
          K < static_cast<int64_t>(Digits.size()) ? static_cast<uint64_t>(Digits[K] - '0') : 0;
      if (Value > (Limit - Digit) / 10) Fail("Currency value out of range");
      Value = Value * 10 + Digit;
    }
    if (Kept >= 0 && Kept < static_cast<int64_t>(Digits.size()) && Digits[Kept] >= '5') {
      if (Value == Limit) Fail("Currency value out of range");
      ++Value;
    }
    return static_cast<int64_t>(Negative ? 0 - Value : Value);
  }
};

// ---------------------------------------------------------------------------------------------
// Printing

constexpr size_t kPieceLength = 64;  // characters of a string per printed piece
constexpr size_t kBinaryLine = 32;   // bytes of binary data per printed line

bool IsIdentifier(std::string_view Text) {
  if (Text.empty() || !IsLetter(Text[0])) return false;
  for (char C : Text)
    if (!IsIdentChar(C)) return false;
  return true;
}

// The shortest decimal that reads back to Value (a float or a double), in the form the parser
// wants: always a '.', and "E" with the exponent's plain digits.
template <typename T>
std::string FloatText(T Value) {
  char Buffer[64];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  std::string Text(Buffer, Result.ptr);
  std::string Exponent;
  const size_t E = Text.find('e');
  if (E != std::string::npos) {
    const bool Negative = Text[E + 1] == '-';
    size_t Digits = E + 2;  // to_chars always writes the exponent's sign
    while (Digits + 1 < Text.size() && Text[Digits] == '0') ++Digits;
    Exponent = std::string("E") + (Negative ? "-" : "") + Text.substr(Digits);
    Text.erase(E);
  }
  if (Text.find('.') == std::string::npos) Text += ".0";
  return Text + Exponent;
}

std::string CurrencyText(int64_t TenThousandths) {
  const bool Negative = TenThousandths < 0;
  const uint64_t Magnitude =
      Negative ? 0 - static_cast<uint64_t>(TenThousandths) : static_cast<uint64_t>(TenThousandths);
  std::string Fraction = Format("%04llu", static_cast<unsigned long long>(Magnitude % 10000));
  while (Fraction.size() > 1 && Fraction.back() == '0') Fraction.pop_back();
  return Format("%s%llu.%sc", Negative ? "-" : "",
                static_cast<unsigned long long>(Magnitude / 10000), Fraction.c_str());
}

class Printer {
 public:
  std::string PrintForm(const FormObject& Root) {
    PrintObject(Root, 0);
    return std::move(FOut);
  }

 private:
  std::string FOut;

  [[noreturn]] static void Fail(const std::string& What, const std::string& Reason) {
    throw EWriteError("Error writing " + What + ": " + Reason);
  }

  void Indent(int Level) { FOut.append(static_cast<size_t>(Level) * 2, ' '); }
  void NewLine(int Level) {
    FOut += '\n';
    Indent(Level);
  }

  void PrintObject(const FormObject& Object, int Level) {
    const std::string Label = Object.Name.empty() ? Object.ClassName : Object.Name;
    const uint8_t Kind = Object.Flags & ~ffChildPos;
    if (Kind != 0 && Kind != ffInherited && Kind != ffInline)
      Fail(Label, Format("the object's flags (%u) have no text form", Object.Flags));
    if (((Object.Flags & ffChildPos) != 0) != Object.ChildPos.has_value())
      Fail(Label, "the child position and its flag disagree");
    if (!IsIdentifier(Object.ClassName))
      Fail(Label, "the class name '" + Object.ClassName + "' is not an identifier");
    if (!Object.Name.empty() && !IsIdentifier(Object.Name))
      Fail(Label, "the object name '" + Object.Name + "' is not an identifier");

    Indent(Level);
    FOut += Kind == ffInherited ? "inherited " : Kind == ffInline ? "inline " : "object ";
    if (!Object.Name.empty()) FOut += Object.Name + ": ";
    FOut += Object.ClassName;
    if (Object.ChildPos) FOut += Format(" [%lld]", static_cast<long long>(*Object.ChildPos));
    FOut += '\n';
    for (const FormProperty& Property : Object.Properties) {
      Indent(Level + 1);
      PrintProperty(Property, Level + 1, Label);
      FOut += '\n';
    }
    for (const FormObject& Child : Object.Children) PrintObject(Child, Level + 1);
    Indent(Level);
    FOut += "end\n";
  }

  // The line is indented to Level already.
  void PrintProperty(const FormProperty& Property, int Level, const std::string& Owner) {
    const std::string What = Owner + "." + Property.Name;
    if (!IsIdentifier(Property.Name) || IsReservedName(Property.Name))
      Fail(What, "the property name is not an identifier");
    FOut += Property.Name;
    const std::vector<std::string> Pieces = StringPieces(Property.Value, What);
    if (Pieces.size() > 1) {
      // A long string starts on its own line, its pieces one under the other.
      FOut += " =";
      for (size_t I = 0; I < Pieces.size(); ++I) {
        NewLine(Level + 1);
        FOut += Pieces[I];
        if (I + 1 < Pieces.size()) FOut += " +";
      }
      return;
    }
    FOut += " = ";
    PrintValue(Property.Value, Level, What);
  }

  // Prints a value where it starts; Level is the indentation of the line it starts on, and the
  // lines of a list, a collection or long binary data go one level deeper.
  void PrintValue(const FormValue& Value, int Level, const std::string& What) {
    switch (Value.Type) {
      case TValueType::vaNull:
        Fail(What, "vaNull is not a value");
      case TValueType::vaList:
        FOut += '(';
        for (size_t I = 0; I < Value.List.size(); ++I) {
          NewLine(Level + 1);
          PrintValue(Value.List[I], Level + 1, What + Format("[%zu]", I));
        }
        FOut += ')';
        return;
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64:
        FOut += std::to_string(Value.Int);
        return;
      case TValueType::vaExtended:
        FOut += FiniteText(ExtendedToDouble(Value.Extended), What);
        return;
      case TValueType::vaSingle: {
        const float Single = RoundToSingle(Value.Float);
        if (!std::isfinite(Single)) Fail(What, "a float that is not finite has no text form");
        FOut += FloatText(Single) + "s";
        return;
      }
      case TValueType::vaDouble:
        FOut += FiniteText(Value.Float, What) + "f";
        return;
      case TValueType::vaDate:
        FOut += FiniteText(Value.Float, What) + "d";
        return;
      case TValueType::vaCurrency:
        FOut += CurrencyText(Value.Int);
        return;
      case TValueType::vaString:
      case TValueType::vaLString:
      case TValueType::vaUTF8String:
      case TValueType::vaWString: {
        const std::vector<std::string> Pieces = StringPieces(Value, What);
        for (size_t I = 0; I < Pieces.size(); ++I) {
          if (I > 0) NewLine(Level);
          FOut += Pieces[I];
          if (I + 1 < Pieces.size()) FOut += " +";
        }
        return;
      }
      case TValueType::vaIdent:
        if (!IsIdentifier(Value.Str))
          Fail(What, "the identifier '" + Value.Str + "' is not one in the text form");
        if (IdentValue(Value.Str).Type != TValueType::vaIdent)
          Fail(What, "the identifier '" + Value.Str + "' would read back as a different value");
        FOut += Value.Str;
        return;
      case TValueType::vaFalse:
        FOut += "False";
        return;
      case TValueType::vaTrue:
        FOut += "True";
        return;
      case TValueType::vaNil:
        FOut += "nil";
        return;
      case TValueType::vaSet:
        FOut += '[';
        for (size_t I = 0; I < Value.Set.size(); ++I) {
          if (!IsIdentifier(Value.Set[I]))
            Fail(What, "the set member '" + Value.Set[I] + "' is not an identifier");
          if (I > 0) FOut += ", ";
          FOut += Value.Set[I];
        }
        FOut += ']';
        return;
      case TValueType::vaBinary:
        PrintBinary(Value.Bytes, Level);
        return;
      case TValueType::vaCollection:
        FOut += '<';
        for (size_t I = 0; I < Value.Items.size(); ++I) {
          const FormCollectionItem& Item = Value.Items[I];
          const std::string ItemWhat = What + Format("[%zu]", I);
          NewLine(Level + 1);
          FOut += "item";
          if (Item.Index) FOut += Format(" [%lld]", static_cast<long long>(*Item.Index));
          for (const FormProperty& Property : Item.Properties) {
            NewLine(Level + 2);
            PrintProperty(Property, Level + 2, ItemWhat);
          }
          NewLine(Level + 1);
          FOut += "end";
        }
        FOut += '>';
        return;
    }
    Fail(What, Format("value type %u has no text form", static_cast<unsigned>(Value.Type)));
  }

  static std::string FiniteText(double Value, const std::string& What) {
    if (!std::isfinite(Value)) Fail(What, "a float that is not finite has no text form");
    return FloatText(Value);
  }

  void PrintBinary(const std::vector<uint8_t>& Bytes, int Level) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    FOut += '{';
    for (size_t I = 0; I < Bytes.size(); ++I) {
      // Short data stays on the property's line; longer data gets lines of its own.
      if (Bytes.size() > kBinaryLine && I % kBinaryLine == 0) NewLine(Level + 1);
      FOut += kHex[Bytes[I] >> 4];
      FOut += kHex[Bytes[I] & 15];
    }
    FOut += '}';
  }

  // The printed pieces of a string value, each holding at most kPieceLength of its characters;
  // for anything but a string, no pieces.
  static std::vector<std::string> StringPieces(const FormValue& Value, const std::string& What) {
    std::vector<std::string> Pieces;
    bool Wide = true;
    std::string Text;
    switch (Value.Type) {
      case TValueType::vaString:
      case TValueType::vaLString:
        Wide = false;
        Text = Value.Str;
        break;
      case TValueType::vaUTF8String:
        Text = Value.Str;
        break;
      case TValueType::vaWString: {
        bool unpaired = false;
        Text = Utf16ToUtf8(Value.WStr, &unpaired);
        if (unpaired) Fail(What, "a string with an unpaired UTF-16 surrogate has no text form");
        break;
      }
      default:
        return Pieces;
    }
    // Count characters: in a wide string a UTF-8 lead byte with its continuation bytes is one.
    size_t Start = 0;
    while (Start < Text.size() || Pieces.empty()) {
      size_t End = Start;
      for (size_t Count = 0; End < Text.size() && Count < kPieceLength; ++Count) {
        ++End;
        while (Wide && End < Text.size() && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
          ++End;
      }
      Pieces.push_back(QuotePiece(std::string_view(Text).substr(Start, End - Start), Wide));
      Start = End;
    }
    return Pieces;
  }

  // Printable ASCII inside quotes; control characters as #nn; the other bytes of a byte string
  // as #nnn, those of a wide string as they are, so the parser sees it is wide.
  static std::string QuotePiece(std::string_view Text, bool Wide) {
    std::string Out;
    bool Open = false;
    for (char C : Text) {
      const auto Byte = static_cast<unsigned char>(C);
      const bool Literal = (Byte >= 0x20 && Byte < 0x7F) || (Wide && Byte >= 0x80);
      if (Literal != Open) {
        Out += '\'';
        Open = Literal;
      }
      if (!Literal) {
        Out += '#' + std::to_string(Byte);
        continue;
      }
      if (C == '\'') Out += '\'';
      Out += C;
    }
    if (Open) Out += '\'';
    if (Out.empty()) Out = "''";
    return Out;
  }
};

}  // namespace

FormObject ParseTextForm(std::string_view Text) {
  return Parser(Text).ParseForm();
}

std::string PrintTextForm(const FormObject& Root) {
  return Printer().PrintForm(Root);
}

std::vector<uint8_t> TextFormToBinary(std::string_view Text) {
  return WriteBinaryForm(ParseTextForm(Text));
}

std::string BinaryFormToText(const uint8_t* Data, size_t Size) {
  return PrintTextForm(ReadBinaryForm(Data, Size));
}
