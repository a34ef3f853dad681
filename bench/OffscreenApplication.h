// Sets the application up once, as at start-up, on Qt's offscreen platform, for benchmarks
// that build the real main window.
#pragma once

#include <cstdlib>

#include "app/EmbeddedForm.h"
#include "platform/controls/Application.h"

inline void SetUpApplication() {
  static const bool ready = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    RegisterFormResource("TZelmorOkno", ZelmorKodForm, ZelmorKodFormSize);
    Application().Initialize();
    Application().SetTitle(VINTARO_NAME);
    return true;
  }();
  (void)ready;
}
