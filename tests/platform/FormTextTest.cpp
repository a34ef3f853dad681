/*
 * Checks a converter between the text and binary forms of a form tree by comparing whole outputs
 * exactly. The small helpers build the expected bytes and text around one property value, and
 * table-driven tests push each row through the compiler, the printer or both. Stored fixture files
 * cover a complete form, while later tables cover alternative spellings, error messages with
 * positions, nesting limits and trees the printer must refuse. The tests share no mutable state
 * and can run in any order, but the fixture tests need values.txt and values.bin to stay in step.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/FormTree.h"
#include "tests/TestSupport.h"

namespace {

// Binary mode keeps line ends as they are on disk, which matters because the fixture tests compare
// bytes and columns. A file that cannot be opened records a failure with its path but does not
// stop the test, so the caller goes on with an empty string.
std::string LoadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  EXPECT_TRUE(In) << Path;
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

std::string ValuesTxt() {
  return LoadFile(VINTARO_TEST_DATA "/forms/values.txt");
}
// The bytes pass through a std::string, and the iterator pair then converts each char to uint8_t,
// so a char holding 0xFF gives 255 whether or not char is signed.
std::vector<uint8_t> ValuesBin() {
  const std::string Bytes = LoadFile(VINTARO_TEST_DATA "/forms/values.bin");
  return {Bytes.begin(), Bytes.end()};
}

// Takes a list of numbers because many encodings contain zero bytes, and a string built from a
// plain literal would stop at the first one.
std::string Raw(std::initializer_list<uint8_t> Bytes) {
  return {Bytes.begin(), Bytes.end()};
}
std::string Short(const std::string& Text) {
  return ShortString(Text);
}
std::string Le(uint64_t Value, int Count) {
  return LittleEndian(Value, Count);
}
// Expected extended values come from the library's own DoubleToExtended, so the rows that use this
// check that compiler and printer agree with that conversion, not the ten-byte layout by itself.
std::string ExtendedBytes(double Value) {
  const std::array<uint8_t, 10> Bytes = DoubleToExtended(Value);
  return {Bytes.begin(), Bytes.end()};
}

// The binary form of "object F: TForm" with one property P of the given value bytes, and its
// text form with the given value text.
std::vector<uint8_t> BinaryWithP(const std::string& ValueBytes) {
  // The first zero ends the property list and the second the empty child list. For the value bytes
  // 02 01 the result is TPF0, 05 TForm, 01 F, 01 P, 02 01, 00 00. The zeros are appended as chars,
  // since a "\0" literal would append nothing.
  return ToBytes("TPF0" + Short("TForm") + Short("F") + Short("P") + ValueBytes + '\0' + '\0');
}
std::string TextWithP(const std::string& ValueText) {
  return "object F: TForm\n  P = " + ValueText + "\nend\n";
}

std::string ToText(const std::vector<uint8_t>& Bytes) {
  return BinaryFormToText(Bytes.data(), Bytes.size());
}

// ---------------------------------------------------------------------------------------------
// The fixture

TEST(FormTextFixture, CompilesToTheFixtureBytes) {
  // Compares every byte of the compiled form, so a change to values.txt needs the matching change
  // in values.bin.
  EXPECT_EQ(TextFormToBinary(ValuesTxt()), ValuesBin());
}

// Our printer lays the fixture out as values.txt does, except that it breaks the long string
// into pieces of 64 characters.
TEST(FormTextFixture, PrintsTheFixtureInOurLayout) {
  std::string Expected = ValuesTxt();
  // The leading spaces and the equals sign tie the search to the property line itself, not to some
  // other place where the word occurs.
  const size_t Start = Expected.find("  Long = ");
  const size_t End = Expected.find('\n', Start);
  const std::string Piece(64, 'a');
  // Swaps the single long line for four pieces of 64 characters and one of 7, 263 in all. End
  // points at the line feed, which stays in place, so the text after it joins on unchanged.
  Expected.replace(Start, End - Start,
                   "  Long =\n    '" + Piece + "' +\n    '" + Piece + "' +\n    '" + Piece +
                       "' +\n    '" + Piece + "' +\n    'aaaaaaa'");
  EXPECT_EQ(ToText(ValuesBin()), Expected);
}

// The indexes and positions below are tied to the layout of values.txt: adding, removing or moving
// a line there means updating them here.
TEST(FormTextFixture, RecordsLinesAndColumns) {
  const FormObject Root = ParseTextForm(ValuesTxt());
  EXPECT_EQ(Root.Where.Line, 1);
  EXPECT_EQ(Root.Where.Column, 1);
  const FormProperty& Caption = Root.Properties[12];
  // Stops the test at once if the property order has shifted, so that the position checks do not
  // report confusing numbers for some other property.
  ASSERT_EQ(Caption.Name, "Caption");
  EXPECT_EQ(Caption.Where.Describe(), "line 14, column 3");
  // A property and its value carry separate positions. Two spaces, the seven letters of Caption
  // and " = " fill twelve columns, so the value begins at column 13.
  EXPECT_EQ(Caption.Value.Where.Describe(), "line 14, column 13");
  const FormObject& Child = Root.Children.at(0);
  EXPECT_EQ(Child.Where.Describe(), "line 30, column 3");
  const FormValue& Items = Child.Properties.at(1).Value;
  // Collection items and list elements record their own positions too, not that of the value that
  // holds them.
  EXPECT_EQ(Items.Items.at(2).Where.Describe(), "line 41, column 7");
  EXPECT_EQ(Root.Properties[23].Value.List.at(1).Where.Describe(), "line 27, column 5");
}

// ---------------------------------------------------------------------------------------------
// Every value type, both ways

// Each row is a value as the printer writes it and the bytes it stands for: the text must compile
// to the bytes, the bytes must print as the text, and each must survive the trip through the
// other form.
TEST(FormTextRoundTrip, EveryValueTypeBothWays) {
  struct Case {
    const char* Name;
    // A leading line feed marks a value that the printer starts on its own line below the equals
    // sign.
    std::string Text;
    // Holds the type byte and the payload, without the form around them, which BinaryWithP adds.
    std::string Bytes;
  };
  // 300 characters are more than the one-byte length of a short string can count, so the value
  // needs the four-byte length of vaLString. Printed, it makes four pieces of 64 and one of 44.
  const std::string Long(300, 'x');
  // Makes text whose character and byte counts differ: 70 characters are 140 bytes. The printer
  // must break after 64 characters, leaving 6, where counting bytes would break after 32.
  const auto Zets = [](int Count) {
    std::string Text;
    for (int I = 0; I < Count; ++I) Text += "\xC5\xBC";  // U+017C, two bytes in UTF-8
    return Text;
  };
  // Numbers are stored low byte first: 1000 is 0x03E8 and becomes 03 E8 03 with its type byte.
  // Currency is a 64-bit count of ten-thousandths, so 1.5c is 15000. The suffixes s, f, d and c
  // keep single, double, date and currency apart from a plain float. In a collection, an optional
  // index comes before the 01 that opens an item, one zero ends the item's properties and a
  // further zero ends the collection.
  const std::vector<Case> Cases = {
      {"vaInt8", "-5", Raw({0x02, 0xFB})},
      {"vaInt16", "1000", Raw({0x03, 0xE8, 0x03})},
      {"vaInt32", "-2147483648", Raw({0x04, 0x00, 0x00, 0x00, 0x80})},
      {"vaInt64", "-9223372036854775808", Raw({0x13}) + Le(uint64_t{1} << 63, 8)},
      {"vaInt64 just past vaInt32", "2147483648", Raw({0x13}) + Le(uint64_t{1} << 31, 8)},
      {"vaExtended quarter", "0.25", Raw({0x05}) + ExtendedBytes(0.25)},
      {"vaExtended negative", "-1.5", Raw({0x05}) + ExtendedBytes(-1.5)},
      {"vaExtended huge", "1.0E300", Raw({0x05}) + ExtendedBytes(1e300)},
      {"vaExtended pi", "3.14159", Raw({0x05}) + ExtendedBytes(3.14159)},
      {"vaExtended small", "1.0E-5", Raw({0x05}) + ExtendedBytes(1e-5)},
      {"vaExtended whole", "100.0", Raw({0x05}) + ExtendedBytes(100.0)},
      {"vaExtended minus zero", "-0.0", Raw({0x05}) + ExtendedBytes(-0.0)},
      {"vaExtended smallest denormal", "5.0E-324",
       Raw({0x05}) + ExtendedBytes(std::numeric_limits<double>::denorm_min())},
      {"vaSingle", "1.5s", Raw({0x0F, 0x00, 0x00, 0xC0, 0x3F})},
      {"vaSingle tenth", "0.1s", Raw({0x0F, 0xCD, 0xCC, 0xCC, 0x3D})},
      {"vaSingle large", "3.4028235E38s",
       Raw({0x0F}) + Le(std::bit_cast<uint32_t>(std::numeric_limits<float>::max()), 4)},
      {"vaDouble", "0.1f", Raw({0x15}) + Le(std::bit_cast<uint64_t>(0.1), 8)},
      {"vaDouble minus zero", "-0.0f", Raw({0x15}) + Le(std::bit_cast<uint64_t>(-0.0), 8)},
      {"vaDate", "45000.5d", Raw({0x11}) + Le(std::bit_cast<uint64_t>(45000.5), 8)},
      {"vaCurrency", "1.5c", Raw({0x10}) + Le(15000, 8)},
      {"vaCurrency smallest step", "-0.0001c", Raw({0x10}) + Le(static_cast<uint64_t>(-1), 8)},
      {"vaCurrency zero", "0.0c", Raw({0x10}) + Le(0, 8)},
      {"vaCurrency lowest", "-922337203685477.5808c", Raw({0x10}) + Le(uint64_t{1} << 63, 8)},
      {"vaCurrency highest", "922337203685477.5807c",
       Raw({0x10}) + Le(static_cast<uint64_t>(INT64_MAX), 8)},
      {"vaString", "'It''s'", Raw({0x06}) + Short("It's")},
      {"vaString with codes", "'a'#9#200'b'", Raw({0x06, 0x04, 'a', 9, 200, 'b'})},
      {"vaString of codes only", "#0#13#10", Raw({0x06, 0x03, 0, 13, 10})},
      {"vaString empty", "''", Raw({0x06, 0x00})},
      {"vaLString",
       "\n    '" + Long.substr(0, 64) + "' +\n    '" + Long.substr(64, 64) + "' +\n    '" +
           Long.substr(128, 64) + "' +\n    '" + Long.substr(192, 64) + "' +\n    '" +
           Long.substr(256) + "'",
       Raw({0x0C}) + Le(300, 4) + Long},
      {"vaUTF8String", "'zażółć'#9",
       Raw({0x14}) + Le(11, 4) + "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\t"},
      {"vaUTF8String beyond the BMP", "'\xF0\x9F\x98\x80'",
       Raw({0x14}) + Le(4, 4) + "\xF0\x9F\x98\x80"},
      {"long vaUTF8String breaks between characters, not bytes",
       "\n    '" + Zets(64) + "' +\n    '" + Zets(6) + "'", Raw({0x14}) + Le(140, 4) + Zets(70)},
      {"vaIdent", "alClient", Raw({0x07}) + Short("alClient")},
      {"vaIdent dotted", "Form1.Button1Click", Raw({0x07}) + Short("Form1.Button1Click")},
      {"vaFalse", "False", Raw({0x08})},
      {"vaTrue", "True", Raw({0x09})},
      {"vaNil", "nil", Raw({0x0D})},
      {"vaSet", "[akLeft, akTop]", Raw({0x0B}) + Short("akLeft") + Short("akTop") + '\0'},
      {"vaSet empty", "[]", Raw({0x0B, 0x00})},
      {"vaList", "(\n    1\n    'a'\n    (\n      nil)\n    ())",
       Raw({0x01, 0x02, 0x01, 0x06, 0x01, 'a', 0x01, 0x0D, 0x00, 0x01, 0x00, 0x00})},
      {"vaCollection",
       "<\n    item\n      A = 1\n    end\n    item [3]\n    end\n    item [-70000]\n    end>",
       Raw({0x0E, 0x01}) + Short("A") + Raw({0x02, 0x01, 0x00, 0x02, 0x03, 0x01, 0x00, 0x04}) +
           Le(static_cast<uint64_t>(-70000), 4) + Raw({0x01, 0x00, 0x00})},
      {"vaCollection empty", "<>", Raw({0x0E, 0x00})},
      {"vaBinary", "{01020A}", Raw({0x0A}) + Le(3, 4) + Raw({1, 2, 10})},
      {"vaBinary empty", "{}", Raw({0x0A}) + Le(0, 4)},
      {"vaBinary over several lines",
       "{\n    " + std::string(64, 'F') + "\n    " + std::string(64, 'F') + "\n    00}",
       Raw({0x0A}) + Le(65, 4) + std::string(64, '\xFF') + '\0'},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // TextWithP would leave a space after the equals sign, and the printer writes none when the
    // value begins on the next line, so such rows need their own frame.
    const std::string Text =
        C.Text[0] == '\n' ? "object F: TForm\n  P =" + C.Text + "\nend\n" : TextWithP(C.Text);
    const std::vector<uint8_t> Bytes = BinaryWithP(C.Bytes);
    EXPECT_EQ(TextFormToBinary(Text), Bytes);
    EXPECT_EQ(ToText(Bytes), Text);
    // Binary -> text -> binary, and text -> binary -> text -> binary.
    EXPECT_EQ(TextFormToBinary(ToText(Bytes)), Bytes);
    const std::vector<uint8_t> Compiled = TextFormToBinary(Text);
    // Starts from the compiler's output instead of the hand-written bytes, so a fault in either
    // direction shows up under the row's name.
    EXPECT_EQ(TextFormToBinary(ToText(Compiled)), Bytes);
  }
}

// The object header: the prefix flags and the child position.
TEST(FormTextRoundTrip, ObjectHeadersBothWays) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Bytes;
  };
  // One zero for an empty property list and one for an empty child list. The count constructor is
  // needed because a literal of zeros would convert to an empty string.
  const std::string End2 = std::string(2, '\0');
  // A prefix byte is 0xF0 plus flags: 1 for inherited, 2 for a child position, 4 for inline. F3 is
  // therefore an inherited object with a position, and the position follows as a typed integer: 03
  // 38 FF is -200 in 16 bits. An object without a name still stores an empty short string, and the
  // last zero in the child row closes the root's child list.
  const std::vector<Case> Cases = {
      {"named", "object F: TForm\nend\n", Short("TForm") + Short("F") + End2},
      {"unnamed", "object TForm\nend\n", Short("TForm") + Short("") + End2},
      {"inherited", "inherited F: TForm\nend\n", Raw({0xF1}) + Short("TForm") + Short("F") + End2},
      {"inline", "inline F: TForm\nend\n", Raw({0xF4}) + Short("TForm") + Short("F") + End2},
      {"child position",
       "object F: TForm\n  object C: TChild [3]\n  end\n  inherited TChild [-200]\n  end\nend\n",
       Short("TForm") + Short("F") + '\0' + Raw({0xF2, 0x02, 0x03}) + Short("TChild") + Short("C") +
           End2 + Raw({0xF3, 0x03, 0x38, 0xFF}) + Short("TChild") + Short("") + End2 + '\0'},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<uint8_t> Bytes = ToBytes("TPF0" + C.Bytes);
    EXPECT_EQ(TextFormToBinary(C.Text), Bytes);
    EXPECT_EQ(ToText(Bytes), C.Text);
  }
}

// What the text has no way to tell apart comes back in the one way the text is read.
TEST(FormTextRoundTrip, NormalisesWhatTheTextCannotTellApart) {
  struct Case {
    const char* Name;
    // Valid input that the printer itself would not lead back to, as the text drops the detail
    // that sets it apart.
    std::vector<uint8_t> Bytes;
    std::vector<uint8_t> Normalised;
  };
  const std::string Head = "TPF0" + Short("TForm") + Short("F");
  // A double has 53 significant bits and the extended format 64, so the low 11 bits start as zero.
  // Putting 0xAB in the lowest byte adds 171 units, less than half of the 2048 that separate
  // neighbouring doubles here, so rounding returns to the double for 1/3.
  std::array<uint8_t, 10> Third = DoubleToExtended(1.0 / 3.0);
  Third[0] = 0xAB;  // 1/3 to the full 64 bits, which no double holds
  // Wide strings count UTF-16 units but UTF-8 strings count bytes: three units for "Za" and U+017C
  // become four bytes, and a surrogate pair of two units also becomes four. Text that is pure
  // ASCII and short falls back to vaString, and an integer takes the smallest type that holds it,
  // so a 64-bit 5 becomes 02 05.
  const std::vector<Case> Cases = {
      {"vaWString becomes vaUTF8String",
       BinaryWithP(Raw({0x12}) + Le(3, 4) + Raw({'Z', 0, 'a', 0, 0x7C, 0x01})),
       BinaryWithP(Raw({0x14}) + Le(4, 4) + "Za\xC5\xBC")},
      {"vaWString surrogate pair",
       BinaryWithP(Raw({0x12}) + Le(2, 4) + Raw({0x3D, 0xD8, 0x00, 0xDE})),
       BinaryWithP(Raw({0x14}) + Le(4, 4) + "\xF0\x9F\x98\x80")},
      {"ASCII vaWString becomes vaString",
       BinaryWithP(Raw({0x12}) + Le(2, 4) + Raw({'a', 0, 'b', 0})),
       BinaryWithP(Raw({0x06}) + Short("ab"))},
      {"ASCII vaUTF8String becomes vaString", BinaryWithP(Raw({0x14}) + Le(2, 4) + "ab"),
       BinaryWithP(Raw({0x06}) + Short("ab"))},
      {"short vaLString becomes vaString", BinaryWithP(Raw({0x0C}) + Le(2, 4) + "ab"),
       BinaryWithP(Raw({0x06}) + Short("ab"))},
      {"wide integer becomes the smallest", BinaryWithP(Raw({0x13}) + Le(5, 8)),
       BinaryWithP(Raw({0x02, 0x05}))},
      {"empty prefix is left out",
       ToBytes("TPF0" + Raw({0xF0}) + Short("TForm") + Short("F") + '\0' + '\0'),
       ToBytes(Head + '\0' + '\0')},
      {"extended beyond a double becomes the nearest double",
       BinaryWithP(Raw({0x05}) + std::string(Third.begin(), Third.end())),
       BinaryWithP(Raw({0x05}) + ExtendedBytes(1.0 / 3.0))},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(TextFormToBinary(ToText(C.Bytes)), C.Normalised);
  }
  // The wide string keeps its text: Str is its UTF-8 form either way.
  const std::vector<uint8_t> Wide = Cases[0].Bytes;
  // Reads the first row directly, without going through text, so the vaWString row must stay first
  // in the table.
  EXPECT_EQ(ReadBinaryForm(Wide.data(), Wide.size()).Properties[0].Value.Str, "Za\xC5\xBC");
}

// Spellings the printer does not use but people write.
TEST(FormTextParser, ReadsOtherSpellings) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Bytes;
  };
  // These rows run in one direction, since the printer would choose another spelling. A full
  // 16-digit hexadecimal number is taken as a 64-bit pattern, so all F digits mean -1 and shrink
  // to 02 FF. Currency rounds halves away from zero: 0.00005c is half a step and becomes 1. Code
  // 200 stays one byte in a narrow string, but next to a wide piece it is the character U+00C8 and
  // becomes C3 88.
  const std::vector<Case> Cases = {
      {"hexadecimal", "$10000", Raw({0x04, 0x00, 0x00, 0x01, 0x00})},
      {"negative hexadecimal", "-$80", Raw({0x02, 0x80})},
      {"hexadecimal 64-bit pattern", "$FFFFFFFFFFFFFFFF", Raw({0x02, 0xFF})},
      {"leading zeros", "007", Raw({0x02, 0x07})},
      {"keywords in any case", "true", Raw({0x09})},
      {"nil in capitals", "NIL", Raw({0x0D})},
      {"exponent with sign", "2.5E+2", Raw({0x05}) + ExtendedBytes(250.0)},
      {"suffix in capitals", "1.5S", Raw({0x0F, 0x00, 0x00, 0xC0, 0x3F})},
      {"currency with exponent", "1.5E2c", Raw({0x10}) + Le(1500000, 8)},
      {"currency rounds half up", "0.00005c", Raw({0x10}) + Le(1, 8)},
      {"currency rounds below half down", "0.000049999c", Raw({0x10}) + Le(0, 8)},
      {"negative currency rounds away from zero", "-0.00005c",
       Raw({0x10}) + Le(static_cast<uint64_t>(-1), 8)},
      {"currency far below a step", "1.0E-30c", Raw({0x10}) + Le(0, 8)},
      {"string pieces", "'ab' + 'c'", Raw({0x06}) + Short("abc")},
      {"string pieces across lines", "'ab'\n    +\n    #99", Raw({0x06}) + Short("abc")},
      {"hexadecimal character code", "#$41'b'", Raw({0x06}) + Short("Ab")},
      {"code above 255 makes a wide string", "'x'#$141", Raw({0x14}) + Le(3, 4) + "x\xC5\x81"},
      {"a wide piece makes the whole string wide", "#200 + '\xC5\x81'",
       Raw({0x14}) + Le(4, 4) + "\xC3\x88\xC5\x81"},
      {"binary over lines with spaces", "{01 02\n    0a\r\n  }",
       Raw({0x0A}) + Le(3, 4) + Raw({1, 2, 10})},
      {"set without spaces", "[a,b]", Raw({0x0B}) + Short("a") + Short("b") + '\0'},
      {"identifier with underscore", "_x1", Raw({0x07}) + Short("_x1")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(TextFormToBinary(TextWithP(C.Text)), BinaryWithP(C.Bytes));
  }

  // Whitespace, line ends and a byte order mark are all layout.
  EXPECT_EQ(TextFormToBinary("\xEF\xBB\xBF object\tF :TForm\r\r\nP=1 end \n\n"),
            BinaryWithP(Raw({0x02, 0x01})));
  // Keywords match in any case here as well, and the last one may end the text without a line
  // feed.
  EXPECT_EQ(TextFormToBinary("OBJECT F: TForm\n  P = 1\nEnd"), BinaryWithP(Raw({0x02, 0x01})));
}

// The examples of the format description, from text.
TEST(FormTextParser, CompilesTheFormatDescriptionExamples) {
  struct Case {
    std::string Text;
    std::string Bytes;
  };
  // 383 is 0x017F, too large for one signed byte, so it takes two: 7F 01. 8794333 is 0x8630DD and
  // needs the four-byte type. A dotted name such as Font.Style is stored as one short string, dot
  // included.
  for (const Case& C : std::vector<Case>{
           {"ClientHeight = 383", Short("ClientHeight") + Raw({0x03, 0x7F, 0x01})},
           {"Color = 8794333", Short("Color") + Raw({0x04, 0xDD, 0x30, 0x86, 0x00})},
           {"Font.Style = [fsBold]", Short("Font.Style") + Raw({0x0B}) + Short("fsBold") + '\0'},
           {"Font.Style = []", Short("Font.Style") + Raw({0x0B, 0x00})},
       }) {
    SCOPED_TRACE(C.Text);
    // The frame is spelled out here because BinaryWithP fixes the property name, while these rows
    // bring their own.
    EXPECT_EQ(TextFormToBinary("object F: TForm\n  " + C.Text + "\nend\n"),
              ToBytes("TPF0" + Short("TForm") + Short("F") + C.Bytes + '\0' + '\0'));
  }
}

// ---------------------------------------------------------------------------------------------
// Errors

TEST(FormTextParser, ReportsErrorsWithLineAndColumn) {
  struct Case {
    const char* Name;
    std::string Text;
    // Compared in full, so changing the wording or the position of an error means changing its
    // row.
    std::string Message;
  };
  const std::string Form = "object F: TForm\n  ";
  // A malformed string, number or binary block is reported where that token or piece starts, but
  // an unexpected token or a bad hex digit at its own place. In 'abc'#13' the first quote is at
  // column 13 and the unclosed one at 21. Currency is checked after rounding:
  // 922337203685477.58075c scales to 9223372036854775807.5, which rounds one past the largest
  // 64-bit value. The NUL row passes its length, 17, because the string would otherwise end before
  // the zero byte.
  const std::vector<Case> Cases = {
      {"empty text", "", "Expected 'object' but found end of text on line 1, column 1"},
      {"not an object", "P = 1", "Expected 'object' but found 'P' on line 1, column 1"},
      {"missing object name", "object : TForm\nend",
       "Expected an object name or a class name but found ':' on line 1, column 8"},
      {"missing class name", "object F: 1\nend",
       "Expected a class name but found '1' on line 1, column 11"},
      {"bad child position", "object F: TForm [x]\nend",
       "Expected an integer but found 'x' on line 1, column 18"},
      {"unclosed child position", "object F: TForm [1\nend",
       "Expected ']' but found 'end' on line 2, column 1"},
      {"missing end", Form + "P = 1\n", "Expected 'end' but found end of text on line 3, column 1"},
      {"missing end of a child", Form + "object C: TChild\nend\n",
       "Expected 'end' but found end of text on line 4, column 1"},
      {"not a property", Form + "= 1\nend", "Expected 'end' but found '=' on line 2, column 3"},
      {"missing equals sign", Form + "P 1\nend", "Expected '=' but found '1' on line 2, column 5"},
      {"missing value", Form + "P = )\nend", "Expected a value but found ')' on line 2, column 7"},
      {"value at the end",
       Form + "P =", "Expected a value but found end of text on line 2, column 6"},
      {"property after a child", Form + "object C: TChild\n  end\n  P = 1\nend",
       "Expected 'object' or 'end' but found 'P' on line 4, column 3"},
      {"text after the form", "object F: TForm\nend\nx",
       "Text after the end of the form on line 3, column 1"},
      {"second root object", "object F: TForm\nend\nobject G: TForm\nend",
       "Text after the end of the form on line 3, column 1"},
      {"unterminated string", Form + "Caption = 'abc\nend",
       "Unterminated string on line 2, column 13"},
      {"unterminated string at the end", Form + "Caption = 'abc''",
       "Unterminated string on line 2, column 13"},
      {"unterminated second piece", Form + "Caption = 'abc'#13'",
       "Unterminated string on line 2, column 21"},
      {"missing code after #", Form + "P = #\nend",
       "Expected a character code after '#' on line 2, column 7"},
      {"missing hex code after #$", Form + "P = #$x\nend",
       "Expected a character code after '#' on line 2, column 7"},
      {"code beyond Unicode", Form + "P = 'a'#1114112\nend",
       "Character code out of range on line 2, column 10"},
      {"very long code", Form + "P = #99999999999999999999999\nend",
       "Character code out of range on line 2, column 7"},
      {"surrogate code", Form + "P = #55296\nend",
       "Character code is a UTF-16 surrogate on line 2, column 7"},
      {"missing piece after +", Form + "P = 'a' +\nend",
       "Expected a string after '+' but found 'end' on line 3, column 1"},
      {"odd hex digits", Form + "P = {123}\nend",
       "Odd number of hex digits in binary data on line 2, column 7"},
      {"non-hex digit", Form + "P = {12G4}\nend",
       "Invalid character 'G' in binary data on line 2, column 10"},
      {"unterminated binary", Form + "P = {1234\n", "Unterminated binary data on line 2, column 7"},
      {"integer too large", Form + "P = 9223372036854775808\nend",
       "Integer out of range on line 2, column 7"},
      {"integer too small", Form + "P = -9223372036854775809\nend",
       "Integer out of range on line 2, column 7"},
      {"hex beyond 64 bits", Form + "P = $10000000000000000\nend",
       "Integer out of range on line 2, column 7"},
      {"lone dollar", Form + "P = $\nend", "Invalid number on line 2, column 7"},
      {"letters after digits", Form + "P = 12abc\nend", "Invalid number on line 2, column 7"},
      {"float without fraction digits", Form + "P = 5.\nend", "Invalid number on line 2, column 7"},
      {"float with a bad suffix", Form + "P = 1.5x\nend", "Invalid number on line 2, column 7"},
      {"exponent without digits", Form + "P = 1.5E\nend", "Invalid number on line 2, column 7"},
      {"float too large", Form + "P = 1.0E999\nend", "Float out of range on line 2, column 7"},
      {"single too large", Form + "P = 1.0E39s\nend", "Float out of range on line 2, column 7"},
      {"currency too large", Form + "P = 922337203685477.5808c\nend",
       "Currency value out of range on line 2, column 7"},
      {"currency rounding past the top", Form + "P = 922337203685477.58075c\nend",
       "Currency value out of range on line 2, column 7"},
      {"currency with a huge exponent", Form + "P = 1.0E99999999999999999999c\nend",
       "Currency value out of range on line 2, column 7"},
      {"set member that is a number", Form + "P = [1]\nend",
       "Expected a set member but found '1' on line 2, column 8"},
      {"set without comma", Form + "P = [a b]\nend",
       "Expected ',' or ']' but found 'b' on line 2, column 10"},
      {"unclosed list", Form + "P = (1\nend",
       "Expected ')' but found end of text on line 3, column 4"},
      {"unknown word in a collection", Form + "P = <foo>\nend",
       "Expected 'item' or '>' but found 'foo' on line 2, column 8"},
      {"item without end", Form + "P = <item A = 1>\nend",
       "Expected 'end' but found '>' on line 2, column 18"},
      {"object inside an item", Form + "P = <item object = 1 end>\nend",
       "Expected 'end' but found 'object' on line 2, column 13"},
      {"bad item index", Form + "P = <item [a] end>\nend",
       "Expected an integer but found 'a' on line 2, column 14"},
      {"invalid character", Form + "P = @\nend", "Invalid character '@' on line 2, column 7"},
      {"control character", Form + "P = \x01\nend", "Invalid character #1 on line 2, column 7"},
      {"minus without digits", Form + "P = -x\nend", "Invalid character '-' on line 2, column 7"},
      {"long identifier", Form + "P = " + std::string(256, 'a') + "\nend",
       "Identifier longer than 255 characters on line 2, column 7"},
      {"columns count characters, not bytes", Form + "P = 'za\xC5\xBC\xC3\xB3' @\nend",
       "Invalid character '@' on line 2, column 14"},
      {"CR LF line ends", "object F: TForm\r\n  P = @\r\nend",
       "Invalid character '@' on line 2, column 7"},
      {"lone CR line ends", "object F: TForm\r\r  P = @\rend",
       "Invalid character '@' on line 3, column 7"},
      {"NUL byte", std::string("object F: TForm\n\0", 17),
       "Invalid character #0 on line 2, column 1"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Parses without compiling, so each message has to come from reading the text and not from
    // writing the binary form.
    EXPECT_EQ(MessageOf<EParserError>([&] { ParseTextForm(C.Text); }), C.Message);
  }
}

TEST(FormTextParser, LimitsNesting) {
  const auto NestedLists = [](int Count) {
    return "object F: TForm\n  P = " + std::string(static_cast<size_t>(Count), '(') +
           std::string(static_cast<size_t>(Count), ')') + "\nend\n";
  };
  // Count is the number of objects below the root. The closing loop runs once more than the
  // opening one because the root needs its own end.
  const auto NestedObjects = [](int Count) {
    std::string Text = "object F: TForm\n";
    for (int I = 0; I < Count; ++I) Text += "object TChild\n";
    for (int I = 0; I <= Count; ++I) Text += "end\n";
    return Text;
  };
  // Each round opens a collection and an item inside it, which take two levels together, hence the
  // halved counts below. Those counts suit an even limit: with 64, 31 rounds pass and 32 fail,
  // while an odd limit would give the same count for both.
  const auto NestedCollections = [](int Count) {
    std::string Text = "object F: TForm\n";
    for (int I = 0; I < Count; ++I) Text += "P = <item\n";
    for (int I = 0; I < Count; ++I) Text += "end>\n";
    return Text + "end\n";
  };
  // The limit is the binary reader's, so that whatever compiles also reads.
  for (const std::string& Text : {NestedLists(kFormMaxDepth - 1), NestedObjects(kFormMaxDepth - 1),
                                  NestedCollections((kFormMaxDepth - 1) / 2)}) {
    // Each text sits just under the limit, and compiling it is half the check: the result must
    // then be accepted by the binary reader.
    const std::vector<uint8_t> Bytes = TextFormToBinary(Text);
    EXPECT_NO_THROW(ReadBinaryForm(Bytes.data(), Bytes.size()));
  }
  // Ends before the line number because the texts below fail at different places.
  const std::string TooDeep = Format("Nested deeper than %d levels on line ", kFormMaxDepth);
  // The first three texts go just past the limit. Those with 100000 levels must end in the same
  // error, which they can do only if the parser stops at the limit instead of following the
  // nesting down.
  for (const std::string& Text :
       {NestedLists(kFormMaxDepth), NestedObjects(kFormMaxDepth),
        NestedCollections(kFormMaxDepth / 2), NestedLists(100000), NestedObjects(100000)}) {
    EXPECT_NE(MessageOf<EParserError>([&] { ParseTextForm(Text); }).find(TooDeep),
              std::string::npos);
  }
  // The form itself takes one level, so the parenthesis with number kFormMaxDepth is the first one
  // refused. The first stands at column 7, so with a limit of 64 the error would be at column 70.
  EXPECT_EQ(MessageOf<EParserError>([&] { ParseTextForm(NestedLists(kFormMaxDepth)); }),
            Format("Nested deeper than %d levels on line 2, column %d", kFormMaxDepth,
                   7 + kFormMaxDepth - 1));
}

// The printer refuses a tree it cannot write so that it reads back the same, rather than print
// text that reads back as something else or not at all.
TEST(FormTextPrinter, RefusesWhatTheTextCannotHold) {
  struct Case {
    const char* Name;
    FormObject Form;
    // A fragment that the message must contain, not the whole text. Some rows include the path to
    // the faulty value as well.
    std::string Message;
  };
  // Wraps the value in an otherwise valid form, so a refusal can be put down to the value alone.
  const auto WithValue = [](FormValue Value) {
    FormObject Form;
    Form.ClassName = "TForm";
    Form.Name = "F";
    Form.Properties.push_back({"P", std::move(Value), {}});
    return Form;
  };
  // Sets the type and the number directly, which allows pairs the type cannot hold, such as 1e300
  // in a single.
  const auto Typed = [](TValueType Type, double Float) {
    FormValue Value;
    Value.Type = Type;
    Value.Float = Float;
    return Value;
  };
  const auto Ident = [](const std::string& Name) {
    FormValue Value;
    Value.Type = TValueType::vaIdent;
    Value.Str = Name;
    return Value;
  };
  // Gives the form a harmless integer property, leaving the class name, object name or flags as
  // the reason for the refusal.
  const auto Named = [&](const std::string& ClassName, const std::string& Name, uint8_t Flags) {
    FormObject Form = WithValue(IntegerValue(1));
    Form.ClassName = ClassName;
    Form.Name = Name;
    Form.Flags = Flags;
    return Form;
  };
  const double Infinity = std::numeric_limits<double>::infinity();
  FormValue Big = FloatValue(0);
  // The bytes run from low to high: exponent 0x7FFE with only the top mantissa bit set, which is 2
  // to the power 16383. That is finite as an extended but far above the largest double, so the
  // printer has no double to write for it.
  Big.Extended = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};
  FormValue Set;
  Set.Type = TValueType::vaSet;
  // The first member is valid, which shows that the check goes on past it and names the member at
  // fault.
  Set.Set = {"ok", "9lives"};
  FormValue LoneSurrogate;
  LoneSurrogate.Type = TValueType::vaWString;
  // 0xD800 is the first half of a surrogate pair and nothing follows it, so the string has no
  // UTF-8 form.
  LoneSurrogate.WStr = u"a\xD800";
  FormObject ReservedName = WithValue(IntegerValue(1));
  // Keywords ignore case, so a property line starting with End would be read as the end of the
  // object.
  ReservedName.Properties[0].Name = "End";
  FormObject ItemReserved = WithValue(IntegerValue(1));
  FormValue Items;
  Items.Type = TValueType::vaCollection;
  // Puts the reserved name one level down, to check that item properties are tested too and that
  // the path in the message gives the item's index, as in F.P[0].Object.
  Items.Items.resize(1);
  Items.Items[0].Properties.push_back({"Object", IntegerValue(1), {}});
  ItemReserved.Properties[0].Value = Items;
  FormObject PositionWithoutFlag = WithValue(IntegerValue(1));
  // The flags stay at their default, so the tree holds a position that its header does not
  // announce.
  PositionWithoutFlag.ChildPos = 1;

  // Inherited and inline each have a keyword of their own, but an object header starts with just
  // one, so the pair is refused although either alone can be written. The identifier TRUE is
  // refused because it would come back as the boolean.
  const std::vector<Case> Cases = {
      {"NaN", WithValue(FloatValue(std::nan(""))), "Error writing F.P: a float that is not finite"},
      {"infinite double", WithValue(Typed(TValueType::vaDouble, Infinity)), "not finite"},
      {"infinite date", WithValue(Typed(TValueType::vaDate, -Infinity)), "not finite"},
      {"single beyond its range", WithValue(Typed(TValueType::vaSingle, 1e300)), "not finite"},
      {"extended beyond a double", WithValue(Big), "not finite"},
      {"identifier spelling True", WithValue(Ident("TRUE")),
       "would read back as a different value"},
      {"identifier spelling nil", WithValue(Ident("nil")), "would read back as a different value"},
      {"identifier with a space", WithValue(Ident("two words")), "is not one in the text form"},
      {"empty identifier", WithValue(Ident("")), "is not one in the text form"},
      {"set member", WithValue(Set), "the set member '9lives' is not an identifier"},
      {"lone surrogate", WithValue(LoneSurrogate), "unpaired UTF-16 surrogate"},
      {"vaNull", WithValue(FormValue{}), "vaNull is not a value"},
      {"reserved property name", ReservedName, "Error writing F.End: the property name"},
      {"reserved name in an item", ItemReserved, "Error writing F.P[0].Object: the property name"},
      {"empty class name", Named("", "F", 0), "the class name '' is not an identifier"},
      {"object name", Named("TForm", "1a", 0), "the object name '1a' is not an identifier"},
      {"inherited and inline", Named("TForm", "F", ffInherited | ffInline), "have no text form"},
      {"unknown flag", Named("TForm", "F", 8), "have no text form"},
      {"position without its flag", PositionWithoutFlag,
       "the child position and its flag disagree"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Message = MessageOf<EWriteError>([&] { PrintTextForm(C.Form); });
    // Searches for the fragment and prints the full message when it is absent, since the
    // comparison alone would show only two positions.
    EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
  }
}

}  // namespace
