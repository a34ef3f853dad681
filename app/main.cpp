// Start-up: the application, its title, the main window from its embedded form description,
// and the event loop until the window closes.
#include <QGuiApplication>

#include "app/EmbeddedForm.h"
#include "app/ZelmorKod.h"
#include "platform/controls/Application.h"

int main() {
  RegisterFormResource("TZelmorOkno", ZelmorKodForm, ZelmorKodFormSize);
  Application().Initialize();
  Application().SetTitle(VINTARO_NAME);
  QGuiApplication::setDesktopFileName(QStringLiteral(VINTARO_APP_ID));
  int code = 1;
  Application().Dispatch([&] {
    Application().CreateForm(ZelmorOkno);
    code = Application().Run();
  });
  return code;
}
