#include "platform/FormTree.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/StrUtils.h"

const char* ValueTypeName(TValueType Type) {
  switch (Type) {
    case TValueType::vaNull:
      return "vaNull";
    case TValueType::vaList:
      return "vaList";
    case TValueType::vaInt8:
      return "vaInt8";
    case TValueType::vaInt16:
      return "vaInt16";
    case TValueType::vaInt32:
      return "vaInt32";
    case TValueType::vaExtended:
      return "vaExtended";
    case TValueType::vaString:
      return "vaString";
    case TValueType::vaIdent:
      return "vaIdent";
    case TValueType::vaFalse:
      return "vaFalse";
    case TValueType::vaTrue:
      return "vaTrue";
    case TValueType::vaBinary:
      return "vaBinary";
    case TValueType::vaSet:
      return "vaSet";
    case TValueType::vaLString:
      return "vaLString";
    case TValueType::vaNil:
      return "vaNil";
    case TValueType::vaCollection:
      return "vaCollection";
    case TValueType::vaSingle:
      return "vaSingle";
    case TValueType::vaCurrency:
      return "vaCurrency";
    case TValueType::vaDate:
      return "vaDate";
    case TValueType::vaWString:
      return "vaWString";
    case TValueType::vaInt64:
      return "vaInt64";
    case TValueType::vaUTF8String:
      return "vaUTF8String";
    case TValueType::vaDouble:
      return "vaDouble";
  }
  // A byte cast to the enum that names no type; messages still need some text for it.
  return "unknown value type";
}

std::string FormLocation::Describe() const {
  if (Line > 0) return Format("line %d, column %d", Line, Column);
  return Format("byte %zu", Offset);
}

FormValue IntegerValue(int64_t Value) {
  FormValue Result;
  if (Value >= INT8_MIN && Value <= INT8_MAX)
    Result.Type = TValueType::vaInt8;
  else if (Value >= INT16_MIN && Value <= INT16_MAX)
    Result.Type = TValueType::vaInt16;
  else if (Value >= INT32_MIN && Value <= INT32_MAX)
    Result.Type = TValueType::vaInt32;
  else
    Result.Type = TValueType::vaInt64;
  Result.Int = Value;
  return Result;
}

FormValue StringValue(std::string Value) {
  FormValue Result;
  Result.Type = Value.size() <= 255 ? TValueType::vaString : TValueType::vaLString;
  Result.Str = std::move(Value);
  return Result;
}

FormValue IdentValue(std::string Name) {
  FormValue Result;
  // The three words are values of their own in both forms; anything else stays a name that only
  // the component reader can resolve (an enumeration value, a handler, a component).
  if (SameIdent(Name, "True"))
    Result.Type = TValueType::vaTrue;
  else if (SameIdent(Name, "False"))
    Result.Type = TValueType::vaFalse;
  else if (SameIdent(Name, "nil"))
    Result.Type = TValueType::vaNil;
  else {
    Result.Type = TValueType::vaIdent;
    Result.Str = std::move(Name);
  }
  return Result;
}

FormValue FloatValue(double Value) {
  FormValue Result;
  Result.Type = TValueType::vaExtended;
  Result.Extended = DoubleToExtended(Value);
  Result.Float = ExtendedToDouble(Result.Extended);
  return Result;
}

FormValue BinaryValue(std::vector<uint8_t> Bytes) {
  FormValue Result;
  Result.Type = TValueType::vaBinary;
  Result.Bytes = std::move(Bytes);
  return Result;
}

// The x87 extended format: a sign bit, a 15-bit exponent biased by 16383 and a 64-bit
// significand whose top bit is the integer bit, written out rather than borrowed from long
// double, which is 80-bit only on some targets. Every double is exactly representable, so this
// direction never rounds; double denormals become normal extended values.
std::array<uint8_t, 10> DoubleToExtended(double Value) {
  const uint64_t Bits = std::bit_cast<uint64_t>(Value);
  const uint16_t Sign = (Bits >> 63) ? 0x8000 : 0;
  const int Exponent = static_cast<int>((Bits >> 52) & 0x7FF);
  const uint64_t Fraction = Bits & ((uint64_t{1} << 52) - 1);
  uint16_t OutExponent = 0;
  uint64_t Mantissa = 0;
  if (Exponent == 0x7FF) {
    // Infinity keeps only the integer bit; a NaN keeps its payload and its quiet bit, which
    // land in the same places below the integer bit.
    OutExponent = 0x7FFF;
    Mantissa = (uint64_t{1} << 63) | (Fraction << 11);
  } else if (Exponent == 0) {
    if (Fraction != 0) {
      // A double denormal is Fraction * 2^-1074; normalise it so the integer bit is set.
      const int Top = 63 - std::countl_zero(Fraction);  // index of the highest set bit
      Mantissa = Fraction << (63 - Top);
      OutExponent = static_cast<uint16_t>(Top - 1074 + 16383);
    }
  } else {
    OutExponent = static_cast<uint16_t>(Exponent - 1023 + 16383);
    Mantissa = (uint64_t{1} << 63) | (Fraction << 11);
  }
  std::array<uint8_t, 10> Result{};
  for (int I = 0; I < 8; ++I) Result[I] = static_cast<uint8_t>(Mantissa >> (8 * I));
  const uint16_t Top = Sign | OutExponent;
  Result[8] = static_cast<uint8_t>(Top);
  Result[9] = static_cast<uint8_t>(Top >> 8);
  return Result;
}

