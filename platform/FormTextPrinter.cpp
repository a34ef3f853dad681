// The text form's printer: the form tree as text that the parser reads back. FormTextLexer.h
// gives the syntax.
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

#include "platform/Exceptions.h"
#include "platform/FormTextLexer.h"
#include "platform/FormTree.h"
#include "platform/StrUtils.h"

namespace {

using formtext::IsIdentChar;
using formtext::IsLetter;
using formtext::IsReservedName;

constexpr size_t kPieceLength = 64;  // characters of a string per printed piece
constexpr size_t kBinaryLine = 32;   // bytes of binary data per printed line

bool IsIdentifier(std::string_view Text) {
  if (Text.empty() || !IsLetter(Text[0])) return false;
  for (char c : Text)
    if (!IsIdentChar(c)) return false;
  return true;
}

// The shortest decimal that reads back to Value (a float or a double), in the form the parser
// wants: always a '.', and "E" with the exponent's plain digits.
template <typename T>
std::string FloatText(T Value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
  std::string text(buffer, result.ptr);
  std::string exponent;
  const size_t e = text.find('e');
  if (e != std::string::npos) {
    const bool negative = text[e + 1] == '-';
    size_t digits = e + 2;  // to_chars always writes the exponent's sign
    while (digits + 1 < text.size() && text[digits] == '0') ++digits;
    exponent = std::string("E") + (negative ? "-" : "") + text.substr(digits);
    text.erase(e);
  }
  if (text.find('.') == std::string::npos) text += ".0";
  return text + exponent;
}

std::string CurrencyText(int64_t TenThousandths) {
  const bool negative = TenThousandths < 0;
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(TenThousandths) : static_cast<uint64_t>(TenThousandths);
  std::string fraction = Format("%04llu", static_cast<unsigned long long>(magnitude % 10000));
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  return Format("%s%llu.%sc", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000), fraction.c_str());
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
    const std::string label = Object.Name.empty() ? Object.ClassName : Object.Name;
    const uint8_t kind = Object.Flags & ~ffChildPos;
    if (kind != 0 && kind != ffInherited && kind != ffInline)
      Fail(label, Format("the object's flags (%u) have no text form", Object.Flags));
    if (((Object.Flags & ffChildPos) != 0) != Object.ChildPos.has_value())
      Fail(label, "the child position and its flag disagree");
    if (!IsIdentifier(Object.ClassName))
      Fail(label, "the class name '" + Object.ClassName + "' is not an identifier");
    if (!Object.Name.empty() && !IsIdentifier(Object.Name))
      Fail(label, "the object name '" + Object.Name + "' is not an identifier");

