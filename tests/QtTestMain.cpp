// Runs the GUI tests on Qt's offscreen platform, with the application set up as at start-up.
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/EmbeddedForm.h"
#include "platform/controls/Application.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  RegisterFormResource("TZelmorOkno", ZelmorKodForm, ZelmorKodFormSize);
  Application().Initialize();
  Application().SetTitle(VINTARO_NAME);
  return RUN_ALL_TESTS();
}
