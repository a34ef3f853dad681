// Vintaro's start-up exactly as app/main.cpp does it, plus a probe that reports the time from
// launch to the main window's first painted frame on stderr ("first-paint-ms <n>"). The probe
// leaves the event stream after that frame, so the program runs on as Vintaro itself does. Keep
// the lines below in step with app/main.cpp.
#include "FirstPaintProbe.h"
#include "app/EmbeddedForm.h"
#include "app/ZelmorKod.h"
#include "platform/controls/Application.h"

int main() {
  RegisterFormResource("TZelmorOkno", ZelmorKodForm, ZelmorKodFormSize);
  Application().Initialize();
  Application().SetTitle(VINTARO_NAME);
  Application().SetDesktopId(VINTARO_APP_ID);
  FirstPaintProbe probe([]() -> QWidget* {
    TForm* form = Application().MainForm();
    return form ? form->Widget() : nullptr;
  });
  int code = 1;
  Application().Dispatch([&] {
    Application().CreateForm(ZelmorOkno);
    code = Application().Run();
  });
  return code;
}
