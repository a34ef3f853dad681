#include "platform/SysUtils.h"

// Windows alone has calls of its own here (the locale's separator, the system's error texts):
// they sit in a block at the end rather than in a file of three functions.
#ifdef _WIN32
#include <windows.h>
#endif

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

#ifdef _WIN32

char UserTimeSeparator() {
  // LOCALE_STIME may hold up to four characters (and their terminator); only a single separator
  // character fits the read-out's fixed places.
  char text[8] = {};
  const int length = ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, text, sizeof text);
  if (length == 2 && IsSeparatorCharacter(text[0])) return text[0];
  return ':';
}

void ReadUserTimeSeparator() {
  FormatSettings().TimeSeparator = UserTimeSeparator();
}

std::string SystemErrorMessage(unsigned long Code) {
  char* text = nullptr;
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message(text != nullptr ? text : "", length);
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                              message.back() == ' ' || message.back() == '\t'))
    message.pop_back();
  if (message.empty()) message = "Error " + std::to_string(Code);
  return message;
}

#endif
