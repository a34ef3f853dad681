/*
 * Checks the binary form reader and writer against a fixture file, against byte strings built by
 * hand and against damaged input. Read() turns bytes into a FormObject tree, the tests look into
 * that tree with Prop() or hand it to WriteBinaryForm, and the resulting bytes are compared with
 * the expected ones. MakeForm() wraps property and child bytes in a fixed header, so the byte
 * offsets in the expected error messages can be worked out by counting from 12. The floating point
 * tests stand apart and convert between doubles and ten-byte extended values in both directions.
 * The tests share no changing state, so they can run in any order.
 */
#include <bit>
#include <cmath>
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

// A file that cannot be opened is recorded as a failure, but EXPECT_TRUE does not stop the test:
// the caller then gets an empty vector. The braces in the return pick the iterator-range
// constructor, since stream iterators cannot become single bytes.
std::vector<uint8_t> LoadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  EXPECT_TRUE(In) << Path;
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ValuesBin() {
  return LoadFile(VINTARO_TEST_DATA "/forms/values.bin");
}

// Byte strings are built as std::string, which reads well with literals, and converted at the
// end. Raw() gives bytes by value, where a "\x.." literal would swallow following hex letters.
std::string Raw(std::initializer_list<uint8_t> Bytes) {
  // Builds the string from the iterator range, so zero bytes are kept and the length is the number
  // of values given.
  return {Bytes.begin(), Bytes.end()};
}
std::string Short(const std::string& Text) {
  return ShortString(Text);
}

// A form of class TForm named F with the given property bytes and child bytes. Its first
// property's name starts at byte 12.
std::vector<uint8_t> MakeForm(const std::string& Properties, const std::string& Children = "") {
  // The signature takes bytes 0 to 3, the class name 4 to 9 (length byte and five letters) and the
  // object name 10 and 11, which puts the properties at 12. The first zero ends the property list
  // and the second the child list. Both must be added as the char '\0', because a "\0" literal
  // would append nothing.
  return ToBytes("TPF0" + Short("TForm") + Short("F") + Properties + '\0' + Children + '\0');
}

// Passes the exact size along, so the reader's limit is the end of the vector. Bad input leaves
// here as an EReadError.
FormObject Read(const std::vector<uint8_t>& Bytes) {
  return ReadBinaryForm(Bytes.data(), Bytes.size());
}

// Returns a reference into the given vector, so the tree it belongs to must outlive the result.
// Names are compared with case, and the first match wins.
const FormProperty& Prop(const std::vector<FormProperty>& Properties, const std::string& Name) {
  for (const FormProperty& P : Properties)
    if (P.Name == Name) return P;
  ADD_FAILURE() << "no property " << Name;
  // Static, so that the reference stays valid after the return. The caller goes on with an empty
  // property and the test reports further mismatches instead of crashing.
  static const FormProperty Missing;
  return Missing;
}

// ---------------------------------------------------------------------------------------------
// The fixture written by another implementation.

