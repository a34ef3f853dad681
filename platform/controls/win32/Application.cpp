// The application object of the Win32 back end: the message loop, the locale's settings and
// the default error display as a message box.
#include "platform/controls/Application.h"

#include <string>
#include <windows.h>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "platform/controls/win32/Win32.h"

namespace {

// One setting of the user's locale, or empty where the system has none.
std::string LocaleSetting(LCTYPE Kind) {
  char value[16] = "";
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, Kind, value, sizeof value);
  return length > 1 ? std::string(value, static_cast<size_t>(length - 1)) : std::string();
}

// The user's decimal and time separators, where each is one plain character.
void ReadLocaleSettings() {
  const std::string decimal = LocaleSetting(LOCALE_SDECIMAL);
  if (decimal.size() == 1 && static_cast<unsigned char>(decimal[0]) < 128)
    FormatSettings().DecimalSeparator = decimal[0];
  ReadUserTimeSeparator();
}

// The form whose window Window is, or that Window lies in.
TForm* FormOfWindow(HWND Window) {
  for (HWND w = Window; w; w = GetParent(w))
    for (int i = 0; i < Application().ComponentCount(); ++i)
      if (auto* form = dynamic_cast<TForm*>(Application().Components(i)))
        if (form->Handle() == w) return form;
  return nullptr;
}

}  // namespace

TToolkitOption ToolkitOption(std::string_view) {
  // Windows programs take no toolkit options from their command line.
  return TToolkitOption::Unknown;
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

void TApplication::Initialize(int&, char**) {
  Initialize();
}

void TApplication::Initialize() {
  ReadLocaleSettings();
}

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
}

void TApplication::SetDesktopId(const std::string&) {
  // A desktop entry is a Linux desktop's way to name a program's windows; Windows names them by
  // the executable and its version record.
}

bool TApplication::LoadToolkitTranslations(const std::string&) {
  // The dialogs and menus are the system's own and speak the user's language already.
  return false;
}

void TApplication::SetIconFromResource() {
  // Every form's window class carries the executable's icon (resource IDI_ICON1).
}

int TApplication::Run() {
  if (!FMainForm) return 0;
  FMainForm->Show();
  MSG message;
  for (;;) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) RaiseLastWin32Error("GetMessage");
    // The keys that press controls and Tab go to the form first, whichever of its windows (the
    // list's, or its own) has the focus.
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST)
      if (TForm* form = FormOfWindow(message.hwnd)) {
        bool taken = false;
        Dispatch([&] { taken = form->FilterKey(message.message, message.wParam, message.lParam); });
        if (taken) continue;
      }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void TApplication::Minimize() {
  if (FMainForm) FMainForm->Minimize();
}

void TApplication::Terminate() {
  PostQuitMessage(0);
}

void TApplication::LocaleChanged() {
  ReadLocaleSettings();
}

void TApplication::ShowError(const std::string& Message) {
  HWND owner = FMainForm ? static_cast<HWND>(FMainForm->Handle()) : nullptr;
  MessageBoxA(owner, Message.c_str(), FTitle.c_str(), MB_OK | MB_ICONERROR);
}
