// The binary form: "TPF0", then the root object, as form-format.md lays it out.
//
// The reader treats its input as hostile: it reads through one bounded cursor, checks every
// length against what remains before it allocates anything, and limits nesting, so that no input
// can make it crash, loop or allocate more than a small multiple of the input's size.

#include <bit>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/FormTree.h"
#include "platform/StrUtils.h"

namespace {

constexpr uint8_t kSignature[4] = {'T', 'P', 'F', '0'};
constexpr uint8_t kLastValueType = static_cast<uint8_t>(TValueType::vaDouble);

bool IsIntegerType(uint8_t Type) {
  return Type == static_cast<uint8_t>(TValueType::vaInt8) ||
         Type == static_cast<uint8_t>(TValueType::vaInt16) ||
         Type == static_cast<uint8_t>(TValueType::vaInt32) ||
         Type == static_cast<uint8_t>(TValueType::vaInt64);
}

// What an error message calls an object: its name, or its class when it has none.
std::string ObjectLabel(const FormObject& Object) {
  return Object.Name.empty() ? Object.ClassName : Object.Name;
}

class BinaryReader {
 public:
  BinaryReader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

  FormObject ReadForm() {
    if (FSize < sizeof kSignature || std::memcmp(FData, kSignature, sizeof kSignature) != 0)
      Fail(SInvalidStreamFormat, 0, {});
    FPos = sizeof kSignature;
    FormObject Root;
    ReadObject(Root, {}, 1);
    // Whatever follows the root object is not part of the form; other readers ignore it too.
    return Root;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;

  [[noreturn]] static void Fail(const char* Reason, size_t At, const std::string& What) {
    FormLocation Where;
    Where.Offset = At;
    ThrowFormError(Reason, Where, What);
  }

  static void CheckDepth(int Depth, size_t At, const std::string& What) {
    if (Depth > kFormMaxDepth) {
      FormLocation Where;
      Where.Offset = At;
      ThrowFormError(Format("Nested deeper than %d levels", kFormMaxDepth), Where, What);
    }
  }

  // Every read goes through here: Count bytes must remain, or the form ends early.
  void Need(size_t Count, const std::string& What) const {
    if (Count > FSize - FPos) Fail(SReadError, FPos, What);
  }

  uint8_t PeekByte(const std::string& What) const {
    Need(1, What);
    return FData[FPos];
  }

  uint8_t ReadByte(const std::string& What) {
    Need(1, What);
    return FData[FPos++];
  }

  uint64_t ReadUnsigned(size_t Count, const std::string& What) {
    Need(Count, What);
    uint64_t Value = 0;
    for (size_t I = 0; I < Count; ++I) Value |= uint64_t{FData[FPos + I]} << (8 * I);
    FPos += Count;
    return Value;
  }

  // A little-endian signed integer of Count bytes (1, 2, 4 or 8).
  int64_t ReadSigned(size_t Count, const std::string& What) {
    const uint64_t Value = ReadUnsigned(Count, What);
    const unsigned Bits = static_cast<unsigned>(Count * 8);
    if (Bits == 64) return static_cast<int64_t>(Value);
    const uint64_t SignBit = uint64_t{1} << (Bits - 1);
    return static_cast<int64_t>((Value ^ SignBit) - SignBit);
  }

  std::string ReadBytes(size_t Count, const std::string& What) {
    Need(Count, What);
    std::string Result(reinterpret_cast<const char*>(FData + FPos), Count);
    FPos += Count;
    return Result;
  }

  std::string ReadShortString(const std::string& What) {
    const uint8_t Length = ReadByte(What);
    return ReadBytes(Length, What);
  }

  // The 4-byte length of vaBinary, vaLString, vaUTF8String and vaWString. A negative length is
  // a corrupt value, not a short read.
  size_t ReadLength(const std::string& What) {
    const size_t At = FPos;
    const int64_t Length = ReadSigned(4, What);
    if (Length < 0) Fail(SInvalidPropertyValue, At, What);
    return static_cast<size_t>(Length);
  }

  int64_t ReadInteger(uint8_t Type, const std::string& What) {
    switch (static_cast<TValueType>(Type)) {
      case TValueType::vaInt8:
        return ReadSigned(1, What);
      case TValueType::vaInt16:
        return ReadSigned(2, What);
      case TValueType::vaInt32:
        return ReadSigned(4, What);
      default:
        return ReadSigned(8, What);
    }
  }

  void ReadObject(FormObject& Object, const std::string& Parent, int Depth) {
    Object.Where.Offset = FPos;
    CheckDepth(Depth, FPos, Parent);
    const uint8_t First = PeekByte(Parent);
    if ((First & 0xF0) == 0xF0) {
      ++FPos;
      Object.Flags = First & 0x0F;
      if (Object.Flags & ffChildPos) {
        const size_t At = FPos;
        const uint8_t Type = ReadByte(Parent);
        if (!IsIntegerType(Type)) Fail(SInvalidStreamFormat, At, Parent);
        Object.ChildPos = ReadInteger(Type, Parent);
      }
    }
    const size_t ClassAt = FPos;
    Object.ClassName = ReadShortString(Parent);
    // An empty class name can only be a truncated or corrupt form: no class is called "".
    if (Object.ClassName.empty()) Fail(SInvalidStreamFormat, ClassAt, Parent);
    Object.Name = ReadShortString(Parent);
    const std::string Label = ObjectLabel(Object);

    ReadProperties(Object.Properties, Label, Depth);
    while (PeekByte(Label) != 0) {
      Object.Children.emplace_back();
      ReadObject(Object.Children.back(), Label, Depth + 1);
    }
    ++FPos;
  }

  // Properties until the 0 that ends the list; Owner names the object or item for messages.
  void ReadProperties(std::vector<FormProperty>& Properties, const std::string& Owner, int Depth) {
    while (PeekByte(Owner) != 0) {
      Properties.emplace_back();
      FormProperty& Property = Properties.back();
      Property.Where.Offset = FPos;
      Property.Name = ReadShortString(Owner);
      Property.Value = ReadValue(Owner + "." + Property.Name, Depth);
    }
    ++FPos;
  }

  // One value where a value is required: vaNull (the end marker) is not one.
  FormValue ReadValue(const std::string& What, int Depth) {
    FormValue Value;
    Value.Where.Offset = FPos;
    const uint8_t Type = ReadByte(What);
    if (Type == 0 || Type > kLastValueType) Fail(SInvalidPropertyValue, Value.Where.Offset, What);
    Value.Type = static_cast<TValueType>(Type);
    switch (Value.Type) {
      case TValueType::vaNull:
        break;  // rejected above
      case TValueType::vaList: {
        CheckDepth(Depth + 1, Value.Where.Offset, What);
        while (PeekByte(What) != 0)
          Value.List.push_back(ReadValue(What + Format("[%zu]", Value.List.size()), Depth + 1));
        ++FPos;
        break;
      }
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64:
        Value.Int = ReadInteger(Type, What);
        break;
      case TValueType::vaExtended: {
        Need(10, What);
        std::memcpy(Value.Extended.data(), FData + FPos, 10);
        FPos += 10;
        Value.Float = ExtendedToDouble(Value.Extended);
        break;
      }
      case TValueType::vaString:
      case TValueType::vaIdent:
        Value.Str = ReadShortString(What);
        break;
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNil:
        break;
      case TValueType::vaBinary: {
        // Binary values carry the pictures: copy them once, as a block.
        const size_t Length = ReadLength(What);
        Need(Length, What);
        Value.Bytes.assign(FData + FPos, FData + FPos + Length);
        FPos += Length;
        break;
      }
      case TValueType::vaSet:
        for (;;) {
          std::string Member = ReadShortString(What);
          if (Member.empty()) break;
          Value.Set.push_back(std::move(Member));
        }
        break;
      case TValueType::vaLString:
      case TValueType::vaUTF8String:
        Value.Str = ReadBytes(ReadLength(What), What);
        break;
      case TValueType::vaCollection: {
        CheckDepth(Depth + 1, Value.Where.Offset, What);
        while (PeekByte(What) != 0) {
          const std::string ItemWhat = What + Format("[%zu]", Value.Items.size());
          Value.Items.emplace_back();
          ReadItem(Value.Items.back(), ItemWhat, Depth + 2);
        }
        ++FPos;
        break;
      }
      case TValueType::vaSingle:
        Value.Float = std::bit_cast<float>(static_cast<uint32_t>(ReadUnsigned(4, What)));
        break;
      case TValueType::vaCurrency:
        Value.Int = ReadSigned(8, What);
        break;
      case TValueType::vaDate:
      case TValueType::vaDouble:
        Value.Float = std::bit_cast<double>(ReadUnsigned(8, What));
        break;
      case TValueType::vaWString: {
        const size_t Count = ReadLength(What);
        // Check before the multiplication is used: Count * 2 cannot overflow a size_t from a
        // 31-bit count, but the bytes must be there before the string is sized.
        if (Count > (FSize - FPos) / 2) Fail(SReadError, FPos, What);
        Value.WStr.resize(Count);
        for (size_t I = 0; I < Count; ++I)
          Value.WStr[I] = static_cast<char16_t>(ReadUnsigned(2, What));
        // An unpaired surrogate becomes U+FFFD in Str; WStr keeps the exact code units for
        // writing.
        Value.Str = Utf16ToUtf8(Value.WStr);
        break;
      }
    }
    return Value;
  }

  void ReadItem(FormCollectionItem& Item, const std::string& What, int Depth) {
    Item.Where.Offset = FPos;
    CheckDepth(Depth, FPos, What);
    size_t At = FPos;
    uint8_t Type = ReadByte(What);
    if (IsIntegerType(Type)) {
      Item.Index = ReadInteger(Type, What);
      At = FPos;
      Type = ReadByte(What);
    }
    if (Type != static_cast<uint8_t>(TValueType::vaList)) Fail(SInvalidPropertyValue, At, What);
    ReadProperties(Item.Properties, What, Depth);
  }
};

// The writer writes the tree's value types as they are; it refuses, with EWriteError, only what
// the binary form cannot hold (a name over 255 bytes, an integer too wide for its type, ...),
// because writing it anyway would produce a form that reads back as something else.
class BinaryWriter {
 public:
  std::vector<uint8_t> WriteForm(const FormObject& Root) {
    FOut.assign(std::begin(kSignature), std::end(kSignature));
    WriteObject(Root);
    return std::move(FOut);
  }

