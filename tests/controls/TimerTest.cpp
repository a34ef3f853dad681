// The timer: a paused timer does not fire, whatever its Enabled says, and fires again once
// taken up.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "platform/controls/Timer.h"

namespace {

// The timer's ticks over Milliseconds of processed events.
int TicksOver(int& Ticks, int Milliseconds) {
  Ticks = 0;
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < Milliseconds) QCoreApplication::processEvents();
  return Ticks;
}

TEST(TimerTest, APausedTimerDoesNotFireAndKeepsItsEnabled) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer.Fn = [&](TObject*) { ++ticks; };
  timer.SetInterval(5);
  timer.SetPaused(true);
  EXPECT_EQ(TicksOver(ticks, 60), 0);
  EXPECT_TRUE(timer.Enabled());

  // Enabling it again, or changing its interval, does not wake it.
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  timer.SetInterval(4);
  EXPECT_EQ(TicksOver(ticks, 60), 0);

  timer.SetPaused(false);
  EXPECT_GT(TicksOver(ticks, 200), 0);

  // A disabled timer taken up stays still.
  timer.SetEnabled(false);
  timer.SetPaused(true);
  timer.SetPaused(false);
  EXPECT_EQ(TicksOver(ticks, 60), 0);
}

}  // namespace
