#include "app/Startup.h"

#include "app/EmbeddedForm.h"
#include "app/ZelmorKod.h"
#include "assets/DanePrefetch.h"
#include "platform/controls/Application.h"

int RunMainWindow(int& Argc, char** Argv, const std::function<void()>& Started) {
  RegisterFormResource("TZelmorOkno", ZelmorKodForm, ZelmorKodFormSize);
  // The background picture, the window's largest, inflates while the toolkit starts.
  DecodeStoredItemAhead(ZelmorKodForm, ZelmorKodFormSize, "Grafika", "tlo");
  Application().Initialize(Argc, Argv);
  Application().SetTitle(VINTARO_NAME);
  Application().SetDesktopId(VINTARO_APP_ID);
  if (Started) Started();
  int code = 1;
  Application().Dispatch([&] {
    Application().CreateForm(ZelmorOkno);
    code = Application().Run();
  });
  return code;
}
