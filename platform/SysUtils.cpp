#include "platform/SysUtils.h"

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

namespace {

// Separators are single printable ASCII punctuation characters. Letters are format fields,
// digits would read as part of the time, a quote opens literal text, and a space or a byte of
// a multi-byte character is not something the read-out can show between two numbers.
bool IsSeparatorCharacter(char C) {
  const bool punctuation = (C >= '!' && C <= '/') || (C >= ':' && C <= '@') ||
                           (C >= '[' && C <= '`') || (C >= '{' && C <= '~');
  return punctuation && C != '\'';
}

}  // namespace

char TimeSeparatorOf(const std::string& TimeFormat) {
  // Text between single quotes is literal and holds no fields; a doubled quote is a quote
  // character and toggles twice, which leaves the state as it was.
  bool quoted = false;
  for (size_t i = 0; i < TimeFormat.size(); ++i) {
    const char c = TimeFormat[i];
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted || (c != 'h' && c != 'H')) continue;

    // The hour field is one or two of the same letter ("h", "hh", "H", "HH").
    size_t next = i + 1;
    if (next < TimeFormat.size() && TimeFormat[next] == c) ++next;
    if (next < TimeFormat.size() && IsSeparatorCharacter(TimeFormat[next])) return TimeFormat[next];
    return ':';
  }
  return ':';
}