TEST(FormBinaryFixture, ReadsEveryValueAsTheTextSays) {
  const FormObject Root = Read(ValuesBin());
  EXPECT_EQ(Root.ClassName, "TSampleForm");
  EXPECT_EQ(Root.Name, "Sample");
  EXPECT_EQ(Root.Flags, 0);
  // The 25 are the eleven integers, Ratio, the nine string-like values and Font.Style, Anchors,
  // Lines and Data, all checked below. A property added to the fixture needs a higher count here
  // and a check of its own.
  EXPECT_EQ(Root.Properties.size(), 25u);

  struct IntCase {
    const char* Name;
    TValueType Type;
    int64_t Value;
  };
  // The values sit on both sides of the limits between integer types: 127 still fits one byte
  // while 128 takes two, and 32767 fits two while 32768 takes four. The stored type is checked as
  // well as the number, since the writer has to reproduce it.
  for (const IntCase& C : std::vector<IntCase>{
           {"Left", TValueType::vaInt8, 0},
           {"Top", TValueType::vaInt8, -1},
           {"Width", TValueType::vaInt8, 127},
           {"Height", TValueType::vaInt16, 128},
           {"Tag", TValueType::vaInt16, -129},
           {"HelpContext", TValueType::vaInt16, 32767},
           {"ClientWidth", TValueType::vaInt32, 32768},
           {"ClientHeight", TValueType::vaInt32, -32769},
           {"Color", TValueType::vaInt32, 8794333},
           {"Big", TValueType::vaInt32, 2147483647},
           {"Huge", TValueType::vaInt64, 4294967296},
       }) {
    SCOPED_TRACE(C.Name);
    const FormValue& V = Prop(Root.Properties, C.Name).Value;
    EXPECT_EQ(V.Type, C.Type) << ValueTypeName(V.Type);
    EXPECT_EQ(V.Int, C.Value);
  }

  const FormValue& Ratio = Prop(Root.Properties, "Ratio").Value;
  EXPECT_EQ(Ratio.Type, TValueType::vaExtended);
  // The value holds the ten raw bytes and also a converted double. Both are checked, because
  // either could be wrong alone. 0.25 is a power of two, so an exact comparison is sound.
  EXPECT_EQ(ExtendedToDouble(Ratio.Extended), 0.25);
  EXPECT_EQ(Ratio.Float, 0.25);

  struct StrCase {
    const char* Name;
    TValueType Type;
    std::string Value;
  };
  // For vaFalse, vaTrue and vaNil the type alone carries the value, and Str must stay empty. The
  // string of 263 letters is too long for a one-byte length and so comes as a vaLString.
  for (const StrCase& C : std::vector<StrCase>{
           {"Caption", TValueType::vaString, "It's a string"},
           {"Hint", TValueType::vaString, "Tab\tand\r\nline"},
           {"Long", TValueType::vaLString, std::string(263, 'a')},
           {"Empty", TValueType::vaString, ""},
           {"BorderStyle", TValueType::vaIdent, "bsNone"},
           {"OnCreate", TValueType::vaIdent, "FormCreate"},
           {"Visible", TValueType::vaFalse, ""},
           {"Enabled", TValueType::vaTrue, ""},
           {"PopupMenu", TValueType::vaNil, ""},
       }) {
    SCOPED_TRACE(C.Name);
    const FormValue& V = Prop(Root.Properties, C.Name).Value;
    EXPECT_EQ(V.Type, C.Type) << ValueTypeName(V.Type);
    EXPECT_EQ(V.Str, C.Value);
  }

  const FormValue& Style = Prop(Root.Properties, "Font.Style").Value;
  EXPECT_EQ(Style.Type, TValueType::vaSet);
  EXPECT_EQ(Style.Set, (std::vector<std::string>{"fsBold", "fsItalic"}));
  EXPECT_EQ(Prop(Root.Properties, "Anchors").Value.Type, TValueType::vaSet);
  EXPECT_TRUE(Prop(Root.Properties, "Anchors").Value.Set.empty());

  const FormValue& Lines = Prop(Root.Properties, "Lines").Value;
  // ASSERT rather than EXPECT where elements are indexed next: it leaves the test at once, so a
  // short list cannot lead to a read outside the vector.
  ASSERT_EQ(Lines.Type, TValueType::vaList);
  ASSERT_EQ(Lines.List.size(), 3u);
  EXPECT_EQ(Lines.List[0].Str, "one");
  EXPECT_EQ(Lines.List[1].Type, TValueType::vaInt8);
  EXPECT_EQ(Lines.List[1].Int, 2);
  EXPECT_EQ(Lines.List[2].Str, "three");

  const FormValue& Data = Prop(Root.Properties, "Data").Value;
  EXPECT_EQ(Data.Type, TValueType::vaBinary);
  EXPECT_EQ(Data.Bytes, (std::vector<uint8_t>{3, 0, 0, 0, 1, 2, 3, 4}));

  ASSERT_EQ(Root.Children.size(), 1u);
  const FormObject& Child = Root.Children[0];
  EXPECT_EQ(Child.ClassName, "TChild");
  EXPECT_EQ(Child.Name, "Child");
  const FormValue& Items = Prop(Child.Properties, "Items").Value;
  ASSERT_EQ(Items.Type, TValueType::vaCollection);
  ASSERT_EQ(Items.Items.size(), 3u);
  // An item without an index must show as having none, which is different from an index of 0.
  EXPECT_FALSE(Items.Items[0].Index.has_value());
  EXPECT_EQ(Prop(Items.Items[1].Properties, "Caption").Value.Str, "Time");
  EXPECT_EQ(Prop(Items.Items[1].Properties, "Width").Value.Int, 80);
  const FormValue& Stored = Prop(Items.Items[2].Properties, "StoredItem").Value;
  EXPECT_EQ(Stored.Type, TValueType::vaBinary);
  // The leading 5, 0, 0, 0 is part of the value: all nine bytes are kept as they are, with nothing
  // stripped from the front.
  EXPECT_EQ(Stored.Bytes, (std::vector<uint8_t>{5, 0, 0, 0, 'H', 'e', 'l', 'l', 'o'}));

  ASSERT_EQ(Child.Children.size(), 1u);
  const FormValue& Empty = Prop(Child.Children[0].Properties, "Empty").Value;
  EXPECT_EQ(Empty.Type, TValueType::vaCollection);
  EXPECT_TRUE(Empty.Items.empty());
}

