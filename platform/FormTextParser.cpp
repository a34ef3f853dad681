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

// Recursive descent over a single token of lookahead: FToken holds the token not yet consumed, and
// the Parse methods decide by it alone. Each of them is entered at the first token of its
// construct and returns with FToken just past the last one, except ParseFloat, which leaves its
// token for ParseValue to consume. Objects, properties and values call one another, handing down a
// nesting level that CheckDepth bounds. The first mismatch throws through Fail, so a caller gets a
// whole tree or none.
class Parser {
 public:
  // Loads the first token, since the Parse methods expect FToken to be filled; a lexical error at
  // the start of the text therefore throws from here.
  explicit Parser(std::string_view Text) : FLexer(Text) { Next(); }

  FormObject ParseForm() {
    FormObject root = ParseObject(1);
    if (FToken.Kind != TokenKind::End) Fail("Text after the end of the form");
    return root;
  }

 private:
  Lexer FLexer;
  Token FToken;

  void Next() { FToken = FLexer.Next(); }

  // Reports the position of the current token, so a check has to run before Next() moves past the
  // token it complains about.
  [[noreturn]] void Fail(const std::string& What) const {
    FLexer.Fail(What, FToken.Line, FToken.Column);
  }

  // Strings and binary data are named by kind rather than quoted; other tokens are cut to 40 bytes
  // to keep messages short.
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
    std::string text(FToken.Source.substr(0, 40));
    return "'" + text + (FToken.Source.size() > 40 ? "...'" : "'");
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

  // Levels start at 1 for the root, and kFormMaxDepth itself is still allowed. The limit bounds
  // the recursion, so deeply nested input ends in an error rather than a stack overflow.
  void CheckDepth(int Depth) const {
    if (Depth > kFormMaxDepth) Fail(Format("Nested deeper than %d levels", kFormMaxDepth));
  }

  // Sets just the line and column; a Line above 0 is what makes FormLocation::Describe report a
  // text position instead of a byte offset.
  FormLocation Here() const {
    FormLocation where;
    where.Line = FToken.Line;
    where.Column = FToken.Column;
    return where;
  }

  // "[n]" after an object's class or after "item".
  int64_t ParseBracketedInteger() {
    Next();
    if (FToken.Kind != TokenKind::Integer) Expected("an integer");
    // Saved before Next() replaces the token.
    const int64_t value = FToken.Int;
    Next();
    ExpectSymbol(']');
    return value;
  }

  FormObject ParseObject(int Depth) {
    FormObject object;
    object.Where = Here();
    if (FToken.Kind != TokenKind::Identifier || !IsObjectKeyword(FToken.Source))
      Expected("'object'");
    CheckDepth(Depth);
    if (IsWord("inherited")) object.Flags = ffInherited;
    if (IsWord("inline")) object.Flags = ffInline;
    Next();
    if (FToken.Kind != TokenKind::Identifier) Expected("an object name or a class name");
    // Whether this is the object's name or its class depends on the next token: in "object
    // Button1: TButton" it is the name, in "object TButton" the class, and Name stays empty.
    std::string first(FToken.Source);
    Next();
    if (IsSymbol(':')) {
      Next();
      if (FToken.Kind != TokenKind::Identifier) Expected("a class name");
      object.Name = std::move(first);
      object.ClassName = FToken.Source;
      Next();
    } else {
      object.ClassName = std::move(first);
    }
    if (IsSymbol('[')) {
      // Added with |= to keep a prefix flag set above. The flag and ChildPos must be set together,
      // as the printer refuses an object where they disagree.
      object.Flags |= ffChildPos;
      object.ChildPos = ParseBracketedInteger();
    }

    for (;;) {
      if (FToken.Kind != TokenKind::Identifier) Expected("'end'");
      // Tested before the property case, because "end" is an identifier token too and would
      // otherwise be taken for a property name.
      if (IsWord("end")) break;
      if (IsObjectKeyword(FToken.Source)) {
        object.Children.push_back(ParseObject(Depth + 1));
        continue;
      }
      // The binary form holds an object's properties before its children, so the text must too.
      if (!object.Children.empty()) Expected("'object' or 'end'");
      object.Properties.push_back(ParseProperty(Depth));
    }
    Next();
    return object;
  }

  // At the property's name; Depth is the level of the object or item that owns it.
  FormProperty ParseProperty(int Depth) {
    FormProperty property;
    property.Where = Here();
    property.Name = FToken.Source;
    Next();
    ExpectSymbol('=');
    property.Value = ParseValue(Depth);
    return property;
  }

