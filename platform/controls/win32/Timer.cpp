// The timer of the Win32 back end: SetTimer on a message-only window of the timers' own, its
// WM_TIMER dispatched by the message loop like every other message.
#include "platform/controls/Timer.h"

#include <unordered_set>
#include <windows.h>

#include "platform/controls/Application.h"
#include "platform/controls/win32/Win32.h"

// The message-only window whose timers are the TTimers: each timer's id is its address.
struct TTimerWindow {
  static HWND Handle() {
    static const HWND handle = [] {
      WNDCLASSEXA c{};
      c.cbSize = sizeof c;
      c.lpfnWndProc = &Procedure;
      c.hInstance = GetModuleHandleA(nullptr);
      c.lpszClassName = "VintaroTimers";
      if (!RegisterClassExA(&c)) RaiseLastWin32Error("Registering the timers' window class");
      HWND made = CreateWindowExA(0, c.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  c.hInstance, nullptr);
      if (!made) RaiseLastWin32Error("Making the timers' window");
      return made;
    }();
    return handle;
  }

  static LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message != WM_TIMER) return DefWindowProcA(Window, Message, WParam, LParam);
    // A tick already in the queue when its timer stopped or went finds no timer under its id.
    auto* timer = reinterpret_cast<TTimer*>(WParam);
    if (Running().count(timer) && timer->OnTimer)
      Application().Dispatch([timer] { timer->OnTimer(timer); });
    return 0;
  }

  // The timers running now: a WM_TIMER names its timer by an address that may be gone.
  static std::unordered_set<TTimer*>& Running() {
    static std::unordered_set<TTimer*> running;
    return running;
  }

  // The system's timer resolution is held at a millisecond while a timer of 20 ms or less
  // runs: at the default 15.6 ms, a 10 ms timer would tick every 15.6 ms.
  static void HoldFineResolution(bool Hold) {
    static int holders = 0;
    if (Hold && holders++ == 0) timeBeginPeriod(1);
    if (!Hold && --holders == 0) timeEndPeriod(1);
  }
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  if (FRunning) {
    KillTimer(TTimerWindow::Handle(), reinterpret_cast<UINT_PTR>(this));
    TTimerWindow::Running().erase(this);
  }
  if (FFine) TTimerWindow::HoldFineResolution(false);
}

void TTimer::UpdateTimer() {
  HWND window = TTimerWindow::Handle();
  const auto id = reinterpret_cast<UINT_PTR>(this);
  if (FRunning) {
    KillTimer(window, id);
    TTimerWindow::Running().erase(this);
    FRunning = false;
  }
  if (FFine) {
    TTimerWindow::HoldFineResolution(false);
    FFine = false;
  }
  // A timer read from a form description starts once the whole form has been read.
  if (IsLoading() || !FEnabled || FPaused || FInterval <= 0) return;
  if (!SetTimer(window, id, static_cast<UINT>(FInterval), nullptr))
    RaiseLastWin32Error("Starting a timer");
  FRunning = true;
  TTimerWindow::Running().insert(this);
  if (FInterval <= 20) {
    TTimerWindow::HoldFineResolution(true);
    FFine = true;
  }
}
