// What a timer is whichever back end runs it: its published properties, each of which has the
// back end start, restart or stop its system timer (UpdateTimer).
#include "platform/controls/Timer.h"

const TClassInfo& TTimer::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TTimer, TComponent>("TTimer", [](auto& c) {
    c.Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true);
    c.Integer("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000);
    c.Event("OnTimer", &TTimer::OnTimer);
  });
  return info;
}

void TTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetPaused(bool Value) {
  if (Value == FPaused) return;
  FPaused = Value;
  UpdateTimer();
}

void TTimer::SetInterval(int32_t Value) {
  FInterval = Value;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}
