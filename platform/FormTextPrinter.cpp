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

std::string PrintTextForm(const FormObject& Root) {
  return Printer().PrintForm(Root);
}

std::string BinaryFormToText(const uint8_t* Data, size_t Size) {
  return PrintTextForm(ReadBinaryForm(Data, Size));
}
