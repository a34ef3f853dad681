// What the application object is whichever back end runs it: the one object of the process,
// and the dispatch of every event through the default error display.
#include "platform/Exceptions.h"
#include "platform/controls/Application.h"

const TClassInfo& TApplication::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TApplication, TComponent>("TApplication", [](auto&) {});
  return info;
}

void TApplication::Dispatch(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

TApplication& Application() {
  static TApplication* application = new TApplication();  // lives to the end of the process
  return *application;
}

void TApplication::HandleException(const std::exception& E) {
  const auto* ours = dynamic_cast<const Exception*>(&E);
  const std::string message = ours ? ours->Message() : std::string(E.what());
  if (OnException) {
    OnException(message);
    return;
  }
  ShowError(message);
}
