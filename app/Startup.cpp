#include "app/Startup.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/EmbeddedForm.h"
#include "app/ZelmorKod.h"
#include "assets/DanePrefetch.h"
#include "platform/controls/Application.h"

int RunMainWindow(int& Argc, char** Argv, const std::function<void()>& Started) {
#if defined(__GLIBC__)
  // One malloc arena for every thread. The GUI thread does nearly all the allocating; the
  // toolkit's event and bus threads and the decoding ahead below allocate a little, once, and
  // an arena of their own each would keep those pages for the whole run. Set before any thread
  // starts, as glibc fixes the number of arenas at a thread's first allocation.
  mallopt(M_ARENA_MAX, 1);
#endif
  RegisterFormResource("TZelmorOkno", ZelmorKodForm, ZelmorKodFormSize);
  // The background picture, the window's largest, inflates while the toolkit starts.
  DecodeStoredItemAhead(ZelmorKodForm, ZelmorKodFormSize, "Grafika", "tlo");
  Application().Initialize(Argc, Argv);
  Application().SetTitle(VINTARO_NAME);
  Application().SetDesktopId(VINTARO_APP_ID);
  if (Started) Started();
  int code = 1;
  // Run shows the window right after it is built: the window manager maps it meanwhile.
  Application().ShowMainFormWhileBuilt = true;
  Application().Dispatch([&] {
    Application().CreateForm(ZelmorOkno);
    code = Application().Run();
  });
  return code;
}