 private:
  std::vector<uint8_t> FOut;

  [[noreturn]] static void Fail(const std::string& What, const std::string& Reason) {
    throw EWriteError("Error writing " + What + ": " + Reason);
  }

  void Byte(uint8_t Value) { FOut.push_back(Value); }

  void Unsigned(uint64_t Value, int Count) {
    for (int I = 0; I < Count; ++I) FOut.push_back(static_cast<uint8_t>(Value >> (8 * I)));
  }

  void Raw(const void* Data, size_t Size) {
    const auto* Bytes = static_cast<const uint8_t*>(Data);
    FOut.insert(FOut.end(), Bytes, Bytes + Size);
  }

  void ShortString(const std::string& Text, const std::string& What) {
    if (Text.size() > 255) Fail(What, "a name or short string is longer than 255 bytes");
    Byte(static_cast<uint8_t>(Text.size()));
    Raw(Text.data(), Text.size());
  }

  void Length(size_t Size, const std::string& What) {
    if (Size > static_cast<size_t>(INT32_MAX)) Fail(What, "a value is longer than 2 GiB");
    Unsigned(Size, 4);
  }

  // The smallest integer value: the item index and the child position have no stored width.
  void SmallestInteger(int64_t Value) {
    const FormValue Integer = IntegerValue(Value);
    Byte(static_cast<uint8_t>(Integer.Type));
    WriteIntegerData(Integer, "");
  }

