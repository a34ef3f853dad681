// Waiting in the GUI tests for a state the event loop brings about, rather than for a fixed time.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Processes events until Condition holds, for up to 5 s; whether it came to hold.
template <typename F>
bool EventsUntil(F Condition) {
  QElapsedTimer wait;
  wait.start();
  while (!Condition() && wait.elapsed() < 5000) QCoreApplication::processEvents();
  return Condition();
}