TEST(FormBinaryFixture, RecordsTheOffsetOfEachPiece) {
  const FormObject Root = Read(ValuesBin());
  // The root object starts right after the four signature bytes.
  EXPECT_EQ(Root.Where.Offset, 4u);
  const FormProperty& Caption = Prop(Root.Properties, "Caption");
  EXPECT_EQ(Caption.Where.Offset, 162u);
  // A property's offset is that of its name and a value's is that of its type byte. "Caption"
  // takes a length byte and seven letters, so the value is at 162 + 8 = 170.
  EXPECT_EQ(Caption.Value.Where.Offset, 170u);
  EXPECT_EQ(Caption.Value.Where.Describe(), "byte 170");
  // "Lines" is at 595: its name, the list's type byte, the 5 bytes of 'one', then the 2.
  EXPECT_EQ(Prop(Root.Properties, "Lines").Value.List[1].Where.Offset, 607u);
  const FormObject& Child = Root.Children[0];
  EXPECT_EQ(Child.Where.Offset, 636u);
  // "Items" is at 664, its collection's type byte at 670 and the first item's vaList after it.
  const FormValue& Items = Prop(Child.Properties, "Items").Value;
  EXPECT_EQ(Items.Where.Offset, 670u);
  EXPECT_EQ(Items.Items[0].Where.Offset, 671u);
  EXPECT_EQ(Items.Items[0].Properties[0].Where.Offset, 672u);
  EXPECT_EQ(Child.Children[0].Where.Offset, 777u);
}

TEST(FormBinaryFixture, WritesTheFixtureBackByteForByte) {
  const std::vector<uint8_t> Bytes = ValuesBin();
  // Comparing whole files also covers what the checks on single values leave out, such as the
  // order of properties and the chosen type of each value. The tree must keep enough to rebuild
  // all of it.
  EXPECT_EQ(WriteBinaryForm(Read(Bytes)), Bytes);
}

TEST(FormBinaryFixture, IgnoresBytesAfterTheRootObject) {
  std::vector<uint8_t> Bytes = ValuesBin();
  const std::vector<uint8_t> Original = Bytes;
  // The added bytes must neither cause an error nor end up in the tree, so the result is compared
  // with the copy taken before they were added.
  Bytes.insert(Bytes.end(), {0xFF, 0x16, 'x'});
  EXPECT_EQ(WriteBinaryForm(Read(Bytes)), Original);
}

// ---------------------------------------------------------------------------------------------
// Exact bytes

TEST(FormBinaryWriter, WritesThePropertiesOfTheFormatDescription) {
  struct Case {
    const char* Name;
    FormProperty Property;
    std::string Bytes;
  };
  FormValue Bold;
  Bold.Type = TValueType::vaSet;
  Bold.Set = {"fsBold"};
  FormValue NoStyle;
  NoStyle.Type = TValueType::vaSet;
  // Integers are stored with the lowest byte first: 383 is 0x017F and becomes 7F 01 after its type
  // byte, and 8794333 is 0x008630DD and becomes DD 30 86 00. A set is a run of short strings ended
  // by a zero byte, so an empty set is its type byte and that zero.
  const std::vector<Case> Cases = {
      {"ClientHeight",
       {"ClientHeight", IntegerValue(383), {}},
       Short("ClientHeight") + Raw({0x03, 0x7F, 0x01})},
      {"Color",
       {"Color", IntegerValue(8794333), {}},
       Short("Color") + Raw({0x04, 0xDD, 0x30, 0x86, 0x00})},
      {"Style",
       {"Font.Style", Bold, {}},
       Short("Font.Style") + Raw({0x0B}) + Short("fsBold") + '\0'},
      {"EmptyStyle", {"Font.Style", NoStyle, {}}, Short("Font.Style") + Raw({0x0B, 0x00})},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    FormObject Form;
    Form.ClassName = "TForm";
    Form.Name = "F";
    Form.Properties.push_back(C.Property);
    // The class and object name set above must match those in MakeForm(), otherwise the headers
    // differ and each case fails.
    EXPECT_EQ(WriteBinaryForm(Form), MakeForm(C.Bytes));
  }
}

TEST(FormBinaryWriter, ValueHelpersPickTheSmallestType) {
  struct Case {
    int64_t Value;
    TValueType Type;
  };
  // Each limit is tested with the last value that fits and the first that does not. The values
  // just outside the 32-bit range are computed as int64_t, since INT32_MAX + 1 in int would
  // overflow.
  for (const Case& C : std::vector<Case>{
           {0, TValueType::vaInt8},
           {-128, TValueType::vaInt8},
           {127, TValueType::vaInt8},
           {128, TValueType::vaInt16},
           {-129, TValueType::vaInt16},
           {32767, TValueType::vaInt16},
           {-32768, TValueType::vaInt16},
           {32768, TValueType::vaInt32},
           {-32769, TValueType::vaInt32},
           {INT32_MAX, TValueType::vaInt32},
           {INT32_MIN, TValueType::vaInt32},
           {int64_t{INT32_MAX} + 1, TValueType::vaInt64},
           {int64_t{INT32_MIN} - 1, TValueType::vaInt64},
           {INT64_MIN, TValueType::vaInt64},
       }) {
    EXPECT_EQ(IntegerValue(C.Value).Type, C.Type) << C.Value;
  }
  // 255 is the largest length that fits the single length byte of a vaString, so one more byte
  // needs vaLString.
  EXPECT_EQ(StringValue(std::string(255, 'x')).Type, TValueType::vaString);
  EXPECT_EQ(StringValue(std::string(256, 'x')).Type, TValueType::vaLString);
  // The three reserved words are matched without regard to case and only as whole words: "Nile"
  // begins like "Nil" but stays an identifier with its spelling kept.
  EXPECT_EQ(IdentValue("TRUE").Type, TValueType::vaTrue);
  EXPECT_EQ(IdentValue("false").Type, TValueType::vaFalse);
  EXPECT_EQ(IdentValue("Nil").Type, TValueType::vaNil);
  EXPECT_EQ(IdentValue("Nile").Type, TValueType::vaIdent);
  EXPECT_EQ(IdentValue("Nile").Str, "Nile");
}