  FormValue ParseValue(int Depth) {
    // Taken now because parsing the value moves FToken on, and stored at the end because the cases
    // below overwrite the whole of value.
    const FormLocation where = Here();
    FormValue value;
    switch (FToken.Kind) {
      case TokenKind::Integer:
        value = IntegerValue(FToken.Int);
        Next();
        break;
      case TokenKind::Float:
        value = ParseFloat();
        Next();
        break;
      case TokenKind::String:
        value = ParseString();
        break;
      case TokenKind::Identifier:
        value = IdentValue(std::string(FToken.Source));
        Next();
        break;
      case TokenKind::Binary:
        // The bytes can be moved out of the token because Next() replaces it straight away.
        value = BinaryValue(std::move(FToken.Bytes));
        Next();
        break;
      case TokenKind::Symbol:
        if (FToken.Symbol == '[') {
          value = ParseSet();
          break;
        }
        if (FToken.Symbol == '(') {
          // Lists and collections open a new level; a set holds only identifiers and cannot nest,
          // so it needs none.
          value = ParseList(Depth + 1);
          break;
        }
        if (FToken.Symbol == '<') {
          value = ParseCollection(Depth + 1);
          break;
        }
        Expected("a value");
      case TokenKind::End:
        Expected("a value");
    }
    value.Where = where;
    return value;
  }

  // Both spellings are gathered until the last piece, since a late piece can make the whole string
  // wide. In #233 + #300 the second code is above 255, so #233 ends up as the character's two
  // UTF-8 bytes, not as the single byte 233.
  FormValue ParseString() {
    std::string narrow = std::move(FToken.Narrow);
    std::string wide = std::move(FToken.Wide);
    bool isWide = FToken.IsWide;
    Next();
    while (IsSymbol('+')) {
      Next();
      if (FToken.Kind != TokenKind::String) Expected("a string after '+'");
      narrow += FToken.Narrow;
      wide += FToken.Wide;
      isWide = isWide || FToken.IsWide;
      Next();
    }
    if (!isWide) return StringValue(std::move(narrow));
    FormValue value;
    value.Type = TValueType::vaUTF8String;
    value.Str = std::move(wide);
    return value;
  }

  FormValue ParseSet() {
    FormValue value;
    value.Type = TValueType::vaSet;
    Next();
    // The empty set is handled apart so that the loop can demand a member after each comma, which
    // rejects "[fsBold,]".
    if (IsSymbol(']')) {
      Next();
      return value;
    }
    for (;;) {
      if (FToken.Kind != TokenKind::Identifier) Expected("a set member");
      value.Set.emplace_back(FToken.Source);
      Next();
      if (IsSymbol(']')) break;
      if (!IsSymbol(',')) Expected("',' or ']'");
      Next();
    }
    Next();
    return value;
  }

  // Depth is the list's own level.
  FormValue ParseList(int Depth) {
    CheckDepth(Depth);
    FormValue value;
    value.Type = TValueType::vaList;
    Next();
    while (!IsSymbol(')')) {
      // ParseValue would fail at the end of the text as well; this check makes the message name
      // the missing parenthesis.
      if (FToken.Kind == TokenKind::End) Expected("')'");
      // Elements follow one another without commas: ( 'a' 'b' ) has two, while ( 'a' + 'b' ) has
      // one, because ParseString takes the '+'.
      value.List.push_back(ParseValue(Depth));
    }
    Next();
    return value;
  }

  // Depth is the collection's own level; its items are one deeper.
  FormValue ParseCollection(int Depth) {
    CheckDepth(Depth);
    FormValue value;
    value.Type = TValueType::vaCollection;
    Next();
    while (!IsSymbol('>')) {
      if (!IsWord("item")) Expected("'item' or '>'");
      // Checked for each item, even one without properties, while FToken is still at "item" so
      // that the error points there.
      CheckDepth(Depth + 1);
      FormCollectionItem item;
      item.Where = Here();
      Next();
      if (IsSymbol('[')) item.Index = ParseBracketedInteger();
      for (;;) {
        if (FToken.Kind != TokenKind::Identifier || IsObjectKeyword(FToken.Source))
          Expected("'end'");
        if (IsWord("end")) break;
        item.Properties.push_back(ParseProperty(Depth + 1));
      }
      Next();
      value.Items.push_back(std::move(item));
    }
    Next();
    return value;
  }

