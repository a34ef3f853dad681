// The form description as data: objects, their properties and values, exactly as the binary
// form (TPF0) or the text form hold them, without knowing any class.
//
// The binary reader and the text parser build this tree; the binary writer and the text printer
// write it. Converting between the two forms goes through it (text -> tree -> binary and back).
// The component reader (FormReader.h) turns a tree into live components, and the component
// writer (FormWriter.h) turns live components into a tree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Value types of the binary form, with their byte values.
enum class TValueType : uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
};

// "vaInt8", "vaString", ... for messages.
const char* ValueTypeName(TValueType Type);

// Where a piece of the form came from: a byte offset in a binary form, or a line and column
// (both from 1) in a text form.
struct FormLocation {
  size_t Offset = 0;
  int Line = 0;
  int Column = 0;
  // "byte 1234" or "line 3, column 7".
  std::string Describe() const;
};

struct FormCollectionItem;
struct FormProperty;

struct FormValue {
  TValueType Type = TValueType::vaNull;
  // vaInt8, vaInt16, vaInt32, vaInt64; vaCurrency holds the value times 10000.
  int64_t Int = 0;
  // vaSingle, vaDouble, vaDate. For vaExtended the readers also put the value here, rounded to
  // the nearest double, but the writers write Extended.
  double Float = 0;
  // vaExtended: the ten bytes of the x87 80-bit value, little-endian, as stored.
  std::array<uint8_t, 10> Extended{};
  // vaString, vaLString, vaUTF8String, vaIdent: the bytes as stored.
  // vaWString: converted to UTF-8 (WString holds the exact code units).
  std::string Str;
  // vaWString: the UTF-16 code units as stored.
  std::u16string WStr;
  // vaBinary: the bytes.
  std::vector<uint8_t> Bytes;
  // vaSet: the member names in order.
  std::vector<std::string> Set;
  // vaList: the values in order.
  std::vector<FormValue> List;
  // vaCollection: the items in order.
  std::vector<FormCollectionItem> Items;
  FormLocation Where;
};

struct FormProperty {
  std::string Name;  // dotted for nested properties: "Font.Style"
  FormValue Value;
  FormLocation Where;
};

struct FormCollectionItem {
  std::optional<int64_t> Index;  // the optional integer before the item's vaList
  std::vector<FormProperty> Properties;
  FormLocation Where;
};

// How deep objects, lists, collections and collection items may nest in either form (the root
// object is level 1). The binary reader and the text parser share the limit, so that whatever
// one accepts the other accepts too, and so that hostile input cannot exhaust the stack.
inline constexpr int kFormMaxDepth = 200;

// Filer flags in an object's prefix byte (0xF0 | flags).
enum FormObjectFlags : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

struct FormObject {
  uint8_t Flags = 0;
  std::optional<int64_t> ChildPos;  // present exactly when Flags has ffChildPos
  std::string ClassName;
  std::string Name;
  std::vector<FormProperty> Properties;
  std::vector<FormObject> Children;
  FormLocation Where;
};

// Binary form. The reader checks every length against the bytes that remain before it sizes
// anything, limits nesting to kFormMaxDepth, and throws EReadError naming what it was reading
// and the byte offset. The tree it builds is at most a constant multiple of the input's size
// (a one-byte value such as vaNil becomes one FormValue of a few hundred bytes).
FormObject ReadBinaryForm(const uint8_t* Data, size_t Size);  // expects "TPF0" first
// The writer writes the tree's value types as they are and throws EWriteError ("Error writing
// <what>: <reason>") for a tree the binary form cannot hold: a name over 255 bytes, an integer
// outside its type's range, an empty set member, a vaNull value.
std::vector<uint8_t> WriteBinaryForm(const FormObject& Root);  // writes "TPF0" first

// Text form. The parser throws EParserError naming the line and column. The printer throws
// EWriteError for a tree the text form cannot hold (a float that is not finite, a name that is
// not an identifier, a vaIdent spelling True, False or nil); whatever it prints parses back.
// FormTextLexer.h describes the syntax, FormTextPrinter.cpp the few value types that do not
// survive a round trip.
FormObject ParseTextForm(std::string_view Text);
std::string PrintTextForm(const FormObject& Root);

// The whole conversions.
std::vector<uint8_t> TextFormToBinary(std::string_view Text);
std::string BinaryFormToText(const uint8_t* Data, size_t Size);

// Helpers for building values in code.
FormValue IntegerValue(int64_t Value);     // smallest of vaInt8, vaInt16, vaInt32, vaInt64
FormValue StringValue(std::string Value);  // vaString up to 255 bytes, vaLString beyond
FormValue IdentValue(std::string Name);    // vaIdent, or vaTrue/vaFalse/vaNil for those words
FormValue FloatValue(double Value);        // vaExtended
FormValue BinaryValue(std::vector<uint8_t> Bytes);

// x87 80-bit extended values, stored as ten little-endian bytes.
std::array<uint8_t, 10> DoubleToExtended(double Value);
double ExtendedToDouble(const std::array<uint8_t, 10>& Bytes);

// The nearest IEEE single, with infinity for what lies beyond its range (a plain conversion of
// such a double is undefined behaviour).
float RoundToSingle(double Value);

// Throws EReadError with "Error reading <What> at <Where>: <Reason>" (What may be empty).
[[noreturn]] void ThrowFormError(const std::string& Reason, const FormLocation& Where,
                                 const std::string& What = {});
