// The form's MSAA object: plain COM, one object for the form's client area whose children are
// simple elements (child ids 1..n) for the windowless controls, and the windows' own objects
// for the controls that have a window. What the form itself is (its name, its place among the
// windows, its frame) comes from the system's standard object for a client area.
#include "platform/controls/win32/Accessible.h"

#include <algorithm>
#include <string>
#include <vector>
// clang-format off
#include <windows.h>
#include <oleacc.h>
// clang-format on

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"

namespace {

// IAccessible's interface id is __uuidof(IAccessible), never IID_IAccessible: MinGW-w64's
// oleacc import library names a code thunk IID_IAccessible, which the linker takes before
// libuuid's data, and every call then passes bytes of code for the id (E_NOINTERFACE).

// The form's timers are its window's: the hover check (Forms.cpp) is 1.
constexpr UINT_PTR kNameChangeTimer = 0xACC;
// The read-out's text changes a hundred times a second while timing. A screen reader that
// heard of each change would read the name a hundred times a second and fall behind, or drop
// the events and speak nothing useful; one that is only asked reads whatever the name is then.
// So a change is told at once, and the changes after it at most four times a second, the last
// always within a quarter of a second: often enough for a reader that follows the read-out to
// keep up with it, rarely enough not to flood it.
constexpr UINT kNameChangeInterval = 250;  // milliseconds

// The message the default action posts to press a control from the message loop, so that the
// assistive technology that asked gets its answer at once, even when the press opens a menu or
// a dialog (the Save button's menu).
UINT PressMessage() {
  static const UINT message = RegisterWindowMessageA("Vintaro.AccessiblePress");
  return message;
}

// Text (in the system's 8-bit code page, as the controls keep it) as a BSTR in Out; S_FALSE and
// no string for an empty one.
HRESULT ToBstr(const std::string& Text, BSTR* Out) {
  *Out = nullptr;
  if (Text.empty()) return S_FALSE;
  const int length =
      MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
  if (length <= 0) return E_FAIL;
  *Out = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (!*Out) return E_OUTOFMEMORY;
  MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), *Out, length);
  return S_OK;
}

HRESULT ToBstr(const wchar_t* Text, BSTR* Out) {
  *Out = SysAllocString(Text);
  return *Out ? S_OK : E_OUTOFMEMORY;
}

VARIANT ChildId(LONG Id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = Id;
  return v;
}

// Control's child id among Listed (1 for the first), or CHILDID_SELF when it is not listed.
LONG IdIn(const std::vector<TControl*>& Listed, const TControl* Control) {
  const auto at = std::find(Listed.begin(), Listed.end(), Control);
  return at == Listed.end() ? CHILDID_SELF : static_cast<LONG>(at - Listed.begin()) + 1;
}

long RoleOf(const TControl& Control) {
  switch (Control.AccessibleRole()) {
    case arButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case arText:
      return ROLE_SYSTEM_STATICTEXT;
    case arDecoration:
      return ROLE_SYSTEM_GRAPHIC;
    default:
      return ROLE_SYSTEM_CLIENT;
  }
}

}  // namespace

class TFormAccessibility::Object final : public IAccessible {
 public:
  Object(TFormAccessibility& Owner, HWND Window, IAccessible* Standard)
      : FOwner(&Owner), FWindow(Window), FStandard(Standard) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void Disconnect() {
    FOwner = nullptr;
    if (FStandard) FStandard->Release();
    FStandard = nullptr;
  }

