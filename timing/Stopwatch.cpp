// The stopwatch's handlers: start, stop, reset, next, and the 10 ms tick of the read-out.
//
// The elapsed time is never accumulated from ticks: each tick computes it afresh from the
// counter's value at the start, so a late or missed tick delays the read-out but never makes it
// drift. Timing runs exactly while the timer work is enabled.
#include "app/ZelmorKod.h"
#include "platform/PerformanceCounter.h"
#include "platform/SysUtils.h"
#include "timing/ElapsedTime.h"
#include "timing/HandAngle.h"

int64_t StartCount = 0;
double CounterPeriod = 0;
double ElapsedDays = 0;
std::string CurrentTimeText;

int64_t ReadPerformanceCounter() {
  return QueryPerformanceCounter();
}

void TZelmorOkno::StartStopClick(TObject*) {
  if (!work->Enabled()) {
    StartCount = ReadPerformanceCounter();
    work->SetEnabled(true);
    RestIdleTicks();
    return;
  }
  // The row takes the read-out of the last tick, the time the user sees.
  AppendLogRow("Stop");
  work->SetEnabled(false);
  RestIdleTicks();
}

void TZelmorOkno::ResetClick(TObject*) {
  if (!work->Enabled()) return;
  workTimer(work);  // the row holds the time of this click
  AppendLogRow("Reset");
  StartCount = ReadPerformanceCounter();
}

void TZelmorOkno::NextClick(TObject*) {
  AppendLogRow("Next");
}

void TZelmorOkno::workTimer(TObject*) {
  const int64_t now = QueryPerformanceCounter();
  const int64_t frequency = QueryPerformanceFrequency();
  CounterPeriod = 1.0 / static_cast<double>(frequency);
  ElapsedDays = ElapsedDaysBetween(StartCount, now, CounterPeriod);
  CurrentTimeText = FormatReadOut(ElapsedDays, FormatSettings().TimeSeparator);
  czas->SetCaption(CurrentTimeText);
}

void TZelmorOkno::RestIdleTicks() {
  const bool seen = !Hidden();
  const bool readOutResting = work->Paused();
  const bool handResting = anim->Paused();
  work->SetPaused(!seen);
  anim->SetPaused(!seen || (!work->Enabled() && HandAngle(ElapsedDays) == FHandAngle));
  // Ticks taken up again catch up at once, so the first frame shows the time of now.
  if (readOutResting && !work->Paused() && work->Enabled()) workTimer(work);
  if (handResting && !anim->Paused()) animTimer(anim);
}
