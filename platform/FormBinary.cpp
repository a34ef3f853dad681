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
    FormObject root;
    ReadObject(root, {}, 1);
    // Whatever follows the root object is not part of the form; other readers ignore it too.
    return root;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;

  [[noreturn]] static void Fail(const char* Reason, size_t At, const std::string& What) {
    FormLocation where;
    where.Offset = At;
    ThrowFormError(Reason, where, What);
  }

  static void CheckDepth(int Depth, size_t At, const std::string& What) {
    if (Depth > kFormMaxDepth) {
      FormLocation where;
      where.Offset = At;
      ThrowFormError(Format("Nested deeper than %d levels", kFormMaxDepth), where, What);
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
    uint64_t value = 0;
    for (size_t i = 0; i < Count; ++i) value |= uint64_t{FData[FPos + i]} << (8 * i);
    FPos += Count;
    return value;
  }

  // A little-endian signed integer of Count bytes (1, 2, 4 or 8).
  int64_t ReadSigned(size_t Count, const std::string& What) {
    const uint64_t value = ReadUnsigned(Count, What);
    const unsigned bits = static_cast<unsigned>(Count * 8);
    if (bits == 64) return static_cast<int64_t>(value);
    const uint64_t signBit = uint64_t{1} << (bits - 1);
    return static_cast<int64_t>((value ^ signBit) - signBit);
  }

  std::string ReadBytes(size_t Count, const std::string& What) {
    Need(Count, What);
    std::string result(reinterpret_cast<const char*>(FData + FPos), Count);
    FPos += Count;
    return result;
  }

  std::string ReadShortString(const std::string& What) {
    const uint8_t length = ReadByte(What);
    return ReadBytes(length, What);
  }

  // The 4-byte length of vaBinary, vaLString, vaUTF8String and vaWString. A negative length is
  // a corrupt value, not a short read.
  size_t ReadLength(const std::string& What) {
    const size_t at = FPos;
    const int64_t length = ReadSigned(4, What);
    if (length < 0) Fail(SInvalidPropertyValue, at, What);
    return static_cast<size_t>(length);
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
    const uint8_t first = PeekByte(Parent);
    if ((first & 0xF0) == 0xF0) {
      ++FPos;
      Object.Flags = first & 0x0F;
      if (Object.Flags & ffChildPos) {
        const size_t at = FPos;
        const uint8_t type = ReadByte(Parent);
        if (!IsIntegerType(type)) Fail(SInvalidStreamFormat, at, Parent);
        Object.ChildPos = ReadInteger(type, Parent);
      }
    }
    const size_t classAt = FPos;
    Object.ClassName = ReadShortString(Parent);
    // An empty class name can only be a truncated or corrupt form: no class is called "".
    if (Object.ClassName.empty()) Fail(SInvalidStreamFormat, classAt, Parent);
    Object.Name = ReadShortString(Parent);
    const std::string label = ObjectLabel(Object);

    ReadProperties(Object.Properties, label, Depth);
    while (PeekByte(label) != 0) {
      Object.Children.emplace_back();
      ReadObject(Object.Children.back(), label, Depth + 1);
    }
    ++FPos;
  }

  // Properties until the 0 that ends the list; Owner names the object or item for messages.
  void ReadProperties(std::vector<FormProperty>& Properties, const std::string& Owner, int Depth) {
    while (PeekByte(Owner) != 0) {
      Properties.emplace_back();
      FormProperty& property = Properties.back();
      property.Where.Offset = FPos;
      property.Name = ReadShortString(Owner);
      property.Value = ReadValue(Owner + "." + property.Name, Depth);
    }
    ++FPos;
  }

  // One value where a value is required: vaNull (the end marker) is not one.
  FormValue ReadValue(const std::string& What, int Depth) {
    FormValue value;
    value.Where.Offset = FPos;
    const uint8_t type = ReadByte(What);
    if (type == 0 || type > kLastValueType) Fail(SInvalidPropertyValue, value.Where.Offset, What);
    value.Type = static_cast<TValueType>(type);
    switch (value.Type) {
      case TValueType::vaNull:
        break;  // rejected above
      case TValueType::vaList: {
        CheckDepth(Depth + 1, value.Where.Offset, What);
        while (PeekByte(What) != 0)
          value.List.push_back(ReadValue(What + Format("[%zu]", value.List.size()), Depth + 1));
        ++FPos;
        break;
      }
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64:
        value.Int = ReadInteger(type, What);
        break;
      case TValueType::vaExtended: {
        Need(10, What);
        std::memcpy(value.Extended.data(), FData + FPos, 10);
        FPos += 10;
        value.Float = ExtendedToDouble(value.Extended);
        break;
      }
      case TValueType::vaString:
      case TValueType::vaIdent:
        value.Str = ReadShortString(What);
        break;
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNil:
        break;
      case TValueType::vaBinary: {
        // Binary values carry the pictures: copy them once, as a block.
        const size_t length = ReadLength(What);
        Need(length, What);
        value.Bytes.assign(FData + FPos, FData + FPos + length);
        FPos += length;
        break;
      }
      case TValueType::vaSet:
        for (;;) {
          std::string member = ReadShortString(What);
          if (member.empty()) break;
          value.Set.push_back(std::move(member));
        }
        break;
      case TValueType::vaLString:
      case TValueType::vaUTF8String:
        value.Str = ReadBytes(ReadLength(What), What);
        break;
      case TValueType::vaCollection: {
        CheckDepth(Depth + 1, value.Where.Offset, What);
        while (PeekByte(What) != 0) {
          const std::string itemWhat = What + Format("[%zu]", value.Items.size());
          value.Items.emplace_back();
          ReadItem(value.Items.back(), itemWhat, Depth + 2);
        }
        ++FPos;
        break;
      }
      case TValueType::vaSingle:
        value.Float = std::bit_cast<float>(static_cast<uint32_t>(ReadUnsigned(4, What)));
        break;
      case TValueType::vaCurrency:
        value.Int = ReadSigned(8, What);
        break;
      case TValueType::vaDate:
      case TValueType::vaDouble:
        value.Float = std::bit_cast<double>(ReadUnsigned(8, What));
        break;
      case TValueType::vaWString: {
        const size_t count = ReadLength(What);
        // Check before the multiplication is used: count * 2 cannot overflow a size_t from a
        // 31-bit count, but the bytes must be there before the string is sized.
        if (count > (FSize - FPos) / 2) Fail(SReadError, FPos, What);
        value.WStr.resize(count);
        for (size_t i = 0; i < count; ++i)
          value.WStr[i] = static_cast<char16_t>(ReadUnsigned(2, What));
        // An unpaired surrogate becomes U+FFFD in Str; WStr keeps the exact code units for
        // writing.
        value.Str = Utf16ToUtf8(value.WStr);
        break;
      }
    }
    return value;
  }

  void ReadItem(FormCollectionItem& Item, const std::string& What, int Depth) {
    Item.Where.Offset = FPos;
    CheckDepth(Depth, FPos, What);
    size_t at = FPos;
    uint8_t type = ReadByte(What);
    if (IsIntegerType(type)) {
      Item.Index = ReadInteger(type, What);
      at = FPos;
      type = ReadByte(What);
    }
    if (type != static_cast<uint8_t>(TValueType::vaList)) Fail(SInvalidPropertyValue, at, What);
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
    for (int i = 0; i < Count; ++i) FOut.push_back(static_cast<uint8_t>(Value >> (8 * i)));
  }

  void Raw(const void* Data, size_t Size) {
    const auto* bytes = static_cast<const uint8_t*>(Data);
    FOut.insert(FOut.end(), bytes, bytes + Size);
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
    const FormValue integer = IntegerValue(Value);
    Byte(static_cast<uint8_t>(integer.Type));
    WriteIntegerData(integer, "");
  }

  void WriteIntegerData(const FormValue& Value, const std::string& What) {
    int count = 8;
    int64_t low = INT64_MIN, high = INT64_MAX;
    if (Value.Type == TValueType::vaInt8) count = 1, low = INT8_MIN, high = INT8_MAX;
    if (Value.Type == TValueType::vaInt16) count = 2, low = INT16_MIN, high = INT16_MAX;
    if (Value.Type == TValueType::vaInt32) count = 4, low = INT32_MIN, high = INT32_MAX;
    if (Value.Int < low || Value.Int > high)
      Fail(What, Format("%lld does not fit %s", static_cast<long long>(Value.Int),
                        ValueTypeName(Value.Type)));
    Unsigned(static_cast<uint64_t>(Value.Int), count);
  }

  void WriteObject(const FormObject& Object) {
    if (Object.ClassName.empty())
      Fail(Object.Name.empty() ? "an object" : Object.Name, "it has no class name");
    const std::string label = ObjectLabel(Object);
    if (Object.Flags > 0x0F) Fail(label, "the object's flags do not fit the prefix");
    if (((Object.Flags & ffChildPos) != 0) != Object.ChildPos.has_value())
      Fail(label, "the child position and its flag disagree");
    // A class name of 240 bytes or more starts with a byte a reader takes for the prefix, so such
    // a name gets an empty prefix of its own; for every other name the prefix is written only
    // when there are flags.
    if (Object.Flags != 0 || Object.ClassName.size() >= 0xF0) Byte(0xF0 | Object.Flags);
    if (Object.ChildPos) SmallestInteger(*Object.ChildPos);
    ShortString(Object.ClassName, label);
    ShortString(Object.Name, label);
    WriteProperties(Object.Properties, label);
    for (const FormObject& child : Object.Children) WriteObject(child);
    Byte(0);
  }

  void WriteProperties(const std::vector<FormProperty>& Properties, const std::string& Owner) {
    for (const FormProperty& property : Properties) {
      const std::string what = Owner + "." + property.Name;
      if (property.Name.empty()) Fail(what, "a property has no name");
      ShortString(property.Name, what);
      WriteValue(property.Value, what);
    }
    Byte(0);
  }

  void WriteValue(const FormValue& Value, const std::string& What) {
    const auto type = static_cast<uint8_t>(Value.Type);
    if (type == 0 || type > kLastValueType)
      Fail(What, Format("value type %u cannot be written", type));
    Byte(type);
    switch (Value.Type) {
      case TValueType::vaNull:
        break;  // refused above
      case TValueType::vaList:
        for (size_t i = 0; i < Value.List.size(); ++i)
          WriteValue(Value.List[i], What + Format("[%zu]", i));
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
        for (const std::string& member : Value.Set) {
          // An empty name would end the set early.
          if (member.empty()) Fail(What, "a set member has no name");
          ShortString(member, What);
        }
        Byte(0);
        break;
      case TValueType::vaLString:
      case TValueType::vaUTF8String:
        Length(Value.Str.size(), What);
        Raw(Value.Str.data(), Value.Str.size());
        break;
      case TValueType::vaCollection:
        for (size_t i = 0; i < Value.Items.size(); ++i) {
          const FormCollectionItem& item = Value.Items[i];
          if (item.Index) SmallestInteger(*item.Index);
          Byte(static_cast<uint8_t>(TValueType::vaList));
          WriteProperties(item.Properties, What + Format("[%zu]", i));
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
        for (char16_t unit : Value.WStr) Unsigned(unit, 2);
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
