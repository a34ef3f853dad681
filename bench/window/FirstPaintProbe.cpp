#include "FirstPaintProbe.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

double ClockMs(clockid_t Clock) {
  timespec ts{};
  clock_gettime(Clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Milliseconds since the launch: from the launcher's time stamp when there is one, else from
// the process's start time (field 22 of /proc/self/stat, in clock ticks since boot).
double MsSinceLaunch() {
  if (const char* launch = std::getenv("FIGURES_LAUNCH_US"); launch && *launch) {
    return ClockMs(CLOCK_REALTIME) - std::strtod(launch, nullptr) / 1e3;
  }
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // The command name (field 2) is in parentheses and may hold spaces: count from after it.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 22 && rest >> field; ++i) {
  }
  unsigned long long startTicks = 0;
  rest >> startTicks;
  const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
  return ClockMs(CLOCK_BOOTTIME) - static_cast<double>(startTicks) * 1e3 / ticksPerSecond;
}

}  // namespace

FirstPaintProbe::FirstPaintProbe(std::function<QWidget*()> Window) : FWindow(std::move(Window)) {
  qApp->installEventFilter(this);
}

FirstPaintProbe::~FirstPaintProbe() {
  if (!FSeen) qApp->removeEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* Watched, QEvent* Event) {
  if (!FSeen && Event->type() == QEvent::Paint && Watched->isWidgetType()) {
    QWidget* window = FWindow();
    // A paint before the window is exposed is no frame on the screen: a widget drawn into an
    // image (QWidget::render, which Vintaro's shape is worked out with) gets one too.
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    if (handle && handle->isExposed() && static_cast<QWidget*>(Watched)->window() == window) {
      FSeen = true;
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] { Report(); });
    }
  }
  return false;
}

void FirstPaintProbe::Report() {
  std::fprintf(stderr, "first-paint-ms %.1f\n", MsSinceLaunch());
  std::fflush(stderr);
}
