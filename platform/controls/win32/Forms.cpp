// The form of the Win32 back end: one top-level window that paints its windowless controls
// itself, through a back buffer, and finds the control under the pointer itself.
#include "platform/controls/Forms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>
// The common controls' header needs the Windows header before it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>
// clang-format on

#include "platform/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/controls/Controls.h"
#include "platform/controls/win32/Accessible.h"
#include "platform/controls/win32/Keys.h"
#include "platform/controls/win32/Win32.h"

namespace {

constexpr char kFormClass[] = "VintaroForm";
// The move command of WM_SYSCOMMAND (SC_MOVE) with the caption's hit-test code (HTCAPTION):
// the system moves the window as it would for a drag of its caption bar.
constexpr WPARAM kMoveByCaption = SC_MOVE | HTCAPTION;
// The timer that looks, while a control is under the pointer, whether the pointer is still
// over the window's shown pixels (see TForm::Window::CheckHover), and how often.
constexpr UINT_PTR kHoverCheck = 1;
constexpr UINT kHoverCheckInterval = 100;  // milliseconds

DWORD StyleOf(TFormBorderStyle Border) {
  // The system menu and the minimise box give the taskbar button its Minimise and Restore, also
  // for a window without a caption bar, where they draw nothing.
  switch (Border) {
    case bsNone:
      return WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
    case bsSizeable:
      return WS_OVERLAPPEDWINDOW;
    case bsSizeToolWin:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    default:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  }
}

uint32_t HeldModifiers() {
  uint32_t held = 0;
  if (GetKeyState(VK_SHIFT) < 0) held |= kmShift;
  if (GetKeyState(VK_CONTROL) < 0) held |= kmCtrl;
  if (GetKeyState(VK_MENU) < 0) held |= kmAlt;
  return held;
}

bool Contains(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

LPCSTR SystemCursorOf(TCursor Cursor) {
  switch (Cursor) {
    case crHandPoint:
      return IDC_HAND;
    case -4:
      return IDC_IBEAM;
    case -3:
      return IDC_CROSS;
    case -22:
      return IDC_SIZEALL;
    default:
      return IDC_ARROW;
  }
}

}  // namespace

// The form's window and what the form keeps about the pointer and the focus among its
// windowless controls.
class TForm::Window {
 public:
  explicit Window(TForm& Form) : FForm(Form) {
    static const ATOM atom = [] {
      WNDCLASSEXA c{};
      c.cbSize = sizeof c;
      c.lpfnWndProc = &Window::Procedure;
      c.hInstance = GetModuleHandleA(nullptr);
      // The executable's icon, from its resource script; the system's own without one.
      c.hIcon = LoadIconA(c.hInstance, "IDI_ICON1");
      if (!c.hIcon) c.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
      // No class cursor: WM_SETCURSOR sets the one of the control under the pointer.
      c.lpszClassName = kFormClass;
      return RegisterClassExA(&c);
    }();
    if (!atom) RaiseLastWin32Error("Registering the form's window class");
    Handle = CreateWindowExA(WS_EX_APPWINDOW, kFormClass, "", StyleOf(bsSizeable) | WS_CLIPCHILDREN,
                             0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (!Handle) RaiseLastWin32Error("Making the form's window");
  }
  ~Window() {
    if (Handle) DestroyWindow(Handle);
  }

  TForm& FForm;
  HWND Handle = nullptr;
  TBackBuffer Buffer;
  std::vector<TControl*> Controls;  // in creation order: the later lies above the earlier
  TControl* Hover = nullptr;        // the windowless control under the pointer
  TControl* Pressed = nullptr;      // pressed with the left button, for the click on release
  bool TrackingLeave = false;
  bool InPress = false;         // a press's handlers are running
  TControl* Focused = nullptr;  // the windowless control with the focus mark
  std::vector<TControl*> TabOrder;
  HWND RestoreFocus = nullptr;  // the child window that had the focus when the form was left
  HWND Tooltip = nullptr;       // the common controls' tooltip that shows the controls' hints
  bool InMenu = false;          // a popup menu over the form is open
  TFormAccessibility Access{FForm};

  // Gives every windowless control with a hint a tool of the tooltip, over its rectangle. The
  // tooltip takes the first tool whose rectangle holds the pointer: the topmost control's are
  // added first.
  void MakeTooltip() {
    if (Tooltip) return;
    static const bool initialised = [] {
      INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
      return InitCommonControlsEx(&classes) != FALSE;
    }();
    if (!initialised) return;
    Tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, Handle, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    // Without a tooltip the hints are not shown; everything else works.
    if (!Tooltip) return;
    for (auto it = Controls.rbegin(); it != Controls.rend(); ++it) {
      TControl* control = *it;
      if (control->OwnWindow() || control->Hint().empty()) continue;
      TTTOOLINFOA tool{};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_SUBCLASS;
      tool.hwnd = Handle;
      tool.uId = reinterpret_cast<UINT_PTR>(control);
      tool.rect = ToRECT(control->BoundsRect());
      tool.lpszText = const_cast<char*>(control->Hint().c_str());  // copied by the tooltip
      SendMessageA(Tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }

  void Forget(const TControl& Control) {
    if (Tooltip) {
      TTTOOLINFOA tool{};
      tool.cbSize = sizeof tool;
      tool.hwnd = Handle;
      tool.uId = reinterpret_cast<UINT_PTR>(&Control);
      SendMessageA(Tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    std::erase(Controls, &Control);
    std::erase(TabOrder, &Control);
    if (Hover == &Control) Hover = nullptr;
    if (Pressed == &Control) Pressed = nullptr;
    if (Focused == &Control) Focused = nullptr;
  }

  TPoint CursorInClient() const {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(Handle, &p);
    return {p.x, p.y};
  }

  // Moves the hover to the control under Point (none for nullopt: the pointer left the window):
  // the leave of the one runs before the enter of the other.
  void UpdateHover(const TPoint* Point) {
    TControl* now = Point ? FForm.ControlAt(*Point) : nullptr;
    if (now == Hover) return;
    TControl* was = Hover;
    Hover = now;
    if (now)
      SetTimer(Handle, kHoverCheck, kHoverCheckInterval, nullptr);
    else
      KillTimer(Handle, kHoverCheck);
    if (was) was->MouseLeave();
    if (now && Hover == now) now->MouseEnter();
  }

  // Whether the form shows its pixel at Point (client coordinates): inside the client area,
  // and, with the colour key, not of the key colour as the form last painted it. Windows
  // passes the pointer on to what lies beneath a key-colour pixel; there the pointer is not
  // over the form, whatever control's rectangle the point lies in.
  bool Shows(const TPoint& Point) const {
    RECT client{};
    GetClientRect(Handle, &client);
    if (Point.X < 0 || Point.Y < 0 || Point.X >= client.right || Point.Y >= client.bottom)
      return false;
    if (!FForm.TransparentColor || Point.X >= Buffer.Width() || Point.Y >= Buffer.Height())
      return true;
    const COLORREF key = ColorToColorRef(FForm.TransparentColorValue);
    const uint32_t keyPixel =
        uint32_t{GetRValue(key)} << 16 | uint32_t{GetGValue(key)} << 8 | GetBValue(key);
    return Buffer.Pixel(Point.X, Point.Y) != keyPixel;
  }

  // The pointer moved to Point, or may have.
  void PointerAt(const TPoint& Point) { UpdateHover(Shows(Point) ? &Point : nullptr); }

  // A pointer that leaves through a pixel of the colour key leaves the window. Where the
  // window system only knows the window's rectangle (Wine's X11 driver: the X server cuts the
  // shape and tells no one), neither a WM_MOUSEMOVE nor a WM_MOUSELEAVE follows, and the
  // control would stay lit. So while a control is under the pointer, the form looks now and
  // then where the pointer is.
  void CheckHover() {
    POINT screen{};
    GetCursorPos(&screen);
    if (WindowFromPoint(screen) != Handle) return UpdateHover(nullptr);
    PointerAt(CursorInClient());
  }

  void Press(UINT Message, WPARAM WParam, LPARAM LParam) {
    const TPoint at{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
    TControl* target = FForm.ControlAt(at);
    if (!target) return;
    const TMouseButton button = Message == WM_RBUTTONDOWN   ? mbRight
                                : Message == WM_MBUTTONDOWN ? mbMiddle
                                                            : mbLeft;
    TShiftState shift = 0;
    if (WParam & MK_SHIFT) shift |= ssShift;
    if (WParam & MK_CONTROL) shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (WParam & MK_LBUTTON) shift |= ssLeft;
    if (WParam & MK_RBUTTON) shift |= ssRight;
    if (WParam & MK_MBUTTON) shift |= ssMiddle;
    if (button == mbLeft) {
      // The release comes here wherever the pointer is by then.
      Pressed = target;
      SetCapture(Handle);
    }
    InPress = true;
    target->MouseDown(button, shift, at.X - target->Left(), at.Y - target->Top());
    InPress = false;
  }

  void Release(LPARAM LParam) {
    TControl* pressed = Pressed;
    Pressed = nullptr;
    if (GetCapture() == Handle) ReleaseCapture();
    if (pressed && Contains(pressed->BoundsRect(), {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)}))
      pressed->Click();
  }

  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Handle, &ps);
    // Ends the painting however it ends: a paint that failed is not asked for again forever.
    struct End {
      HWND Window;
      PAINTSTRUCT& Paint;
      ~End() { EndPaint(Window, &Paint); }
    } end{Handle, ps};
    RECT client{};
    GetClientRect(Handle, &client);
    const TRect area =
        Intersect({ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom},
                  {0, 0, client.right, client.bottom});
    if (IsEmpty(area)) return;
    // The whole picture is made in the back buffer and copied to the screen at once.
    Buffer.Reserve(client.right, client.bottom);
    FForm.PaintTo(Buffer.DC(), area);
    BitBlt(dc, area.Left, area.Top, area.Width(), area.Height(), Buffer.DC(), area.Left, area.Top,
           SRCCOPY);
  }

  bool SetCursorFor(WPARAM WParam, LPARAM LParam) {
    // Over a child window (the list) or the frame, the system's own cursor.
    if (reinterpret_cast<HWND>(WParam) != Handle || LOWORD(LParam) != HTCLIENT) return false;
    const TControl* control = FForm.ControlAt(CursorInClient());
    SetCursor(LoadCursorA(nullptr, SystemCursorOf(control ? control->Cursor() : crDefault)));
    return true;
  }

  // The control whose own window is Child, or one of its windows.
  TControl* OwnerOf(HWND Child) const {
    for (TControl* c : Controls)
      if (HWND own = static_cast<HWND>(c->OwnWindow()))
        if (own == Child || IsChild(own, Child)) return c;
    return nullptr;
  }

  LRESULT Receive(UINT Message, WPARAM WParam, LPARAM LParam) {
    if (LRESULT result = 0; Access.Receive(Handle, Message, WParam, LParam, result)) return result;
    switch (Message) {
      case WM_ERASEBKGND:
        // Every pixel comes from the back buffer: nothing is erased first, so nothing flickers.
        return 1;
      case WM_PAINT:
        Application().Dispatch([this] { Paint(); });
        return 0;
      case WM_MOUSEMOVE: {
        if (!TrackingLeave) {
          TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle, 0};
          TrackingLeave = TrackMouseEvent(&track);
        }
        PointerAt({GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
        return 0;
      }
      case WM_MOUSELEAVE:
        TrackingLeave = false;
        UpdateHover(nullptr);
        return 0;
      case WM_TIMER:
        if (WParam != kHoverCheck) break;
        CheckHover();
        return 0;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        Press(Message, WParam, LParam);
        return 0;
      case WM_LBUTTONUP:
        Release(LParam);
        return 0;
      case WM_CAPTURECHANGED:
        // The capture went elsewhere (the system's move took it): no click follows.
        if (reinterpret_cast<HWND>(LParam) != Handle) Pressed = nullptr;
        return 0;
      case WM_SETCURSOR:
        if (SetCursorFor(WParam, LParam)) return TRUE;
        break;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(LParam);
        if (TControl* c = header ? OwnerOf(header->hwndFrom) : nullptr) {
          intptr_t result = 0;
          if (c->ParentMessage(Message, WParam, LParam, result)) return result;
        }
        break;
      }
      case WM_COMMAND:
        if (LParam)
          if (TControl* c = OwnerOf(reinterpret_cast<HWND>(LParam))) {
            intptr_t result = 0;
            if (c->ParentMessage(Message, WParam, LParam, result)) return result;
          }
        break;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        // The focus mark shows only while the form itself has the keyboard focus.
        if (Focused) Focused->Invalidate();
        break;
      case WM_ACTIVATE:
        if (LOWORD(WParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          RestoreFocus = focus && IsChild(Handle, focus) ? focus : nullptr;
        } else if (RestoreFocus && IsWindow(RestoreFocus) && IsChild(Handle, RestoreFocus)) {
          SetFocus(RestoreFocus);
          return 0;
        }
        break;
      case WM_WINDOWPOSCHANGED:
        FForm.ExposureChanged();
        break;
      case WM_ENTERMENULOOP:
      case WM_EXITMENULOOP:
      case WM_ENABLE:
        // A hint would cover the open menu's items, or stay up over the form while a modal
        // dialog has disabled it (the tooltip shows for inactive windows too): no hints until
        // the menu has closed and the form is enabled again.
        if (Message != WM_ENABLE) InMenu = Message == WM_ENTERMENULOOP;
        if (Tooltip) SendMessageA(Tooltip, TTM_ACTIVATE, !InMenu && IsWindowEnabled(Handle), 0);
        break;
      case WM_SETTINGCHANGE:
        // The regional settings announce themselves as "intl".
        if (LParam && std::strcmp(reinterpret_cast<const char*>(LParam), "intl") == 0)
          FForm.LocaleChanged();
        break;
      case WM_CLOSE:
        // The window is hidden, not destroyed: the form owns it until the form goes. Closing
        // the main form ends the message loop.
        ShowWindow(Handle, SW_HIDE);
        if (Application().MainForm() == &FForm) PostQuitMessage(0);
        return 0;
      default:
        break;
    }
    return DefWindowProcA(Handle, Message, WParam, LParam);
  }

  static LRESULT CALLBACK Procedure(HWND Hwnd, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(LParam);
      auto* self = static_cast<Window*>(create->lpCreateParams);
      self->Handle = Hwnd;
      SetWindowLongPtrA(Hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrA(Hwnd, GWLP_USERDATA));
    if (!self || Message == WM_NCDESTROY) {
      if (self) SetWindowLongPtrA(Hwnd, GWLP_USERDATA, 0);
      return DefWindowProcA(Hwnd, Message, WParam, LParam);
    }
    return self->Receive(Message, WParam, LParam);
  }
};

// The keys that press controls (see AddKey), and the one held down now.
class TForm::KeyWatcher {
 public:
  std::vector<std::pair<TKeyStroke, TControl*>> Keys;
  TControl* Held = nullptr;  // pressed by the key HeldKey, which is still down
  uint32_t HeldKey = 0;

  void Forget(const TControl& Control) {
    std::erase_if(Keys, [&](const auto& k) { return k.second == &Control; });
    if (Held == &Control) Held = nullptr;
  }
};

TForm::TForm(TComponent* AOwner)
    : TComponent(AOwner),
      FWindow(std::make_unique<Window>(*this)),
      FKeys(std::make_unique<KeyWatcher>()) {}

TForm::~TForm() {
  // The components go first: a control with a window of its own has it inside the form's.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  FWindow.reset();
  Application().FormDestroyed(this);
}

void* TForm::Handle() const {
  return FWindow->Handle;
}

void TForm::ControlAdded(TControl& Control) {
  if (std::find(FWindow->Controls.begin(), FWindow->Controls.end(), &Control) ==
      FWindow->Controls.end())
    FWindow->Controls.push_back(&Control);
}

void TForm::ControlGone(TControl& Control) {
  FKeys->Forget(Control);
  FWindow->Forget(Control);
}

TControl* TForm::ControlAt(const TPoint& Point) const {
  const auto& controls = FWindow->Controls;
  for (auto it = controls.rbegin(); it != controls.rend(); ++it)
    if (!(*it)->OwnWindow() && Contains((*it)->BoundsRect(), Point)) return *it;
  return nullptr;
}

void TForm::PaintTo(void* DC, const TRect& Area) {
  HDC dc = static_cast<HDC>(DC);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, Area.Left, Area.Top, Area.Right, Area.Bottom);
  const RECT area = ToRECT(Area);
  SetDCBrushColor(dc, ColorToColorRef(FColor));
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  for (TControl* c : FWindow->Controls) {
    if (c->OwnWindow()) continue;
    const TRect part = Intersect(c->BoundsRect(), Area);
    if (IsEmpty(part)) continue;
    const int inner = SaveDC(dc);
    IntersectClipRect(dc, part.Left, part.Top, part.Right, part.Bottom);
    c->Paint(dc, part);
    RestoreDC(dc, inner);
  }
  // The focus mark: a dotted line, black on white, along the focused control's edge.
  if (TControl* focused = FWindow->Focused; focused && GetFocus() == FWindow->Handle) {
    const TRect edge = focused->BoundsRect();
    GdiFlush();
    const TDibPixels pixels = DibPixelsOf(dc);
    const TRect inside = Intersect(Area, {0, 0, pixels.Width, pixels.Height});
    auto dot = [&](int X, int Y, int Along) {
      if (pixels.Bits && Contains(inside, {X, Y}))
        pixels.Row(Y)[X] = Along % 2 == 0 ? 0x000000 : 0xFFFFFF;
    };
    for (int x = edge.Left; x < edge.Right; ++x) {
      dot(x, edge.Top, x - edge.Left);
      dot(x, edge.Bottom - 1, x - edge.Left);
    }
    for (int y = edge.Top; y < edge.Bottom; ++y) {
      dot(edge.Left, y, y - edge.Top);
      dot(edge.Right - 1, y, y - edge.Top);
    }
  }
  RestoreDC(dc, saved);
}

std::vector<TControl*> TForm::AccessibleControls() const {
  const Window& w = *FWindow;
  std::vector<TControl*> listed;
  for (TControl* c : w.TabOrder)
    if (std::find(w.Controls.begin(), w.Controls.end(), c) != w.Controls.end()) listed.push_back(c);
  for (TControl* c : w.Controls)
    if (std::find(listed.begin(), listed.end(), c) == listed.end()) listed.push_back(c);
  std::erase_if(listed, [](const TControl* c) { return c->AccessibleRole() == arHidden; });
  return listed;
}

TControl* TForm::FocusedControl() const {
  return FWindow->Focused;
}

void TForm::PressAsKey(TControl& Control) {
  Control.MouseEnter();
  Control.Click();
  // The control keeps the look it has under the pointer.
  if (FWindow->Hover != &Control) Control.MouseLeave();
}

void TForm::ShownTextChanged(const TControl& Control) {
  FWindow->Access.TextChanged(FWindow->Handle, Control);
}

void TForm::PictureChanged(const TRect& Area) {
  if (IsEmpty(Area)) return;
  const RECT rect = ToRECT(Area);
  InvalidateRect(FWindow->Handle, &rect, FALSE);
}

void TForm::AddKey(const std::string& Key, TControl& Control) {
  FKeys->Keys.emplace_back(ParseKeyStroke(Key), &Control);
}

void TForm::SetTabOrder(const std::vector<TControl*>& Controls) {
  FWindow->TabOrder = Controls;
}

void TForm::FocusMoved(TControl* Control) {
  Window& w = *FWindow;
  if (w.Focused == Control) return;
  if (w.Focused) w.Focused->Invalidate();
  w.Focused = Control && !Control->OwnWindow() ? Control : nullptr;
  if (w.Focused) w.Focused->Invalidate();
  w.Access.FocusMoved(w.Handle, w.Focused);
}

bool TForm::FilterKey(uint32_t Message, uintptr_t WParam, intptr_t LParam) {
  Window& w = *FWindow;
  KeyWatcher& keys = *FKeys;
  if (Message == WM_KEYUP || Message == WM_SYSKEYUP) {
    if (keys.Held && WParam == keys.HeldKey) {
      TControl* control = keys.Held;
      keys.Held = nullptr;
      // The control keeps the look it has under the pointer.
      if (w.Hover != control) control->MouseLeave();
    }
    return false;
  }
  if (Message != WM_KEYDOWN && Message != WM_SYSKEYDOWN) return false;
  const uint32_t held = HeldModifiers();
  if (WParam == VK_TAB && !(held & (kmCtrl | kmAlt)) && !w.TabOrder.empty()) {
    // Tab from the control that has the focus, the list's window or a windowless one.
    HWND focus = GetFocus();
    const auto& order = w.TabOrder;
    int at = -1;
    for (size_t i = 0; i < order.size(); ++i) {
      HWND own = static_cast<HWND>(order[i]->OwnWindow());
      if ((own && focus && (own == focus || IsChild(own, focus))) ||
          (!own && focus == w.Handle && order[i] == w.Focused))
        at = static_cast<int>(i);
    }
    const int count = static_cast<int>(order.size());
    const int next = at < 0 ? 0 : (held & kmShift ? (at + count - 1) % count : (at + 1) % count);
    TControl* target = order[static_cast<size_t>(next)];
    if (HWND own = static_cast<HWND>(target->OwnWindow())) {
      FocusMoved(nullptr);
      SetFocus(own);
    } else {
      if (GetFocus() != w.Handle) SetFocus(w.Handle);
      FocusMoved(target);
    }
    return true;
  }
  const TKeyStroke stroke = KeyStrokeOf(WParam, LParam, held);
  TControl* target = nullptr;
  // Space and Enter press the control that Tab reached, while the form has the focus.
  if ((WParam == VK_SPACE || WParam == VK_RETURN) && held == 0 && w.Focused &&
      GetFocus() == w.Handle)
    target = w.Focused;
  for (const auto& [key, control] : keys.Keys)
    if (!target && key == stroke) target = control;
  if (!target) return false;
  // A held key repeats: only its first press counts.
  const bool repeat = (LParam & (1 << 30)) != 0;
  if (repeat || keys.Held) return true;
  keys.Held = target;
  keys.HeldKey = static_cast<uint32_t>(WParam);
  target->MouseEnter();
  target->Click();
  return true;
}

TPoint TForm::ClientToScreen(const TPoint& Point) const {
  POINT p{Point.X, Point.Y};
  ::ClientToScreen(FWindow->Handle, &p);
  return {p.x, p.y};
}

namespace {

// Gives Window a client area of Width x Height, keeping its frame.
void SetClientSize(HWND Window, int Width, int Height) {
  RECT rect{0, 0, Width, Height};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrA(Window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(Window, GWL_EXSTYLE)));
  SetWindowPos(Window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT ClientRect(HWND Window) {
  RECT rect{};
  GetClientRect(Window, &rect);
  return rect;
}

}  // namespace

int32_t TForm::ClientWidth() const {
  return ClientRect(FWindow->Handle).right;
}
void TForm::SetClientWidth(int32_t Value) {
  SetClientSize(FWindow->Handle, Value, ClientHeight());
}
int32_t TForm::ClientHeight() const {
  return ClientRect(FWindow->Handle).bottom;
}
void TForm::SetClientHeight(int32_t Value) {
  SetClientSize(FWindow->Handle, ClientWidth(), Value);
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  const int width = ClientWidth(), height = ClientHeight();
  FBorderStyle = Value;
  HWND handle = FWindow->Handle;
  SetWindowLongPtrA(handle, GWL_STYLE,
                    static_cast<LONG_PTR>(StyleOf(Value) | WS_CLIPCHILDREN |
                                          (IsWindowVisible(handle) ? WS_VISIBLE : 0)));
  SetWindowPos(handle, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  SetClientSize(handle, width, height);
}

void TForm::SetCaption(const std::string& Value) {
  FCaption = Value;
  UpdateTitle();
}

void TForm::UpdateTitle() {
  // A window without a caption is named on the taskbar by the application's title.
  SetWindowTextA(FWindow->Handle,
                 FCaption.empty() ? Application().Title().c_str() : FCaption.c_str());
}

void TForm::SetColor(TColor Value) {
  FColor = Value;
  InvalidateRect(FWindow->Handle, nullptr, FALSE);
}

void TForm::SetDoubleBuffered(bool Value) {
  // The form always paints through its back buffer; the flag only records the request.
  FDoubleBuffered = Value;
}

void TForm::Loaded() {
  TComponent::Loaded();
  HWND handle = FWindow->Handle;
  SetWindowPos(handle, nullptr, Left, Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The colour key: the window system leaves out every pixel of exactly this colour, and the
  // desktop shows through there. TColor is a COLORREF's 0x00BBGGRR already.
  const LONG_PTR exStyle = GetWindowLongPtrA(handle, GWL_EXSTYLE);
  if (TransparentColor) {
    SetWindowLongPtrA(handle, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(handle, ColorToColorRef(TransparentColorValue), 0, LWA_COLORKEY);
  } else if (exStyle & WS_EX_LAYERED) {
    SetWindowLongPtrA(handle, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
  }
}

// A Win32 window goes to the system only when Run shows it: nothing was shown to take back.
void TForm::BuildFailed() {}

void TForm::Show() {
  HWND handle = FWindow->Handle;
  if (!FShown && (Position == poScreenCenter || Position == poDesktopCenter)) {
    RECT frame{};
    GetWindowRect(handle, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(handle, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FShown = true;
  UpdateTitle();
  FWindow->MakeTooltip();
  ShowWindow(handle, IsIconic(handle) ? SW_RESTORE : SW_SHOWNORMAL);
  UpdateWindow(handle);
  SetForegroundWindow(handle);
  // The keyboard starts where Tab starts: the first control of the order with a window of its
  // own, or the form.
  HWND first = FWindow->TabOrder.empty()
                   ? nullptr
                   : static_cast<HWND>(FWindow->TabOrder.front()->OwnWindow());
  SetFocus(first ? first : handle);
  ExposureChanged();
}

void TForm::ExposureChanged() {
  HWND handle = FWindow->Handle;
  const bool hidden = FShown && (!IsWindowVisible(handle) || IsIconic(handle));
  if (hidden == FHidden) return;
  FHidden = hidden;
  if (OnHiddenChange) Application().Dispatch([this] { OnHiddenChange(this); });
}

void TForm::Close() {
  SendMessageA(FWindow->Handle, WM_CLOSE, 0, 0);
}

void TForm::StartSystemMove() {
  Window& w = *FWindow;
  if (!w.InPress) return;
  // The press's control holds the mouse: the system's move takes it over, and no click follows.
  w.Pressed = nullptr;
  ReleaseCapture();
  SendMessageA(w.Handle, WM_SYSCOMMAND, kMoveByCaption, 0);
  // The move has ended, and the pointer may be over something else now.
  w.PointerAt(w.CursorInClient());
}

void TForm::LocaleChanged() {
  Application().LocaleChanged();
}

void TForm::Minimize() {
  ShowWindow(FWindow->Handle, SW_MINIMIZE);
}