// An object's prefix and a collection item's index: readers must take them, and a tree that has
// them writes them back as they were.
TEST(FormBinaryWriter, RoundTripsPrefixesAndItemIndexes) {
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  // An object with no properties and no children; the two zeros end those two lists. It has no
  // prefix of its own, so the cases can put one in front.
  const std::string Child = Short("TChild") + Short("C") + '\0' + '\0';
  // Positions and indexes come in several widths, and the writer must give back the width it was
  // given. In the last case the three items have a one-byte index of 7, no index, and an
  // eight-byte index in which just the highest byte is set.
  for (const Case& C : std::vector<Case>{
           {"inherited", "TPF0" + Raw({0xF1}) + Short("TForm") + Short("F") + '\0' + '\0'},
           {"inline", "TPF0" + Raw({0xF4}) + Short("TForm") + Short("F") + '\0' + '\0'},
           {"child position",
            "TPF0" + Short("TForm") + Short("F") + '\0' + Raw({0xF2, 0x02, 0x03}) + Child + '\0'},
           {"inherited at a wide position", "TPF0" + Short("TForm") + Short("F") + '\0' +
                                                Raw({0xF3, 0x03, 0x00, 0x01}) + Child + '\0'},
           {"item indexes", "TPF0" + Short("TForm") + Short("F") + Short("Items") +
                                Raw({0x0E, 0x02, 0x07, 0x01, 0x00, 0x01, 0x00, 0x13}) +
                                std::string(7, '\0') + Raw({0x40, 0x01, 0x00, 0x00}) + '\0' + '\0'},
       }) {
    SCOPED_TRACE(C.Name);
    const std::vector<uint8_t> Bytes = ToBytes(C.Bytes);
    EXPECT_EQ(WriteBinaryForm(Read(Bytes)), Bytes);
  }

  const FormObject Form = Read(ToBytes("TPF0" + Short("TForm") + Short("F") + '\0' +
                                       Raw({0xF2, 0x03, 0x00, 0x01}) + Child + '\0'));
  // Reading and writing could agree on a wrong meaning and still give the same bytes, so the
  // parsed fields are checked too. The position bytes 00 01 are 256, lowest byte first, which also
  // shows that a two-byte position is read whole.
  EXPECT_EQ(Form.Children[0].Flags, ffChildPos);
  EXPECT_EQ(Form.Children[0].ChildPos, 256);
}

// A class name of 240 bytes or more starts with a byte that looks like a prefix; the writer
// gives such a name an empty prefix so it reads back.
TEST(FormBinaryWriter, LongClassNamesGetAPrefix) {
  FormObject Form;
  // One letter and 239 more make 240 bytes, the shortest length whose length byte, 0xF0, could be
  // taken for a prefix.
  Form.ClassName = "T" + std::string(239, 'x');
  const std::vector<uint8_t> Bytes = WriteBinaryForm(Form);
  EXPECT_EQ(Bytes[4], 0xF0);
  // Byte 4 would be 0xF0 as a prefix and as a bare length of 240 alike, so it is this read back
  // that tells the two apart.
  EXPECT_EQ(Read(Bytes).ClassName, Form.ClassName);
  Form.ClassName.pop_back();
  // With 239 bytes the length byte stays below 0xF0, no prefix is needed, and byte 4 is the length
  // itself.
  EXPECT_EQ(WriteBinaryForm(Form)[4], 239);
}

