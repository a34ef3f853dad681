// Vintaro's own start-up (app/Startup.h), plus a probe that reports the time from launch to the
// main window's first painted frame on stderr ("first-paint-ms <n>"). The probe leaves the event
// stream after that frame, so the program runs on as Vintaro itself does.
#include <optional>

#include "FirstPaintProbe.h"
#include "app/Startup.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"

int main(int argc, char** argv) {
  // Named as the program is, so that its window's class, which the figures look for, is
  // Vintaro's own.
  static char name[] = "vintaro";
  argv[0] = name;
  std::optional<FirstPaintProbe> probe;
  return RunMainWindow(argc, argv, [&] {
    probe.emplace([]() -> QWidget* {
      TForm* form = Application().MainForm();
      return form ? form->Widget() : nullptr;
    });
  });
}