  void WriteIntegerData(const FormValue& Value, const std::string& What) {
    int Count = 8;
    int64_t Low = INT64_MIN, High = INT64_MAX;
    if (Value.Type == TValueType::vaInt8) Count = 1, Low = INT8_MIN, High = INT8_MAX;
    if (Value.Type == TValueType::vaInt16) Count = 2, Low = INT16_MIN, High = INT16_MAX;
    if (Value.Type == TValueType::vaInt32) Count = 4, Low = INT32_MIN, High = INT32_MAX;
    if (Value.Int < Low || Value.Int > High)
      Fail(What, Format("%lld does not fit %s", static_cast<long long>(Value.Int),
                        ValueTypeName(Value.Type)));
    Unsigned(static_cast<uint64_t>(Value.Int), Count);
  }

  void WriteObject(const FormObject& Object) {
    if (Object.ClassName.empty())
      Fail(Object.Name.empty() ? "an object" : Object.Name, "it has no class name");
    const std::string Label = ObjectLabel(Object);
    if (Object.Flags > 0x0F) Fail(Label, "the object's flags do not fit the prefix");
    if (((Object.Flags & ffChildPos) != 0) != Object.ChildPos.has_value())
      Fail(Label, "the child position and its flag disagree");
    // A class name of 240 bytes or more starts with a byte a reader takes for the prefix, so such
    // a name gets an empty prefix of its own; for every other name the prefix is written only
    // when there are flags.
    if (Object.Flags != 0 || Object.ClassName.size() >= 0xF0) Byte(0xF0 | Object.Flags);
    if (Object.ChildPos) SmallestInteger(*Object.ChildPos);
    ShortString(Object.ClassName, Label);
    ShortString(Object.Name, Label);
    WriteProperties(Object.Properties, Label);
    for (const FormObject& Child : Object.Children) WriteObject(Child);
    Byte(0);
  }