TEST(FormBinaryWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* Name;
    FormValue Value;
    std::string PropertyName;
    const char* Message;
  };
  FormValue TooLongString;
  TooLongString.Type = TValueType::vaString;
  TooLongString.Str = std::string(256, 'x');
  // IntegerValue picks a two-byte type for 200. Forcing vaInt8 afterwards makes a value that the
  // helpers would not build, as one signed byte ends at 127.
  FormValue WideInt8 = IntegerValue(200);
  WideInt8.Type = TValueType::vaInt8;
  FormValue EmptyMember;
  EmptyMember.Type = TValueType::vaSet;
  EmptyMember.Set = {"a", ""};
  // A default FormValue has type 0, which the writer refuses both as a property's value and inside
  // a list. In the list it is the second element, hence the path F.P[1].
  FormValue Null;
  FormValue NullInList;
  NullInList.Type = TValueType::vaList;
  NullInList.List = {IntegerValue(1), Null};
  const std::vector<Case> Cases = {
      {"vaString over 255 bytes", TooLongString, "P",
       "Error writing F.P: a vaString is longer than 255 bytes"},
      {"integer wider than its type", WideInt8, "P", "Error writing F.P: 200 does not fit vaInt8"},
      {"empty set member", EmptyMember, "P", "Error writing F.P: a set member has no name"},
      {"vaNull value", Null, "P", "Error writing F.P: value type 0 cannot be written"},
      {"vaNull in a list", NullInList, "P", "Error writing F.P[1]: value type 0 cannot be written"},
      {"name over 255 bytes", IntegerValue(1), std::string(256, 'n'),
       "a name or short string is longer than 255 bytes"},
      {"no name", IntegerValue(1), "", "Error writing F.: a property has no name"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    FormObject Form;
    Form.ClassName = "TForm";
    Form.Name = "F";
    Form.Properties.push_back({C.PropertyName, C.Value, {}});
    // Searches for the text instead of comparing the whole message, because the case with the
    // overlong name pins down just part of it.
    EXPECT_NE(MessageOf<EWriteError>([&] { WriteBinaryForm(Form); }).find(C.Message),
              std::string::npos);
  }

  FormObject NoClass;
  EXPECT_EQ(MessageOf<EWriteError>([&] { WriteBinaryForm(NoClass); }),
            "Error writing an object: it has no class name");
  FormObject FlagWithoutPosition;
  FlagWithoutPosition.ClassName = "TForm";
  // The flag announces a position that was not set. Writing it would give a prefix with no number
  // after it, so the writer has to refuse.
  FlagWithoutPosition.Flags = ffChildPos;
  EXPECT_EQ(MessageOf<EWriteError>([&] { WriteBinaryForm(FlagWithoutPosition); }),
            "Error writing TForm: the child position and its flag disagree");
}

// ---------------------------------------------------------------------------------------------
// Extended floats

std::array<uint8_t, 10> Extended(uint16_t SignAndExponent, uint64_t Mantissa) {
  std::array<uint8_t, 10> Bytes{};
  for (int I = 0; I < 8; ++I) Bytes[I] = static_cast<uint8_t>(Mantissa >> (8 * I));
  Bytes[8] = static_cast<uint8_t>(SignAndExponent);
  Bytes[9] = static_cast<uint8_t>(SignAndExponent >> 8);
  return Bytes;
}

