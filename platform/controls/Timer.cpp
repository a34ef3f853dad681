#include "platform/controls/Timer.h"

#include <QTimer>

#include "platform/controls/Application.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(new QTimer()) {
  QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] {
    if (OnTimer) Application().Dispatch([this] { OnTimer(this); });
  });
}

TTimer::~TTimer() {
  delete FTimer;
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