  FormValue ParseFloat() {
    // The token without its suffix letter.
    std::string_view digits = FToken.Source;
    // from_chars would stop at the letter, and the checks below that the whole text was read would
    // then fail.
    if (FToken.Suffix) digits.remove_suffix(1);
    FormValue value;
    if (FToken.Suffix == 'c') {
      value.Type = TValueType::vaCurrency;
      value.Int = ParseCurrency(digits);
      return value;
    }
    if (FToken.Suffix == 's') {
      float single = 0;
      // Read directly as a float; going through a double would round twice and could give a
      // neighbouring single.
      const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), single);
      if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        Fail("Float out of range");
      value.Type = TValueType::vaSingle;
      value.Float = single;
      return value;
    }
    double number = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
      Fail("Float out of range");
    if (FToken.Suffix == 0) return FloatValue(number);
    value.Type = FToken.Suffix == 'd' ? TValueType::vaDate : TValueType::vaDouble;
    value.Float = number;
    return value;
  }

  // A currency literal as the exact count of ten-thousandths, rounded half away from zero
  // beyond the fourth decimal; no float is involved, so every stored value reads back as is.
  int64_t ParseCurrency(std::string_view Text) {
    bool negative = false;
    if (!Text.empty() && Text[0] == '-') {
      negative = true;
      Text.remove_prefix(1);
    }
    std::string digits;
    // For "1.25" digits becomes "125" and scale 2, giving 12500; for "1.5E3" they are "15" and 6,
    // giving 15000000.
    int64_t scale = 4;  // the value is digits * 10^-scale ten-thousandths
    size_t i = 0;
    for (; i < Text.size() && IsDigit(Text[i]); ++i) digits += Text[i];
    if (i < Text.size() && Text[i] == '.') {
      for (++i; i < Text.size() && IsDigit(Text[i]); ++i) {
        digits += Text[i];
        --scale;
      }
    }
    if (i < Text.size() && (Text[i] == 'e' || Text[i] == 'E')) {
      ++i;
      bool exponentNegative = false;
      if (Text[i] == '+' || Text[i] == '-') exponentNegative = Text[i++] == '-';
      int64_t exponent = 0;
      // Exponents this large already make every value 0 or out of range; capping them keeps
      // the arithmetic below in range.
      for (; i < Text.size(); ++i)
        exponent = std::min<int64_t>(exponent * 10 + (Text[i] - '0'), 100000);
      scale += exponentNegative ? -exponent : exponent;
    }
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) return 0;
    // With leading zeros gone, kept is the true digit count of the result, so more than 20 digits
    // cannot fit 64 bits. The test on kept also bounds the loop below when the exponent is huge.
    digits.erase(0, firstNonZero);
    // Keep the digits above the unit of ten-thousandths, and round by the first one below it.
    const int64_t kept = static_cast<int64_t>(digits.size()) + scale;
    if (kept > 20) Fail("Currency value out of range");
    // The negative range reaches one further, to 2^63.
    const uint64_t limit = negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
    uint64_t value = 0;
    for (int64_t k = 0; k < kept; ++k) {
      const uint64_t digit =
          k < static_cast<int64_t>(digits.size()) ? static_cast<uint64_t>(digits[k] - '0') : 0;
      // Tested before multiplying, so that value * 10 + digit neither passes limit nor wraps.
      if (value > (limit - digit) / 10) Fail("Currency value out of range");
      value = value * 10 + digit;
    }
    // "1.23456" keeps 12345 and the following 6 rounds it to 12346. "0.00005" has kept 0 and
    // rounds up to 1; a negative kept means less than a tenth of a unit, which stays 0.
    if (kept >= 0 && kept < static_cast<int64_t>(digits.size()) && digits[kept] >= '5') {
      if (value == limit) Fail("Currency value out of range");
      ++value;
    }
    // Negated while unsigned, because a magnitude of 2^63 has no positive int64_t to negate.
    return static_cast<int64_t>(negative ? 0 - value : value);
  }
};

}  // namespace

FormObject ParseTextForm(std::string_view Text) {
  return Parser(Text).ParseForm();
}

// The text is parsed to its end before any writing starts, so a syntax error throws without
// producing partial binary output.
std::vector<uint8_t> TextFormToBinary(std::string_view Text) {
  return WriteBinaryForm(ParseTextForm(Text));
}