TEST(FormExtended, ConvertsDoublesExactly) {
  struct Case {
    const char* Name;
    double Value;
    std::array<uint8_t, 10> Bytes;
  };
  // An extended value stores its leading 1 as bit 63 of the mantissa, whereas a double leaves it
  // implied. This constant alone is therefore a mantissa of 1.0.
  constexpr uint64_t One = uint64_t{1} << 63;
  // The exponent is stored plus 0x3FFF, so 0.25, which is 2^-2, gets 0x3FFD. The largest double
  // has 53 one bits at the top of the mantissa, hence the shift by 11. Denormal doubles become
  // normalized extended values: the smallest, 2^-1074, gets the exponent 0x3FFF - 1074 = 0x3BCD.
  const std::vector<Case> Cases = {
      {"quarter", 0.25, Extended(0x3FFD, One)},
      {"one", 1.0, Extended(0x3FFF, One)},
      {"minus one and a half", -1.5, Extended(0xBFFF, One | One >> 1)},
      {"zero", 0.0, Extended(0, 0)},
      {"minus zero", -0.0, Extended(0x8000, 0)},
      {"largest", std::numeric_limits<double>::max(), Extended(0x43FE, ~uint64_t{0} << 11)},
      {"smallest normal", std::numeric_limits<double>::min(), Extended(0x3C01, One)},
      {"smallest denormal", std::numeric_limits<double>::denorm_min(), Extended(0x3BCD, One)},
      {"largest denormal",
       std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min(),
       Extended(0x3C00, ~uint64_t{0} << 12)},
      {"infinity", std::numeric_limits<double>::infinity(), Extended(0x7FFF, One)},
      {"minus infinity", -std::numeric_limits<double>::infinity(), Extended(0xFFFF, One)},
      {"quiet NaN", std::bit_cast<double>(uint64_t{0x7FF8000000000000}),
       Extended(0x7FFF, One | One >> 1)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(DoubleToExtended(C.Value), C.Bytes);
    // Compares bits, because as numbers 0.0 equals -0.0 and a NaN does not equal itself: a lost
    // sign would pass and a correct NaN would fail.
    EXPECT_EQ(std::bit_cast<uint64_t>(ExtendedToDouble(C.Bytes)), std::bit_cast<uint64_t>(C.Value));
  }
}

// Extended values with more precision or range than a double round to the nearest double, ties to
// even, in the normal and in the denormal range alike.
TEST(FormExtended, RoundsToTheNearestDouble) {
  struct Case {
    const char* Name;
    std::array<uint8_t, 10> Bytes;
    double Expected;
  };
  constexpr uint64_t One = uint64_t{1} << 63;
  const double Denormal = std::numeric_limits<double>::denorm_min();
  // A double keeps 53 of the 64 mantissa bits, so the low 11 are rounded away and bit 10 alone is
  // exactly half a step. 3u << 10 is one and a half steps above 1.0 and goes to the even
  // neighbour, two steps or 2^-51. In the denormal range the step is fixed: exponent 0x3BCE with
  // mantissa 1.25 is 2.5 steps and gives 2, while 1.75 is 3.5 steps and gives 4.
  const std::vector<Case> Cases = {
      {"tie rounds down to even", Extended(0x3FFF, One | 1u << 10), 1.0},
      {"above the tie rounds up", Extended(0x3FFF, One | 1u << 10 | 1), 1.0 + 0x1p-52},
      {"tie rounds up to even", Extended(0x3FFF, One | 3u << 10), 1.0 + 0x1p-51},
      {"below the tie rounds down", Extended(0x3FFF, One | 0x3FF), 1.0},
      {"rounding carries into the exponent", Extended(0x3FFF, ~uint64_t{0}), 2.0},
      {"a third", Extended(0x3FFD, 0xAAAAAAAAAAAAAAAB), 1.0 / 3.0},
      {"beyond the largest double", Extended(0x4400, One), std::numeric_limits<double>::infinity()},
      {"rounds up to infinity", Extended(0x43FE, ~uint64_t{0}),
       std::numeric_limits<double>::infinity()},
      {"largest extended", Extended(0x7FFE, ~uint64_t{0}), std::numeric_limits<double>::infinity()},
      {"half the smallest denormal is a tie to zero", Extended(0x3BCC, One), 0.0},
      {"just above half the smallest denormal", Extended(0x3BCC, One | 1), Denormal},
      {"a tie between denormals rounds down to even", Extended(0x3BCE, One | One >> 2),
       2 * Denormal},
      {"a tie between denormals rounds up to even", Extended(0x3BCE, One | 3 * (One >> 2)),
       4 * Denormal},
      {"far below the denormals", Extended(0x3B00, One), 0.0},
      {"negative far below", Extended(0xBB00, One), -0.0},
      {"extended denormal", Extended(0x0000, 1), 0.0},
      {"unnormal reads as its value", Extended(0x3FFF, One >> 1), 0.5},
      {"denormals round up into the normals", Extended(0x3C00, ~uint64_t{0}),
       std::numeric_limits<double>::min()},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(std::bit_cast<uint64_t>(ExtendedToDouble(C.Bytes)),
              std::bit_cast<uint64_t>(C.Expected));
  }
  // Tested with isnan, which leaves the exact bits of the NaN open. The second value has bit 63
  // clear and must still come out as a NaN, not as an infinity or a number.
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Extended(0x7FFF, One | 1))));
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Extended(0x7FFF, 1))));
}

// ---------------------------------------------------------------------------------------------
// Bad input

// Every cut of the fixture is a form that ends early: each must fail with a message that says
// where, and none may crash or read past the end (the sanitizer build checks the latter).
TEST(FormBinaryBadInput, EveryTruncationOfTheFixtureFails) {
  const std::vector<uint8_t> Bytes = ValuesBin();
  for (size_t Length = 0; Length < Bytes.size(); ++Length) {
    SCOPED_TRACE(Length);
    // A copy of exactly Length bytes, so that a read past the end is a heap overflow.
    const std::vector<uint8_t> Cut(Bytes.begin(), Bytes.begin() + static_cast<ptrdiff_t>(Length));
    const std::string Message = MessageOf<EReadError>([&] { Read(Cut); });
    // With fewer than four bytes the signature is incomplete, and that is reported as a wrong
    // format at byte 0 and not as an early end.
    if (Length < 4) {
      EXPECT_EQ(Message, "Error at byte 0: Invalid stream format");
    } else {
      // What stands before the offset depends on how far the reader got, so the two fixed parts of
      // the message are searched for separately.
      EXPECT_NE(Message.find(": Stream read error"), std::string::npos) << Message;
      EXPECT_NE(Message.find(" at byte "), std::string::npos) << Message;
    }
  }
  // 171 bytes end right after Caption's type byte at 170. The length byte is the first one
  // lacking, and the message must name its offset and the property being read.
  const std::vector<uint8_t> Cut(Bytes.begin(), Bytes.begin() + 171);
  EXPECT_EQ(MessageOf<EReadError>([&] { Read(Cut); }),
            "Error reading Sample.Caption at byte 171: Stream read error");
}

