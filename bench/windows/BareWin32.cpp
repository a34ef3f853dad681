// The bare Win32 peer of vintaro.exe's figures (bench/windows/figures.sh): the least a Win32
// program does to show what Vintaro's window shows while it times, over user32 and gdi32 alone.
//
// A borderless 444 x 383 window (WS_POPUP, title and WM_CLASS instance "barewin32.exe" under
// Wine), centred on the screen, with
//   - a 74 x 15 read-out at 72,306, white bold Tahoma on orange, "hh:mm:ss.mmm" since the start,
//     read every 10 ms by SetTimer with the system's timer resolution held at 1 ms
//     (timeBeginPeriod), as Vintaro's timer does: at the default 15.6 ms a 10 ms timer would
//     tick every 15.6 ms;
//   - a 200 x 200 picture at 8,175, a dial whose hand turns by a sixtieth every 100 ms.
// With --colour-key the window is layered and keyed on its background colour, as Vintaro's is
// shaped (WS_EX_LAYERED, LWA_COLORKEY): only the dial and the read-out show, and what that costs
// under Wine is told apart from the rest of Vintaro's work.
// It times from its start: it has no stopped state and needs no click. Each tick invalidates only
// the part it changed, and WM_PAINT draws that part into a back buffer and copies it to the
// window in one BitBlt, as Vintaro's form paints. It runs until its window is closed or the
// process is ended.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <windows.h>

namespace {

constexpr int kWidth = 444, kHeight = 383;
constexpr RECT kReadOut{72, 306, 72 + 74, 306 + 15};
constexpr RECT kPicture{8, 175, 8 + 200, 175 + 200};
constexpr UINT_PTR kReadOutTimer = 1, kPictureTimer = 2;
constexpr UINT kReadOutInterval = 10, kPictureInterval = 100;  // milliseconds
constexpr COLORREF kBackground = RGB(90, 120, 160);
constexpr COLORREF kReadOutBack = RGB(255, 128, 0);
constexpr COLORREF kKey = RGB(221, 48, 134);  // Vintaro's form's key colour

struct TPeer {
  HDC Buffer = nullptr;  // the back buffer, the window's size
  HBITMAP Bitmap = nullptr;
  HGDIOBJ OldBitmap = nullptr;
  HFONT Font = nullptr;
  LARGE_INTEGER Start{}, Frequency{};
  char Text[16] = "00:00:00.000";
  int Step = 0;                       // the hand's position, in sixtieths of a turn
  COLORREF Background = kBackground;  // kKey when the window is keyed on it
};

TPeer Peer;

void Fill(HDC Dc, const RECT& Area, COLORREF Colour) {
  const HBRUSH brush = CreateSolidBrush(Colour);
  FillRect(Dc, &Area, brush);
  DeleteObject(brush);
}

void DrawReadOut(HDC Dc) {
  Fill(Dc, kReadOut, kReadOutBack);
  const HGDIOBJ oldFont = SelectObject(Dc, Peer.Font);
  SetBkMode(Dc, TRANSPARENT);
  SetTextColor(Dc, RGB(255, 255, 255));
  RECT r = kReadOut;
  DrawTextA(Dc, Peer.Text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(Dc, oldFont);
}

void DrawPicture(HDC Dc) {
  Fill(Dc, kPicture, Peer.Background);
  const HGDIOBJ oldBrush = SelectObject(Dc, GetStockObject(WHITE_BRUSH));
  const HGDIOBJ oldPen = SelectObject(Dc, GetStockObject(BLACK_PEN));
  Ellipse(Dc, kPicture.left + 4, kPicture.top + 4, kPicture.right - 4, kPicture.bottom - 4);
  const HPEN hand = CreatePen(PS_SOLID, 3, RGB(220, 0, 0));
  SelectObject(Dc, hand);
  const int cx = (kPicture.left + kPicture.right) / 2, cy = (kPicture.top + kPicture.bottom) / 2;
  const double angle = Peer.Step * 2 * std::numbers::pi / 60;
  MoveToEx(Dc, cx, cy, nullptr);
  LineTo(Dc, cx + static_cast<int>(std::lround(80 * std::sin(angle))),
         cy - static_cast<int>(std::lround(80 * std::cos(angle))));
  SelectObject(Dc, oldPen);
  SelectObject(Dc, oldBrush);
  DeleteObject(hand);
}

// The read-out's text for the time since the start; true when it differs from the one shown.
bool ReadTime() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const long long ms = (now.QuadPart - Peer.Start.QuadPart) * 1000 / Peer.Frequency.QuadPart;
  char text[sizeof Peer.Text];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3'600'000 % 100,
                ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
  if (lstrcmpA(text, Peer.Text) == 0) return false;
  lstrcpyA(Peer.Text, text);
  return true;
}

void Paint(HWND Window) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(Window, &ps);
  RECT part;
  // Only what the invalid region holds is drawn; the background beyond the two parts once.
  if (ps.rcPaint.left < ps.rcPaint.right && ps.rcPaint.top < ps.rcPaint.bottom) {
    const bool whole = ps.rcPaint.left == 0 && ps.rcPaint.top == 0 && ps.rcPaint.right >= kWidth &&
                       ps.rcPaint.bottom >= kHeight;
    if (whole) Fill(Peer.Buffer, RECT{0, 0, kWidth, kHeight}, Peer.Background);
    if (IntersectRect(&part, &ps.rcPaint, &kPicture)) DrawPicture(Peer.Buffer);
    if (IntersectRect(&part, &ps.rcPaint, &kReadOut)) DrawReadOut(Peer.Buffer);
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, Peer.Buffer, ps.rcPaint.left, ps.rcPaint.top,
           SRCCOPY);
  }
  EndPaint(Window, &ps);
}

LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel from the back buffer
    case WM_PAINT:
      Paint(Window);
      return 0;
    case WM_TIMER:
      if (WParam == kReadOutTimer && ReadTime()) InvalidateRect(Window, &kReadOut, FALSE);
      if (WParam == kPictureTimer) {
        Peer.Step = (Peer.Step + 1) % 60;
        InvalidateRect(Window, &kPicture, FALSE);
      }
      return 0;
    case WM_DESTROY:
      KillTimer(Window, kReadOutTimer);
      KillTimer(Window, kPictureTimer);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(Window, Message, WParam, LParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool keyed = argc == 2 && lstrcmpA(argv[1], "--colour-key") == 0;
  if (argc > 2 || (argc == 2 && !keyed)) {
    MessageBoxA(nullptr, "usage: BareWin32.exe [--colour-key]", "BareWin32", MB_ICONERROR);
    return 2;
  }
  if (keyed) Peer.Background = kKey;
  QueryPerformanceFrequency(&Peer.Frequency);
  QueryPerformanceCounter(&Peer.Start);
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = &Procedure;
  c.hInstance = instance;
  c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  c.lpszClassName = "BareWin32";
  if (!RegisterClassExA(&c)) return 1;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  const HWND window =
      CreateWindowExA(WS_EX_APPWINDOW | (keyed ? WS_EX_LAYERED : 0), c.lpszClassName, "BareWin32",
                      WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, left, top, kWidth, kHeight, nullptr,
                      nullptr, instance, nullptr);
  if (!window) return 1;
  if (keyed) SetLayeredWindowAttributes(window, kKey, 0, LWA_COLORKEY);

  const HDC screen = GetDC(window);
  Peer.Buffer = CreateCompatibleDC(screen);
  Peer.Bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(window, screen);
  Peer.OldBitmap = SelectObject(Peer.Buffer, Peer.Bitmap);
  // Tahoma bold at 11 pixels, the read-out's font in Vintaro's form; Wine picks its nearest.
  Peer.Font =
      CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");

  timeBeginPeriod(1);
  SetTimer(window, kReadOutTimer, kReadOutInterval, nullptr);
  SetTimer(window, kPictureTimer, kPictureInterval, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  timeEndPeriod(1);
  SelectObject(Peer.Buffer, Peer.OldBitmap);
  DeleteObject(Peer.Bitmap);
  DeleteDC(Peer.Buffer);
  DeleteObject(Peer.Font);
  return 0;
}
