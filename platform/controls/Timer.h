// The timer: fires OnTimer every Interval milliseconds while it is enabled and has a handler.
// Intervals of 20 ms or less are kept precisely, to the millisecond.
#pragma once

#include <cstdint>

#include "platform/Classes.h"

#ifndef VINTARO_WIN32
class QTimer;
#endif

class TTimer : public TComponent {
  VCL_CLASS(TTimer, TComponent)

 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int32_t Interval() const { return FInterval; }
  void SetInterval(int32_t Value);
  TNotifyEvent OnTimer;
  // A paused timer does not fire, whether enabled or not; Enabled keeps its value.
  bool Paused() const { return FPaused; }
  void SetPaused(bool Value);

  void Loaded() override;

 private:
  void UpdateTimer();

  bool FEnabled = true;
  bool FPaused = false;
  int32_t FInterval = 1000;
#ifdef VINTARO_WIN32
  // Whether a system timer runs for it (its id is the timer's address), and whether it holds
  // the system's timer resolution at a millisecond for it.
  bool FRunning = false;
  bool FFine = false;
#else
  QTimer* FTimer;
#endif
};
