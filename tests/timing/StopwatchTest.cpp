// Start, stop, reset, next and the tick, driven through the window's controls at exact counter
// values (the counter runs at 10 000 ticks per second in these tests).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include "tests/EventsUntil.h"
#include "tests/app/MainWindowFixture.h"
#include "timing/HandAngle.h"

namespace {

using Stopwatch = MainWindowTest;

// One step of a scenario: move the counter to At (in 0.1 ms), then do Action; afterwards the
// read-out, whether timing runs, and the log must be as given.
struct Step {
  int64_t At;
  char Action;  // 'S' StartStop, 'R' Reset, 'N' Next, 'T' a tick of work
  const char* ReadOut;
  bool Running;
  std::vector<std::string> Log;
};

struct Scenario {
  const char* Name;
  std::vector<Step> Steps;
};

class StopwatchScenario : public MainWindowTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(StopwatchScenario, FollowsTheStateTable) {
  const int64_t origin = Now;
  for (const Step& step : GetParam().Steps) {
    Now = origin + step.At;
    switch (step.Action) {
      case 'S':
        Window->StartStop->Click();
        break;
      case 'R':
        Window->Reset->Click();
        break;
      case 'N':
        Window->Next->Click();
        break;
      case 'T':
        Window->work->OnTimer(Window->work);
        break;
    }
    SCOPED_TRACE(std::string("after ") + step.Action + " at " + std::to_string(step.At));
    EXPECT_EQ(Window->czas->Caption(), step.ReadOut);
    EXPECT_EQ(Window->work->Enabled(), step.Running);
    EXPECT_EQ(Rows(), step.Log);
  }
  EXPECT_TRUE(Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopwatchScenario,
    ::testing::Values(
        Scenario{
            "IdleNextLogsAnEmptyTimeAndResetDoesNothing",
            {{0, 'R', "00:00:00.000", false, {}}, {0, 'N', "00:00:00.000", false, {"1||Next"}}}},
        Scenario{"StartKeepsTheReadOutUntilTheFirstTickThenCountsFromZero",
                 {{0, 'S', "00:00:00.000", true, {}},
                  {12346, 'T', "00:00:01.235", true, {}},
                  {12346 + 10, 'N', "00:00:01.235", true, {"1|00:00:01.235|Next"}}}},
        Scenario{
            "StopLogsTheLastTickAndFreezesTheReadOut",
            {{0, 'S', "00:00:00.000", true, {}},
             {20000, 'T', "00:00:02.000", true, {}},
             {20090, 'S', "00:00:02.000", false, {"1|00:00:02.000|Stop"}},
             {90000, 'N', "00:00:02.000", false, {"1|00:00:02.000|Stop", "2|00:00:02.000|Next"}},
             {90000, 'R', "00:00:02.000", false, {"1|00:00:02.000|Stop", "2|00:00:02.000|Next"}}}},
        Scenario{"StartingAgainShowsTheOldReadOutUntilTheFirstTick",
                 {{0, 'S', "00:00:00.000", true, {}},
                  {50000, 'T', "00:00:05.000", true, {}},
                  {50000, 'S', "00:00:05.000", false, {"1|00:00:05.000|Stop"}},
                  {70000, 'S', "00:00:05.000", true, {"1|00:00:05.000|Stop"}},
                  {70030, 'T', "00:00:00.003", true, {"1|00:00:05.000|Stop"}}}},
        Scenario{"ResetLogsTheTimeOfTheClickAndRestartsFromZero",
                 {{0, 'S', "00:00:00.000", true, {}},
                  {30000, 'T', "00:00:03.000", true, {}},
                  {30055, 'R', "00:00:03.006", true, {"1|00:00:03.006|Reset"}},
                  {30055 + 15000, 'T', "00:00:01.500", true, {"1|00:00:03.006|Reset"}}}},
        Scenario{"TwentyFiveHoursReadOneHour",
                 {{0, 'S', "00:00:00.000", true, {}},
                  {int64_t{25} * 3600 * 10000, 'T', "01:00:00.000", true, {}}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Stopwatch, TheTickKeepsTheWholeElapsedTimeInDays) {
  Window->StartStop->Click();
  Now += int64_t{25} * 3600 * Frequency;
  Window->workTimer(Window->work);
  EXPECT_NEAR(ElapsedDays, 25.0 / 24.0, 1e-12);
  EXPECT_DOUBLE_EQ(CounterPeriod, 1.0 / Frequency);
  EXPECT_EQ(CurrentTimeText, "01:00:00.000");
}

TEST_F(Stopwatch, TheReadOutUsesTheLocalesTimeSeparator) {
  FormatSettings().TimeSeparator = '.';
  Window->StartStop->Click();
  Now += 12346;
  Window->workTimer(Window->work);
  EXPECT_EQ(Window->czas->Caption(), "00.00.01.235");
}

// Paint events that reach a widget.
class PaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

TEST_F(Stopwatch, TheDialTickDrawsOnlyWhenTheHandHasMoved) {
  Window->Show();
  QCoreApplication::processEvents();
  PaintCounter counter;
  Window->ipng->Widget()->installEventFilter(&counter);
  const QImage atRest = Window->ipng->Picture();
  auto tick = [&] {
    Window->animTimer(Window->anim);
    QCoreApplication::processEvents();
  };
  // Before the first start, and stopped: the same angle draws nothing.
  tick();
  tick();
  EXPECT_EQ(counter.Paints, 0);
  Window->StartStop->Click();
  Now += 25000;  // 2.5 s: the hand moves 15 degrees
  Window->workTimer(Window->work);
  tick();
  EXPECT_GT(counter.Paints, 0);
  EXPECT_NE(Window->ipng->Picture(), atRest);
  const QImage moved = Window->ipng->Picture();
  Window->StartStop->Click();
  counter.Paints = 0;
  tick();
  tick();
  EXPECT_EQ(counter.Paints, 0);
  EXPECT_EQ(Window->ipng->Picture(), moved);
}

// Once the hand is drawn where it stands (before the first start, or after a stop) the dial's
// timer rests until Start; both timers stay enabled as the form has them.
TEST_F(Stopwatch, AStillHandTakesNoTicks) {
  EXPECT_TRUE(Window->anim->Paused());
  Window->StartStop->Click();
  EXPECT_FALSE(Window->anim->Paused());
  Now += 25000;
  Window->workTimer(Window->work);
  Window->animTimer(Window->anim);
  EXPECT_FALSE(Window->anim->Paused());
  Now += 1000;
  Window->workTimer(Window->work);
  Window->StartStop->Click();  // stopped at 2.6 s with the hand drawn at 2.5 s: one more tick
  EXPECT_FALSE(Window->anim->Paused());
  Window->animTimer(Window->anim);
  EXPECT_EQ(Window->FHandAngle, HandAngle(ElapsedDays));
  EXPECT_TRUE(Window->anim->Paused());
  EXPECT_TRUE(Window->anim->Enabled());
  EXPECT_FALSE(Window->work->Paused());
}

// While the window is hidden neither timer ticks, and no time is lost: a row made then takes the
// time of now, and the window shown again shows the time of now at once, hand and read-out.
TEST_F(Stopwatch, AHiddenWindowTakesNoTicksAndLosesNoTime) {
  Window->Show();
  ASSERT_TRUE(EventsUntil([&] { return Window->Widget()->windowHandle()->isExposed(); }));
  EXPECT_FALSE(Window->Hidden());
  Window->StartStop->Click();
  Now += 10000;
  Window->workTimer(Window->work);
  Window->Widget()->hide();
  ASSERT_TRUE(EventsUntil([&] { return Window->Hidden(); }));
  EXPECT_TRUE(Window->work->Paused());
  EXPECT_TRUE(Window->anim->Paused());
  EXPECT_TRUE(Window->work->Enabled());
  EXPECT_EQ(Window->czas->Caption(), "00:00:01.000");

  Now += 50000;
  Window->Next->Click();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|00:00:06.000|Next"}));

  Now += 10000;
  Window->Widget()->show();
  ASSERT_TRUE(EventsUntil([&] { return !Window->Hidden(); }));
  EXPECT_FALSE(Window->work->Paused());
  EXPECT_FALSE(Window->anim->Paused());
  EXPECT_EQ(Window->czas->Caption(), "00:00:07.000");
  EXPECT_EQ(Window->FHandAngle, HandAngle(ElapsedDays));
  EXPECT_TRUE(Shown.empty());
}

TEST_F(Stopwatch, TimingRunsOnTheRealTimer) {
  SetPerformanceCounterOverride({}, 0);
  Window->StartStop->Click();
  ASSERT_TRUE(Window->work->Enabled());
  // Let the 10 ms timer fire a few times.
  QElapsedTimer wait;
  wait.start();
  while (CurrentTimeText.empty() && wait.elapsed() < 2000) QCoreApplication::processEvents();
  EXPECT_FALSE(CurrentTimeText.empty());
  EXPECT_EQ(Window->czas->Caption(), CurrentTimeText);
}

}  // namespace
