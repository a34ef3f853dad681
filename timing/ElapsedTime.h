// The elapsed-time arithmetic of the stopwatch, free of any window: from counter values to the
// elapsed time in days, and from that to the read-out text. It does not read the counter or
// show anything; the main window's handlers do.
#pragma once

#include <cstdint>
#include <string>

// Seconds in a day and milliseconds in a day.
inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr int64_t kMillisecondsPerDay = 86400000;

// The elapsed time in days (1.0 = 24 hours, not reduced to one day) between the counter values
// Start and Now, with Period seconds per counter tick: (Now - Start) * Period / 86400, the
// difference taken in 64-bit integers, the rest in double.
double ElapsedDaysBetween(int64_t Start, int64_t Now, double Period);

// The read-out of an elapsed time: the fraction of a day (the integer part cut off), rounded to
// the nearest millisecond (ties to even), reduced modulo one day, as "hh:nn:ss.zzz" with
// TimeSeparator between hours, minutes and seconds and always "." before the milliseconds.
std::string FormatReadOut(double ElapsedDays, char TimeSeparator);
