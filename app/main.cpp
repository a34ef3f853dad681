// Start-up: the command line, the application, its title, the main window from its embedded
// form description, and the event loop until the window closes.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/EmbeddedForm.h"
#include "app/ZelmorKod.h"
#include "assets/DanePrefetch.h"
#include "platform/controls/Application.h"

int main(int argc, char** argv) {
  const TCommandLine line = ParseCommandLine(argc, argv);
  switch (line.Action) {
    case TCommandLine::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case TCommandLine::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case TCommandLine::Wrong:
      std::fprintf(stderr, "vintaro: %s\n%s", line.Error.c_str(), UsageText().c_str());
      return 2;
    case TCommandLine::Run:
      break;
  }
  RegisterFormResource("TZelmorOkno", ZelmorKodForm, ZelmorKodFormSize);
  // The background picture, the window's largest, inflates while the toolkit starts.
  DecodeStoredItemAhead(ZelmorKodForm, ZelmorKodFormSize, "Grafika", "tlo");
  Application().Initialize(argc, argv);
  Application().SetTitle(VINTARO_NAME);
  Application().SetDesktopId(VINTARO_APP_ID);
  int code = 1;
  Application().Dispatch([&] {
    Application().CreateForm(ZelmorOkno);
    code = Application().Run();
  });
  return code;
}
