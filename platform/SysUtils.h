// Process-wide number and time formatting settings.
#pragma once

struct TFormatSettings {
  // The character between the integer and fractional digits of numbers turned into text.
  char DecimalSeparator = '.';
  // The character between hours, minutes and seconds.
  char TimeSeparator = ':';
};

// The process's settings; the application fills them from the user's locale at start-up.
TFormatSettings& FormatSettings();
