// Reports on stderr, once, the time from the program's launch to its first painted frame:
//   first-paint-ms <milliseconds>
//
// The launch time is FIGURES_LAUNCH_US in the environment (microseconds of the real-time clock,
// taken by the launching script just before it executes the program); without it, the process's
// start time from /proc/self/stat (clock-tick resolution) is used instead.
//
// The frame counts as painted when the first paint event of a widget in the watched window, while
// that window is exposed, has finished and the backing store has been flushed: the paint posts a
// zero-time call, which runs once the repaint that contained it (paint and flush) has returned to
// the event loop.
#pragma once

#include <functional>

#include <QObject>

class QWidget;

class FirstPaintProbe : public QObject {
 public:
  // Window returns the top-level widget to watch, or null while it does not exist yet. Needs
  // the application object.
  explicit FirstPaintProbe(std::function<QWidget*()> Window);
  ~FirstPaintProbe() override;

  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Report();

  std::function<QWidget*()> FWindow;
  bool FSeen = false;
};