  void WriteProperties(const std::vector<FormProperty>& Properties, const std::string& Owner) {
    for (const FormProperty& Property : Properties) {
      const std::string What = Owner + "." + Property.Name;
      if (Property.Name.empty()) Fail(What, "a property has no name");
      ShortString(Property.Name, What);
      WriteValue(Property.Value, What);
    }
    Byte(0);
  }

  void WriteValue(const FormValue& Value, const std::string& What) {
    const auto Type = static_cast<uint8_t>(Value.Type);
    if (Type == 0 || Type > kLastValueType)
      Fail(What, Format("value type %u cannot be written", Type));
    Byte(Type);
    switch (Value.Type) {
      case TValueType::vaNull:
        break;  // refused above
      case TValueType::vaList:
        for (size_t I = 0; I < Value.List.size(); ++I)
          WriteValue(Value.List[I], What + Format("[%zu]", I));
        Byte(0);
        break;
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64:
        WriteIntegerData(Value, What);
        break;
      case TValueType::vaExtended:
        Raw(Value.Extended.data(), Value.Extended.size());
        break;
      case TValueType::vaString:
        if (Value.Str.size() > 255) Fail(What, "a vaString is longer than 255 bytes");
        [[fallthrough]];
      case TValueType::vaIdent:
        ShortString(Value.Str, What);
        break;
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNil:
        break;
      case TValueType::vaBinary:
        Length(Value.Bytes.size(), What);
        Raw(Value.Bytes.data(), Value.Bytes.size());
        break;
      case TValueType::vaSet:
        for (const std::string& Member : Value.Set) {
          // An empty name would end the set early.
          if (Member.empty()) Fail(What, "a set member has no name");
          ShortString(Member, What);
        }
        Byte(0);
        break;
      case TValueType::vaLString:
      case TValueType::vaUTF8String:
        Length(Value.Str.size(), What);
        Raw(Value.Str.data(), Value.Str.size());
        break;
      case TValueType::vaCollection:
        for (size_t I = 0; I < Value.Items.size(); ++I) {
          const FormCollectionItem& Item = Value.Items[I];
          if (Item.Index) SmallestInteger(*Item.Index);
          Byte(static_cast<uint8_t>(TValueType::vaList));
          WriteProperties(Item.Properties, What + Format("[%zu]", I));
        }
        Byte(0);
        break;
      case TValueType::vaSingle:
        Unsigned(std::bit_cast<uint32_t>(RoundToSingle(Value.Float)), 4);
        break;
      case TValueType::vaCurrency:
        Unsigned(static_cast<uint64_t>(Value.Int), 8);
        break;
      case TValueType::vaDate:
      case TValueType::vaDouble:
        Unsigned(std::bit_cast<uint64_t>(Value.Float), 8);
        break;
      case TValueType::vaWString:
        Length(Value.WStr.size(), What);
        for (char16_t Unit : Value.WStr) Unsigned(Unit, 2);
        break;
    }
  }
};

}  // namespace

FormObject ReadBinaryForm(const uint8_t* Data, size_t Size) {
  return BinaryReader(Data, Size).ReadForm();
}

std::vector<uint8_t> WriteBinaryForm(const FormObject& Root) {
  return BinaryWriter().WriteForm(Root);
}
