// Process-wide number and time formatting settings.
#pragma once

#include <string>

struct TFormatSettings {
  // The character between the integer and fractional digits of numbers turned into text.
  char DecimalSeparator = '.';
  // The character between hours, minutes and seconds.
  char TimeSeparator = ':';
};

// The process's settings; the application fills them from the user's locale at start-up.
TFormatSettings& FormatSettings();

// The separator a time format uses between hours and minutes (the character after the hour
// field, as in "HH:mm:ss" or "h.mm.ss AP"), or ':' when the format has no single-character
// separator there.
char TimeSeparatorOf(const std::string& TimeFormat);
