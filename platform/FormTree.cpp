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
  FormValue result;
  if (Value >= INT8_MIN && Value <= INT8_MAX)
    result.Type = TValueType::vaInt8;
  else if (Value >= INT16_MIN && Value <= INT16_MAX)
    result.Type = TValueType::vaInt16;
  else if (Value >= INT32_MIN && Value <= INT32_MAX)
    result.Type = TValueType::vaInt32;
  else
    result.Type = TValueType::vaInt64;
  result.Int = Value;
  return result;
}

FormValue StringValue(std::string Value) {
  FormValue result;
  result.Type = Value.size() <= 255 ? TValueType::vaString : TValueType::vaLString;
  result.Str = std::move(Value);
  return result;
}

FormValue IdentValue(std::string Name) {
  FormValue result;
  // The three words are values of their own in both forms; anything else stays a name that only
  // the component reader can resolve (an enumeration value, a handler, a component).
  if (SameIdent(Name, "True"))
    result.Type = TValueType::vaTrue;
  else if (SameIdent(Name, "False"))
    result.Type = TValueType::vaFalse;
  else if (SameIdent(Name, "nil"))
    result.Type = TValueType::vaNil;
  else {
    result.Type = TValueType::vaIdent;
    result.Str = std::move(Name);
  }
  return result;
}

FormValue FloatValue(double Value) {
  FormValue result;
  result.Type = TValueType::vaExtended;
  result.Extended = DoubleToExtended(Value);
  result.Float = ExtendedToDouble(result.Extended);
  return result;
}

FormValue BinaryValue(std::vector<uint8_t> Bytes) {
  FormValue result;
  result.Type = TValueType::vaBinary;
  result.Bytes = std::move(Bytes);
  return result;
}

// The x87 extended format: a sign bit, a 15-bit exponent biased by 16383 and a 64-bit
// significand whose top bit is the integer bit, written out rather than borrowed from long
// double, which is 80-bit only on some targets. Every double is exactly representable, so this
// direction never rounds; double denormals become normal extended values.
std::array<uint8_t, 10> DoubleToExtended(double Value) {
  const uint64_t bits = std::bit_cast<uint64_t>(Value);
  const uint16_t sign = (bits >> 63) ? 0x8000 : 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  uint16_t outExponent = 0;
  uint64_t mantissa = 0;
  if (exponent == 0x7FF) {
    // Infinity keeps only the integer bit; a NaN keeps its payload and its quiet bit, which
    // land in the same places below the integer bit.
    outExponent = 0x7FFF;
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
  } else if (exponent == 0) {
    if (fraction != 0) {
      // A double denormal is fraction * 2^-1074; normalise it so the integer bit is set.
      const int top = 63 - std::countl_zero(fraction);  // index of the highest set bit
      mantissa = fraction << (63 - top);
      outExponent = static_cast<uint16_t>(top - 1074 + 16383);
    }
  } else {
    outExponent = static_cast<uint16_t>(exponent - 1023 + 16383);
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
  }
  std::array<uint8_t, 10> result{};
  for (int i = 0; i < 8; ++i) result[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  const uint16_t top = sign | outExponent;
  result[8] = static_cast<uint8_t>(top);
  result[9] = static_cast<uint8_t>(top >> 8);
  return result;
}

// The other way rounds the 64-bit significand to the nearest double (ties to even), by hand,
// also where the result is a double denormal, so that no step rounds twice.
double ExtendedToDouble(const std::array<uint8_t, 10>& Bytes) {
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= uint64_t{Bytes[i]} << (8 * i);
  const uint16_t top = static_cast<uint16_t>(Bytes[8] | (Bytes[9] << 8));
  const uint64_t sign = (top & 0x8000) ? (uint64_t{1} << 63) : 0;
  const int exponent = top & 0x7FFF;

  if (exponent == 0x7FFF) {
    const uint64_t fraction = mantissa & ~(uint64_t{1} << 63);
    if (fraction == 0) return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
    // A NaN: keep the top of the payload and make sure the result is still a NaN.
    uint64_t payload = fraction >> 11;
    if (payload == 0) payload = uint64_t{1} << 51;
    return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52) | payload);
  }
  if (mantissa == 0) return std::bit_cast<double>(sign);

  // The value is mantissa * 2^(e - 63), with e the unbiased exponent; the extended denormals
  // (exponent field 0) use the smallest normal exponent. Unnormals (integer bit clear) are read
  // by the same rule, as the value their bits describe.
  int e = (exponent == 0 ? 1 : exponent) - 16383;
  const int shift = std::countl_zero(mantissa);
  mantissa <<= shift;
  e -= shift;
  if (e > 1023) return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));

  if (e >= -1022) {
    uint64_t kept = mantissa >> 11;
    const uint64_t rest = mantissa & 0x7FF;
    if (rest > 0x400 || (rest == 0x400 && (kept & 1))) ++kept;
    if (kept == (uint64_t{1} << 53)) {
      kept >>= 1;
      ++e;
      if (e > 1023) return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
    }
    const uint64_t field = static_cast<uint64_t>(e + 1023);
    return std::bit_cast<double>(sign | (field << 52) | (kept & ((uint64_t{1} << 52) - 1)));
  }

  // A double denormal: the result is k * 2^-1074, k = mantissa * 2^(e - 63 + 1074) rounded.
  const int dropBits = -1011 - e;                         // > 11 here
  if (dropBits > 64) return std::bit_cast<double>(sign);  // less than half the smallest denormal
  uint64_t kept = dropBits == 64 ? 0 : mantissa >> dropBits;
  const uint64_t rest = dropBits == 64 ? mantissa : mantissa & ((uint64_t{1} << dropBits) - 1);
  const uint64_t half = uint64_t{1} << (dropBits - 1);
  if (rest > half || (rest == half && (kept & 1))) ++kept;
  // Rounding may have carried kept up to 2^52, exactly the bit pattern of the smallest normal.
  return std::bit_cast<double>(sign | kept);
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