TEST(FormBinaryBadInput, FailsWithTheOffsetAndWhatWasRead) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::string Message;
  };
  const std::string X = Short("X");  // the property at byte 12; its value's type is at byte 14
  // For values with a four-byte length, the length is at bytes 15 to 18 and the content starts at
  // 19. A negative length is reported at 15, one that exceeds the input at 19. The two closing
  // zeros from MakeForm() count as remaining bytes: a vaBinary of 6 has three bytes and those two,
  // and so fails by one. Cases that must end sooner use ToBytes directly.
  const std::vector<Case> Cases = {
      {"empty input", {}, "Error at byte 0: Invalid stream format"},
      {"wrong signature", ToBytes("TPF1" + Short("TForm") + Short("F") + '\0' + '\0'),
       "Error at byte 0: Invalid stream format"},
      {"no class name", ToBytes("TPF0" + std::string(3, '\0')),
       "Error at byte 4: Invalid stream format"},
      {"child position that is not an integer",
       ToBytes("TPF0" + Raw({0xF2, 0x06, 0x01, 0x31}) + Short("TForm") + Short("F") + '\0' + '\0'),
       "Error at byte 5: Invalid stream format"},
      {"unknown value type", MakeForm(X + Raw({22})),
       "Error reading F.X at byte 14: Invalid property value"},
      {"highest value type byte", MakeForm(X + Raw({0xFF})),
       "Error reading F.X at byte 14: Invalid property value"},
      {"vaNull as a value", MakeForm(X + Raw({0x00})),
       "Error reading F.X at byte 14: Invalid property value"},
      {"short extended", ToBytes("TPF0" + Short("TForm") + Short("F") + X + Raw({0x05, 1, 2, 3})),
       "Error reading F.X at byte 15: Stream read error"},
      {"vaBinary longer than what remains", MakeForm(X + Raw({0x0A, 0x06, 0, 0, 0, 1, 2, 3})),
       "Error reading F.X at byte 19: Stream read error"},
      {"vaBinary of 0x7FFFFFFF bytes", MakeForm(X + Raw({0x0A, 0xFF, 0xFF, 0xFF, 0x7F, 1})),
       "Error reading F.X at byte 19: Stream read error"},
      {"vaBinary of negative length", MakeForm(X + Raw({0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 1})),
       "Error reading F.X at byte 15: Invalid property value"},
      {"vaLString longer than what remains", MakeForm(X + Raw({0x0C, 10, 0, 0, 0}) + "abc"),
       "Error reading F.X at byte 19: Stream read error"},
      {"vaLString of 0x7FFFFFFF bytes", MakeForm(X + Raw({0x0C, 0xFF, 0xFF, 0xFF, 0x7F}) + "abc"),
       "Error reading F.X at byte 19: Stream read error"},
      {"vaLString of negative length", MakeForm(X + Raw({0x0C, 0x00, 0x00, 0x00, 0x80}) + "abc"),
       "Error reading F.X at byte 15: Invalid property value"},
      {"vaUTF8String of negative length", MakeForm(X + Raw({0x14, 0xFE, 0xFF, 0xFF, 0xFF})),
       "Error reading F.X at byte 15: Invalid property value"},
      {"vaUTF8String longer than what remains", MakeForm(X + Raw({0x14, 0x09, 0, 0, 0}) + "abc"),
       "Error reading F.X at byte 19: Stream read error"},
      {"vaWString longer than what remains", MakeForm(X + Raw({0x12, 4, 0, 0, 0, 'a', 0, 'b', 0})),
       "Error reading F.X at byte 19: Stream read error"},
      {"vaWString count that doubles past 2^31",
       MakeForm(X + Raw({0x12, 0x00, 0x00, 0x00, 0x40, 'a', 0})),
       "Error reading F.X at byte 19: Stream read error"},
      {"vaWString of 0x7FFFFFFF units", MakeForm(X + Raw({0x12, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0})),
       "Error reading F.X at byte 19: Stream read error"},
      {"vaWString of negative count", MakeForm(X + Raw({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0})),
       "Error reading F.X at byte 15: Invalid property value"},
      {"short string running past the end", MakeForm(X + Raw({0x06, 200}) + "abc"),
       "Error reading F.X at byte 16: Stream read error"},
      {"property name running past the end", MakeForm(Raw({0x30}) + "ab"),
       "Error reading F at byte 13: Stream read error"},
      {"set member running past the end", MakeForm(X + Raw({0x0B, 0x05}) + "ab"),
       "Error reading F.X at byte 16: Stream read error"},
      {"form ending inside a list",
       ToBytes("TPF0" + Short("TForm") + Short("F") + X + Raw({0x01, 0x02, 0x05})),
       "Error reading F.X at byte 17: Stream read error"},
      {"bad value inside a list", MakeForm(X + Raw({0x01, 0x02, 0x05, 0x16, 0x00})),
       "Error reading F.X[1] at byte 17: Invalid property value"},
      {"item without its vaList", MakeForm(X + Raw({0x0E, 0x02, 0x05, 0x06, 0x00, 0x00})),
       "Error reading F.X[0] at byte 17: Invalid property value"},
      {"item index that is not an integer", MakeForm(X + Raw({0x0E, 0x06, 0x00, 0x01, 0x00, 0x00})),
       "Error reading F.X[0] at byte 15: Invalid property value"},
      {"bad value inside an item", MakeForm(X + Raw({0x0E, 0x01}) + Short("Y") + Raw({0x16})),
       "Error reading F.X[0].Y at byte 18: Invalid property value"},
      {"bad value in a child object",
       MakeForm("", Short("TChild") + Short("Kid") + Short("Z") + Raw({0x17, 0x00, 0x00})),
       "Error reading Kid.Z at byte 26: Invalid property value"},
      {"child object ending early", MakeForm("", Short("TChild")),
       "Error reading TChild at byte 21: Stream read error"},
      {"unnamed child names its class",
       MakeForm("", Short("TChild") + Short("") + Short("Z") + Raw({0x17, 0x00, 0x00})),
       "Error reading TChild.Z at byte 23: Invalid property value"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The whole message is compared, so a change in wording, path or offset shows up here. In
    // "child object ending early" the class name fills bytes 13 to 19, MakeForm's last zero at 20
    // is taken as an empty object name, and the input ends at 21.
    EXPECT_EQ(MessageOf<EReadError>([&] { Read(C.Bytes); }), C.Message);
  }
}

