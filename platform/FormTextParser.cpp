// The text form's parser: tokens into the form tree. FormTextLexer.h gives the syntax.

#include <algorithm>
#include <charconv>

#include "platform/Exceptions.h"
#include "platform/FormTextLexer.h"
#include "platform/FormTree.h"
#include "platform/StrUtils.h"

namespace {

using formtext::IsDigit;
using formtext::IsObjectKeyword;
using formtext::Lexer;
using formtext::Token;
using formtext::TokenKind;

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

}  // namespace

FormObject ParseTextForm(std::string_view Text) {
  return Parser(Text).ParseForm();
}

std::vector<uint8_t> TextFormToBinary(std::string_view Text) {
  return WriteBinaryForm(ParseTextForm(Text));
}
