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

#ifdef _WIN32
// The user's time separator (LOCALE_STIME) when it is one character the read-out can show
// between two numbers, else ':'.
char UserTimeSeparator();

// Sets FormatSettings().TimeSeparator to UserTimeSeparator(). The window calls it at start-up and
// again on WM_SETTINGCHANGE, since the user may change the separator while the program runs.
void ReadUserTimeSeparator();

// The system's text for the Win32 error Code (FormatMessageA), without the line break it ends
// with; "Error N" when the system has no text for it.
std::string SystemErrorMessage(unsigned long Code);
#endif