// Nesting is limited to kFormMaxDepth levels, the root object being the first: the limit itself
// reads, one more level fails with a message, and a hostile depth never reaches the stack's end.
TEST(FormBinaryBadInput, LimitsNesting) {
  // Each 0x01 opens a list as the first element of the one before, and each zero closes one. With
  // the root object, Count lists make Count + 1 levels.
  const auto NestedLists = [](int Count) {
    return MakeForm(Short("X") + std::string(static_cast<size_t>(Count), '\x01') +
                    std::string(static_cast<size_t>(Count), '\0'));
  };
  const auto NestedObjects = [](int Count) {
    std::string Children;
    // Each child has an empty name and a zero for its empty property list. Its child list stays
    // open, so the next child lands inside it, and the zeros added after the loop close them all.
    for (int I = 0; I < Count; ++I) Children += Short("TChild") + Short("") + '\0';
    Children += std::string(static_cast<size_t>(Count), '\0');
    return MakeForm("", Children);
  };
  // A collection and its item are two levels.
  const auto NestedCollections = [](int Count) {
    std::string Properties;
    for (int I = 0; I < Count; ++I) Properties += Short("X") + Raw({0x0E, 0x01});
    // Two zeros for each round: one ends the item's properties, the other its collection.
    Properties += std::string(2 * static_cast<size_t>(Count), '\0');
    return MakeForm(Properties);
  };
  // The root uses one level, so kFormMaxDepth - 1 lists or objects reach the limit exactly.
  // Collections use two each, so half that number stays within it.
  EXPECT_NO_THROW(Read(NestedLists(kFormMaxDepth - 1)));
  EXPECT_NO_THROW(Read(NestedObjects(kFormMaxDepth - 1)));
  EXPECT_NO_THROW(Read(NestedCollections((kFormMaxDepth - 1) / 2)));

  const std::string TooDeep = Format("Nested deeper than %d levels", kFormMaxDepth);
  // The cases at kFormMaxDepth are one level too deep; for collections that relies on the limit
  // being even, since kFormMaxDepth / 2 of them plus the root make kFormMaxDepth + 1 levels. The
  // cases of 100000 show that the reader stops at the limit, however deep the input goes on.
  for (const std::vector<uint8_t>& Bytes :
       {NestedLists(kFormMaxDepth), NestedObjects(kFormMaxDepth),
        NestedCollections(kFormMaxDepth / 2), NestedLists(100000), NestedObjects(100000)}) {
    const std::string Message = MessageOf<EReadError>([&] { Read(Bytes); });
    EXPECT_NE(Message.find(TooDeep), std::string::npos) << Message.substr(0, 200);
  }
  // The first list's type byte is at 14 and each further list is one byte on, so list number
  // kFormMaxDepth, the first one too deep, is at 14 + kFormMaxDepth - 1. The error must point
  // there and not at the end of the input.
  EXPECT_NE(MessageOf<EReadError>([&] {
              Read(NestedLists(kFormMaxDepth));
            }).find(Format("at byte %d: ", 14 + kFormMaxDepth - 1)),
            std::string::npos);
}

}  // namespace