  // The controls as children: child id i is Listed()[i - 1].
  std::vector<TControl*> Listed() const { return FOwner->FForm.AccessibleControls(); }
  LONG IdOf(const TControl* Control) const { return IdIn(Listed(), Control); }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Out) override {
    if (!Out) return E_POINTER;
    if (Iid == IID_IUnknown || Iid == IID_IDispatch || Iid == __uuidof(IAccessible)) {
      *Out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *Out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --FReferences;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: assistive technology calls IAccessible's methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override {
    if (!Count) return E_POINTER;
    *Count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override {
    if (!Parent) return E_POINTER;
    *Parent = nullptr;
    return FStandard ? FStandard->get_accParent(Parent) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override {
    if (!Count) return E_POINTER;
    *Count = 0;
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    *Count = static_cast<long>(Listed().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Id, IDispatch** Child) override {
    if (!Child) return E_POINTER;
    *Child = nullptr;
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    TControl* control = ControlOf(Id);
    if (!control) return E_INVALIDARG;
    // A windowless control is a simple element, with no object of its own.
    if (!control->OwnWindow()) return S_FALSE;
    return AccessibleObjectFromWindow(static_cast<HWND>(control->OwnWindow()), OBJID_WINDOW,
                                      IID_IDispatch, reinterpret_cast<void**>(Child));
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT Id, BSTR* Name) override {
    if (!Name) return E_POINTER;
    *Name = nullptr;
    return For(
        Id,
        [&](const TControl& c) {
          return ToBstr(c.AccessibleRole() == arText ? c.ShownText() : c.AccessibleName(), Name);
        },
        [&](IAccessible* o, VARIANT v) { return o->get_accName(v, Name); });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Id, BSTR* Value) override {
    if (!Value) return E_POINTER;
    *Value = nullptr;
    return For(
        Id, [](const TControl&) { return DISP_E_MEMBERNOTFOUND; },
        [&](IAccessible* o, VARIANT v) { return o->get_accValue(v, Value); });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Id, BSTR* Description) override {
    if (!Description) return E_POINTER;
    *Description = nullptr;
    return For(
        Id, [&](const TControl& c) { return ToBstr(c.AccessibleDescription(), Description); },
        [&](IAccessible* o, VARIANT v) { return o->get_accDescription(v, Description); });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Id, VARIANT* Role) override {
    if (!Role) return E_POINTER;
    VariantInit(Role);
    return For(
        Id,
        [&](const TControl& c) {
          *Role = ChildId(RoleOf(c));
          return S_OK;
        },
        [&](IAccessible* o, VARIANT v) { return o->get_accRole(v, Role); });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT Id, VARIANT* State) override {
    if (!State) return E_POINTER;
    VariantInit(State);
    return For(
        Id,
        [&](const TControl& c) {
          long state = 0;
          if (c.TabStop()) state |= STATE_SYSTEM_FOCUSABLE;
          if (&c == FOwner->FForm.FocusedControl() && GetFocus() == FWindow)
            state |= STATE_SYSTEM_FOCUSED;
          if (c.AccessibleRole() == arText) state |= STATE_SYSTEM_READONLY;
          if (!IsWindowVisible(FWindow)) state |= STATE_SYSTEM_INVISIBLE;
          *State = ChildId(state);
          return S_OK;
        },
        [&](IAccessible* o, VARIANT v) { return o->get_accState(v, State); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Id, BSTR* Help) override {
    if (!Help) return E_POINTER;
    *Help = nullptr;
    return For(
        Id, [](const TControl&) { return DISP_E_MEMBERNOTFOUND; },
        [&](IAccessible* o, VARIANT v) { return o->get_accHelp(v, Help); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Id, long* Topic) override {
    if (!File || !Topic) return E_POINTER;
    *File = nullptr;
    *Topic = -1;
    return For(
        Id, [](const TControl&) { return DISP_E_MEMBERNOTFOUND; },
        [&](IAccessible* o, VARIANT v) { return o->get_accHelpTopic(File, v, Topic); });
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Id, BSTR* Shortcut) override {
    if (!Shortcut) return E_POINTER;
    *Shortcut = nullptr;
    return For(
        Id, [](const TControl&) { return DISP_E_MEMBERNOTFOUND; },
        [&](IAccessible* o, VARIANT v) { return o->get_accKeyboardShortcut(v, Shortcut); });
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focus) override {
    if (!Focus) return E_POINTER;
    VariantInit(Focus);
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    // A child window with the focus (the list) is the standard object's to tell.
    if (GetFocus() != FWindow) return FStandard->get_accFocus(Focus);
    *Focus = ChildId(IdOf(FOwner->FForm.FocusedControl()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selection) override {
    if (!Selection) return E_POINTER;
    VariantInit(Selection);
    return FStandard ? FStandard->get_accSelection(Selection) : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Id, BSTR* Action) override {
    if (!Action) return E_POINTER;
    *Action = nullptr;
    return For(
        Id,
        [&](const TControl& c) {
          return c.AccessibleRole() == arButton ? ToBstr(L"Press", Action) : S_FALSE;
        },
        [&](IAccessible* o, VARIANT v) { return o->get_accDefaultAction(v, Action); });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Id) override {
    return For(
        Id,
        [&](TControl& c) {
          if (!(Flags & SELFLAG_TAKEFOCUS) || !c.TabStop()) return DISP_E_MEMBERNOTFOUND;
          SetFocus(FWindow);
          FOwner->FForm.FocusMoved(&c);
          return S_OK;
        },
        [&](IAccessible* o, VARIANT v) { return o->accSelect(Flags, v); });
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height,
                                        VARIANT Id) override {
    if (!Left || !Top || !Width || !Height) return E_POINTER;
    *Left = *Top = *Width = *Height = 0;
    return For(
        Id,
        [&](const TControl& c) {
          const TRect r = c.BoundsRect();
          POINT at{r.Left, r.Top};
          ClientToScreen(FWindow, &at);
          *Left = at.x;
          *Top = at.y;
          *Width = r.Width();
          *Height = r.Height();
          return S_OK;
        },
        [&](IAccessible* o, VARIANT v) { return o->accLocation(Left, Top, Width, Height, v); });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override {
    if (!End) return E_POINTER;
    VariantInit(End);
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    if (Start.vt != VT_I4) return E_INVALIDARG;
    const long count = static_cast<long>(Listed().size());
    long to = 0;
    if (Start.lVal == CHILDID_SELF) {
      if (Direction != NAVDIR_FIRSTCHILD && Direction != NAVDIR_LASTCHILD)
        return FStandard->accNavigate(Direction, Start, End);
      to = Direction == NAVDIR_FIRSTCHILD ? 1 : count;
    } else {
      if (!ControlOf(Start)) return E_INVALIDARG;
      // Among the children only the order is known; where they lie is for accLocation.
      if (Direction != NAVDIR_NEXT && Direction != NAVDIR_PREVIOUS) return DISP_E_MEMBERNOTFOUND;
      to = Start.lVal + (Direction == NAVDIR_NEXT ? 1 : -1);
    }
    if (to < 1 || to > count) return S_FALSE;
    return AsChild(to, End);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* At) override {
    if (!At) return E_POINTER;
    VariantInit(At);
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    POINT p{X, Y};
    ScreenToClient(FWindow, &p);
    RECT client{};
    GetClientRect(FWindow, &client);
    if (!PtInRect(&client, p)) return S_FALSE;
    // A child window (the list) lies above the windowless controls.
    if (ChildWindowFromPointEx(FWindow, p, CWP_SKIPINVISIBLE) != FWindow)
      return FStandard->accHitTest(X, Y, At);
    // The topmost windowless control; over a part of another control (arHidden), the form.
    const TControl* control = FOwner->FForm.ControlAt({p.x, p.y});
    *At = ChildId(control ? IdOf(control) : CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Id) override {
    return For(
        Id,
        [&](const TControl& c) {
          if (c.AccessibleRole() != arButton) return DISP_E_MEMBERNOTFOUND;
          return PostMessageA(FWindow, PressMessage(), 0, reinterpret_cast<LPARAM>(&c))
                     ? S_OK
                     : HRESULT_FROM_WIN32(GetLastError());
        },
        [&](IAccessible* o, VARIANT v) { return o->accDoDefaultAction(v); });
  }
  // Assistive technology does not rename controls.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~Object() { Disconnect(); }

  // The control child id Id names, or nullptr (the form itself, or no child).
  TControl* ControlOf(const VARIANT& Id) const {
    if (Id.vt != VT_I4 || Id.lVal <= 0) return nullptr;
    const std::vector<TControl*> listed = Listed();
    return static_cast<size_t>(Id.lVal) <= listed.size() ? listed[Id.lVal - 1] : nullptr;
  }

  // Child Id in Out: a number for a windowless control, the object of a control's window.
  HRESULT AsChild(LONG Id, VARIANT* Out) const {
    TControl* control = ControlOf(ChildId(Id));
    if (HWND own = control ? static_cast<HWND>(control->OwnWindow()) : nullptr) {
      Out->vt = VT_DISPATCH;
      return AccessibleObjectFromWindow(own, OBJID_WINDOW, IID_IDispatch,
                                        reinterpret_cast<void**>(&Out->pdispVal));
    }
    *Out = ChildId(Id);
    return S_OK;
  }

  // Answers a question about Id: OnControl answers it for a windowless control, Ask asks it of
  // the object that answers for the form itself (the standard one) or for a control's window
  // (that window's own, about itself).
  template <class OnControl, class Ask>
  HRESULT For(const VARIANT& Id, OnControl&& Answer, Ask&& AskObject) {
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    if (Id.vt != VT_I4) return E_INVALIDARG;
    if (Id.lVal == CHILDID_SELF) return AskObject(FStandard, Id);
    TControl* control = ControlOf(Id);
    if (!control) return E_INVALIDARG;
    HWND own = static_cast<HWND>(control->OwnWindow());
    if (!own) return Answer(*control);
    IAccessible* object = nullptr;
    const HRESULT found = AccessibleObjectFromWindow(own, OBJID_WINDOW, __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&object));
    if (FAILED(found)) return found;
    const HRESULT answer = AskObject(object, ChildId(CHILDID_SELF));
    object->Release();
    return answer;
  }

  ULONG FReferences = 1;
  TFormAccessibility* FOwner;
  HWND FWindow;
  IAccessible* FStandard;
};

TFormAccessibility::~TFormAccessibility() {
  if (!FObject) return;
  FObject->Disconnect();
  FObject->Release();
}

bool TFormAccessibility::Receive(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                 LRESULT& Result) {
  if (Message == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(LParam)) == OBJID_CLIENT) {
    if (!FObject) {
      // The object goes to the asking process through COM's marshalling, which needs this
      // thread in an apartment; the program uses COM nowhere else, and stays in it to the end.
      static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      (void)com;
      IAccessible* standard = nullptr;
      // Without the standard object the system's own answer is the best there is.
      if (FAILED(CreateStdAccessibleObject(Window, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&standard))))
        return false;
      FObject = new Object(*this, Window, standard);
    }
    Result = LresultFromObject(__uuidof(IAccessible), WParam, FObject);
    return true;
  }
  if (Message == PressMessage()) {
    // The control may have gone since the press was posted.
    const std::vector<TControl*> listed = FForm.AccessibleControls();
    if (const LONG id = IdIn(listed, reinterpret_cast<const TControl*>(LParam)))
      FForm.PressAsKey(*listed[static_cast<size_t>(id) - 1]);
    Result = 0;
    return true;
  }
  if (Message == WM_TIMER && WParam == kNameChangeTimer) {
    if (FPending.empty()) {
      KillTimer(Window, kNameChangeTimer);
      FQuiet = false;
    } else {
      SendNameChanges(Window);
    }
    Result = 0;
    return true;
  }
  return false;
}

void TFormAccessibility::TextChanged(HWND Window, const TControl& Control) {
  if (Control.AccessibleRole() != arText) return;
  if (std::find(FPending.begin(), FPending.end(), &Control) == FPending.end())
    FPending.push_back(&Control);
  if (FQuiet) return;
  SendNameChanges(Window);
  FQuiet = SetTimer(Window, kNameChangeTimer, kNameChangeInterval, nullptr) != 0;
}

void TFormAccessibility::SendNameChanges(HWND Window) {
  const std::vector<TControl*> listed = FForm.AccessibleControls();
  for (const TControl* control : FPending)
    if (const LONG id = IdIn(listed, control))
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Window, OBJID_CLIENT, id);
  FPending.clear();
}

void TFormAccessibility::FocusMoved(HWND Window, const TControl* Control) {
  if (!Control || GetFocus() != Window) return;
  if (const LONG id = IdIn(FForm.AccessibleControls(), Control))
    NotifyWinEvent(EVENT_OBJECT_FOCUS, Window, OBJID_CLIENT, id);
}