    Indent(Level);
    FOut += kind == ffInherited ? "inherited " : kind == ffInline ? "inline " : "object ";
    if (!Object.Name.empty()) FOut += Object.Name + ": ";
    FOut += Object.ClassName;
    if (Object.ChildPos) FOut += Format(" [%lld]", static_cast<long long>(*Object.ChildPos));
    FOut += '\n';
    for (const FormProperty& property : Object.Properties) {
      Indent(Level + 1);
      PrintProperty(property, Level + 1, label);
      FOut += '\n';
    }
    for (const FormObject& child : Object.Children) PrintObject(child, Level + 1);
    Indent(Level);
    FOut += "end\n";
  }

  // The line is indented to Level already.
  void PrintProperty(const FormProperty& Property, int Level, const std::string& Owner) {
    const std::string what = Owner + "." + Property.Name;
    if (!IsIdentifier(Property.Name) || IsReservedName(Property.Name))
      Fail(what, "the property name is not an identifier");
    FOut += Property.Name;
    const std::vector<std::string> pieces = StringPieces(Property.Value, what);
    if (pieces.size() > 1) {
      // A long string starts on its own line, its pieces one under the other.
      FOut += " =";
      for (size_t i = 0; i < pieces.size(); ++i) {
        NewLine(Level + 1);
        FOut += pieces[i];
        if (i + 1 < pieces.size()) FOut += " +";
      }
      return;
    }
    FOut += " = ";
    PrintValue(Property.Value, Level, what);
  }

  // Prints a value where it starts; Level is the indentation of the line it starts on, and the
  // lines of a list, a collection or long binary data go one level deeper.
  void PrintValue(const FormValue& Value, int Level, const std::string& What) {
    switch (Value.Type) {
      case TValueType::vaNull:
        Fail(What, "vaNull is not a value");
      case TValueType::vaList:
        FOut += '(';
        for (size_t i = 0; i < Value.List.size(); ++i) {
          NewLine(Level + 1);
          PrintValue(Value.List[i], Level + 1, What + Format("[%zu]", i));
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
        const float single = RoundToSingle(Value.Float);
        if (!std::isfinite(single)) Fail(What, "a float that is not finite has no text form");
        FOut += FloatText(single) + "s";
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
        const std::vector<std::string> pieces = StringPieces(Value, What);
        for (size_t i = 0; i < pieces.size(); ++i) {
          if (i > 0) NewLine(Level);
          FOut += pieces[i];
          if (i + 1 < pieces.size()) FOut += " +";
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
        for (size_t i = 0; i < Value.Set.size(); ++i) {
          if (!IsIdentifier(Value.Set[i]))
            Fail(What, "the set member '" + Value.Set[i] + "' is not an identifier");
          if (i > 0) FOut += ", ";
          FOut += Value.Set[i];
        }
        FOut += ']';
        return;
      case TValueType::vaBinary:
        PrintBinary(Value.Bytes, Level);
        return;
      case TValueType::vaCollection:
        FOut += '<';
        for (size_t i = 0; i < Value.Items.size(); ++i) {
          const FormCollectionItem& item = Value.Items[i];
          const std::string itemWhat = What + Format("[%zu]", i);
          NewLine(Level + 1);
          FOut += "item";
          if (item.Index) FOut += Format(" [%lld]", static_cast<long long>(*item.Index));
          for (const FormProperty& property : item.Properties) {
            NewLine(Level + 2);
            PrintProperty(property, Level + 2, itemWhat);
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
    for (size_t i = 0; i < Bytes.size(); ++i) {
      // Short data stays on the property's line; longer data gets lines of its own.
      if (Bytes.size() > kBinaryLine && i % kBinaryLine == 0) NewLine(Level + 1);
      FOut += kHex[Bytes[i] >> 4];
      FOut += kHex[Bytes[i] & 15];
    }
    FOut += '}';
  }

  // The printed pieces of a string value, each holding at most kPieceLength of its characters;
  // for anything but a string, no pieces.
  static std::vector<std::string> StringPieces(const FormValue& Value, const std::string& What) {
    std::vector<std::string> pieces;
    bool wide = true;
    std::string text;
    switch (Value.Type) {
      case TValueType::vaString:
      case TValueType::vaLString:
        wide = false;
        text = Value.Str;
        break;
      case TValueType::vaUTF8String:
        text = Value.Str;
        break;
      case TValueType::vaWString: {
        bool unpaired = false;
        text = Utf16ToUtf8(Value.WStr, &unpaired);
        if (unpaired) Fail(What, "a string with an unpaired UTF-16 surrogate has no text form");
        break;
      }
      default:
        return pieces;
    }
    // Count characters: in a wide string a UTF-8 lead byte with its continuation bytes is one.
    size_t start = 0;
    while (start < text.size() || pieces.empty()) {
      size_t end = start;
      for (size_t count = 0; end < text.size() && count < kPieceLength; ++count) {
        ++end;
        while (wide && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
          ++end;
      }
      pieces.push_back(QuotePiece(std::string_view(text).substr(start, end - start), wide));
      start = end;
    }
    return pieces;
  }

  // Printable ASCII inside quotes; control characters as #nn; the other bytes of a byte string
  // as #nnn, those of a wide string as they are, so the parser sees it is wide.
  static std::string QuotePiece(std::string_view Text, bool Wide) {
    std::string out;
    bool open = false;
    for (char c : Text) {
      const auto byte = static_cast<unsigned char>(c);
      const bool literal = (byte >= 0x20 && byte < 0x7F) || (Wide && byte >= 0x80);
      if (literal != open) {
        out += '\'';
        open = literal;
      }
      if (!literal) {
        out += '#' + std::to_string(byte);
        continue;
      }
      if (c == '\'') out += '\'';
      out += c;
    }
    if (open) out += '\'';
    if (out.empty()) out = "''";
    return out;
  }
};

}  // namespace

std::string PrintTextForm(const FormObject& Root) {
  return Printer().PrintForm(Root);
}

std::string BinaryFormToText(const uint8_t* Data, size_t Size) {
  return PrintTextForm(ReadBinaryForm(Data, Size));
}