// The other way rounds the 64-bit significand to the nearest double (ties to even), by hand,
// also where the result is a double denormal, so that no step rounds twice.
double ExtendedToDouble(const std::array<uint8_t, 10>& Bytes) {
  uint64_t Mantissa = 0;
  for (int I = 0; I < 8; ++I) Mantissa |= uint64_t{Bytes[I]} << (8 * I);
  const uint16_t Top = static_cast<uint16_t>(Bytes[8] | (Bytes[9] << 8));
  const uint64_t Sign = (Top & 0x8000) ? (uint64_t{1} << 63) : 0;
  const int Exponent = Top & 0x7FFF;

  if (Exponent == 0x7FFF) {
    const uint64_t Fraction = Mantissa & ~(uint64_t{1} << 63);
    if (Fraction == 0) return std::bit_cast<double>(Sign | (uint64_t{0x7FF} << 52));
    // A NaN: keep the top of the payload and make sure the result is still a NaN.
    uint64_t Payload = Fraction >> 11;
    if (Payload == 0) Payload = uint64_t{1} << 51;
    return std::bit_cast<double>(Sign | (uint64_t{0x7FF} << 52) | Payload);
  }
  if (Mantissa == 0) return std::bit_cast<double>(Sign);

  // The value is Mantissa * 2^(E - 63), with E the unbiased exponent; the extended denormals
  // (exponent field 0) use the smallest normal exponent. Unnormals (integer bit clear) are read
  // by the same rule, as the value their bits describe.
  int E = (Exponent == 0 ? 1 : Exponent) - 16383;
  const int Shift = std::countl_zero(Mantissa);
  Mantissa <<= Shift;
  E -= Shift;
  if (E > 1023) return std::bit_cast<double>(Sign | (uint64_t{0x7FF} << 52));

  if (E >= -1022) {
    uint64_t Kept = Mantissa >> 11;
    const uint64_t Rest = Mantissa & 0x7FF;
    if (Rest > 0x400 || (Rest == 0x400 && (Kept & 1))) ++Kept;
    if (Kept == (uint64_t{1} << 53)) {
      Kept >>= 1;
      ++E;
      if (E > 1023) return std::bit_cast<double>(Sign | (uint64_t{0x7FF} << 52));
    }
    const uint64_t Field = static_cast<uint64_t>(E + 1023);
    return std::bit_cast<double>(Sign | (Field << 52) | (Kept & ((uint64_t{1} << 52) - 1)));
  }

  // A double denormal: the result is K * 2^-1074, K = Mantissa * 2^(E - 63 + 1074) rounded.
  const int DropBits = -1011 - E;                         // > 11 here
  if (DropBits > 64) return std::bit_cast<double>(Sign);  // less than half the smallest denormal
  uint64_t Kept = DropBits == 64 ? 0 : Mantissa >> DropBits;
  const uint64_t Rest = DropBits == 64 ? Mantissa : Mantissa & ((uint64_t{1} << DropBits) - 1);
  const uint64_t Half = uint64_t{1} << (DropBits - 1);
  if (Rest > Half || (Rest == Half && (Kept & 1))) ++Kept;
  // Kept may have rounded up to 2^52, which is exactly the bit pattern of the smallest normal.
  return std::bit_cast<double>(Sign | Kept);
}

float RoundToSingle(double Value) {
  // Halfway between the largest single and the next power of two: from there on, rounding to
  // nearest (ties to even) gives infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (Value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (Value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(Value);
}

void ThrowFormError(const std::string& Reason, const FormLocation& Where, const std::string& What) {
  if (What.empty()) throw EReadError("Error at " + Where.Describe() + ": " + Reason);
  throw EReadError("Error reading " + What + " at " + Where.Describe() + ": " + Reason);
}
