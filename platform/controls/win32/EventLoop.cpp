/*
 * Posts a function pointer and its argument as the two parameters of a message to a hidden window,
 * whose procedure makes the call whichever loop dispatches the message, a system modal one
 * included.
 */
#include "platform/controls/win32/EventLoop.h"

#include <windows.h>

#include "platform/controls/Application.h"
#include "platform/controls/win32/Win32.h"

namespace {

constexpr UINT kCall = WM_APP + 0x30;

LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message != kCall) return DefWindowProcA(Window, Message, WParam, LParam);
  auto* function = reinterpret_cast<void (*)(uintptr_t)>(WParam);
  // Nothing thrown crosses the window procedure: it goes to the default error display.
  Application().Dispatch([&] { function(static_cast<uintptr_t>(LParam)); });
  return 0;
}

// A message-only window: it receives posted messages and never shows.
HWND Host() {
  // Made at the first call and kept for later ones; the thread that makes it is the one whose loop
  // runs the posted functions.
  static HWND host = nullptr;
  if (host) return host;
  WNDCLASSEXA type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = Procedure;
  type.hInstance = GetModuleHandleA(nullptr);
  type.lpszClassName = "VintaroEventLoopCalls";
  // If creating the window fails, host stays null and the next call registers again, so an
  // existing class is no error.
  if (!RegisterClassExA(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    RaiseLastWin32Error("Registering the event loop's window class");
  host = CreateWindowExA(0, type.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         type.hInstance, nullptr);
  if (!host) RaiseLastWin32Error("Making the event loop's window");
  return host;
}

}  // namespace

void PostToEventLoop(void (*Function)(uintptr_t), uintptr_t Argument) {
  if (!PostMessageA(Host(), kCall, reinterpret_cast<WPARAM>(Function),
                    static_cast<LPARAM>(Argument)))
    RaiseLastWin32Error("Posting to the event loop");
}
