// The text form's lexer, shared by its parser and its printer, and the syntax of the text form
// with the choices this program makes where the format leaves room:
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
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formtext {

inline bool IsLetter(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}
inline bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}
inline bool IsIdentChar(char C) {
  return IsLetter(C) || IsDigit(C) || C == '.';
}

// "object", "inherited" or "inline", in any case.
bool IsObjectKeyword(std::string_view Word);
// Words that start or end an object's body, and so cannot be property names.
bool IsReservedName(std::string_view Word);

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

// Reads the text form token by token. Every error is an EParserError naming the line and the
// column.
class Lexer {
 public:
  explicit Lexer(std::string_view Text);

  // Throws EParserError("<What> on line <Line>, column <Column>").
  [[noreturn]] void Fail(const std::string& What, int Line, int Column) const;
  // The next token; at the end of the text, a token of kind End.
  Token Next();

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
  void Advance();
  void SkipSpace();
  void LexNumber(Token& T);
  // After the integer digits of a float, at its '.'.
  void LexFloatRest(Token& T);
  // Quoted pieces and #nnn codes that follow each other without space form one token.
  void LexString(Token& T);
  void LexBinary(Token& T);
};

}  // namespace formtext
