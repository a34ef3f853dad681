#include "platform/controls/Timer.h"

#include <QTimer>

#include "platform/controls/Application.h"

const TClassInfo& TTimer::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TTimer, TComponent>("TTimer", [](auto& c) {
    c.Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true);
    c.Integer("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000);
    c.Event("OnTimer", &TTimer::OnTimer);
  });
  return info;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(new QTimer()) {
  QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] {
    if (OnTimer) Application().Dispatch([this] { OnTimer(this); });
  });
}

TTimer::~TTimer() {
  delete FTimer;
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

void TTimer::UpdateTimer() {
  // A timer read from a form description starts once the whole form has been read.
  if (IsLoading() || !FEnabled || FPaused || FInterval <= 0) {
    FTimer->stop();
    return;
  }
  FTimer->setTimerType(FInterval <= 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
  FTimer->start(FInterval);
}
