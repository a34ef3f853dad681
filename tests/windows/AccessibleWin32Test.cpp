// What a screen reader sees of a Win32 form through MSAA, run under Wine: the form's object as
// AccessibleObjectFromWindow hands it out, its children (the windowless pictures and labels),
// their names, roles, places and states, the default action, and the events that tell of a
// changed name or a moved focus.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>
// clang-format off
#include <windows.h>
#include <oleacc.h>
// clang-format on

#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/controls/Image.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListView.h"
#include "tests/windows/AddControl.h"

namespace {

VARIANT Child(long Id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = Id;
  return v;
}

// A BSTR that a call filled in, as text in the system's code page; freed here.
std::string Text(BSTR Value) {
  if (!Value) return "(none)";
  const int size =
      WideCharToMultiByte(CP_ACP, 0, Value, -1, nullptr, 0, nullptr, nullptr);  // with the nul
  std::string text(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_ACP, 0, Value, -1, text.data(), size, nullptr, nullptr);
  SysFreeString(Value);
  return text;
}

// Handles the thread's messages until Done() holds, or for Milliseconds at most.
void PumpUntil(const std::function<bool()>& Done, DWORD Milliseconds = 5000) {
  const DWORD end = GetTickCount() + Milliseconds;
  MSG message;
  do {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  } while (!Done() && static_cast<LONG>(end - GetTickCount()) > 0);
}

// Handles the thread's messages for Milliseconds.
void Pump(DWORD Milliseconds) {
  PumpUntil([] { return false; }, Milliseconds);
}

// The focus and name-change events of the form's children, as a hook outside the process's
// windows gets them.
struct TEvent {
  DWORD Event;
  LONG Child;
  bool operator==(const TEvent&) const = default;
};
void PrintTo(const TEvent& Event, std::ostream* Out) {
  *Out << (Event.Event == EVENT_OBJECT_FOCUS ? "focus on " : "name change of ") << Event.Child;
}
std::vector<TEvent> gEvents;
HWND gWatched = nullptr;

void CALLBACK Heard(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG ChildId, DWORD,
                    DWORD) {
  if (Window == gWatched && Object == OBJID_CLIENT && ChildId != CHILDID_SELF &&
      (Event == EVENT_OBJECT_FOCUS || Event == EVENT_OBJECT_NAMECHANGE))
    gEvents.push_back({Event, ChildId});
}

// The stopwatch's window in small: a figure beneath everything, a button with a caption beside
// it that is part of the button, and the read-out. Tab reaches the button only.
class AccessibleFormTest : public testing::Test {
 protected:
  AccessibleFormTest() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Form->SetBorderStyle(bsNone);
    Form->SetClientWidth(60);
    Form->SetClientHeight(30);
    Form->Loaded();
    Figure->SetAccessible(arDecoration, "Figure", "Decoration");
    Readout->SetAutoSize(false);
    Readout->SetBounds(0, 20, 40, 10);
    Readout->SetCaption("0:00.00");
    Readout->SetAccessible(arText, {}, "Elapsed time");
    Button->SetAccessible(arButton, "Start/Stop", "Starts timing");
    Button->SetTabStop(true);
    Caption->SetAutoSize(false);
    Caption->SetBounds(20, 0, 20, 20);
    Caption->SetCaption("Start");
    Caption->SetAccessible(arHidden);
    Form->SetTabOrder({Button});
    for (auto [control, name] : {std::pair<TControl*, const char*>{Button, "button"},
                                 {Figure, "figure"},
                                 {Readout, "read-out"}}) {
      control->OnClick.Fn = [this, name](TObject*) {
        Seen.push_back(std::string(name) + " click");
      };
      control->OnMouseEnter.Fn = [this, name](TObject*) {
        Seen.push_back(std::string(name) + " enter");
      };
      control->OnMouseLeave.Fn = [this, name](TObject*) {
        Seen.push_back(std::string(name) + " leave");
      };
    }
    // The pointer away from the form, where an earlier test may have left it: the button's
    // look under the pointer would come and go with it.
    SetCursorPos(1000, 700);
    Form->Show();
    gWatched = Window();
    gEvents.clear();
    Hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_NAMECHANGE, nullptr, Heard,
                           GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    const HRESULT got =
        AccessibleObjectFromWindow(Window(), static_cast<DWORD>(OBJID_CLIENT),
                                   __uuidof(IAccessible), reinterpret_cast<void**>(&Object));
    EXPECT_EQ(got, S_OK);
  }
  ~AccessibleFormTest() override {
    if (Hook) UnhookWinEvent(Hook);
    if (Object) Object->Release();
    delete Form;
    CoUninitialize();
  }

  template <class T>
  T* Add(int Left, int Top, int Width, int Height) {
    return AddControl<T>(Form, Left, Top, Width, Height);
  }
  HWND Window() const { return static_cast<HWND>(Form->Handle()); }
  POINT Screen(int X, int Y) const {
    POINT p{X, Y};
    ClientToScreen(Window(), &p);
    return p;
  }
  std::string Name(long Id) {
    BSTR name = nullptr;
    Object->get_accName(Child(Id), &name);
    return Text(name);
  }
  long State(long Id) {
    VARIANT state;
    VariantInit(&state);
    EXPECT_EQ(Object->get_accState(Child(Id), &state), S_OK);
    return state.lVal;
  }

  TForm* Form = new TForm(nullptr);
  TImage* Figure = Add<TImage>(0, 0, 60, 30);
  TLabel* Readout = Add<TLabel>(0, 20, 40, 10);
  TImage* Button = Add<TImage>(0, 0, 20, 20);
  TLabel* Caption = Add<TLabel>(20, 0, 20, 20);
  std::vector<std::string> Seen;
  HWINEVENTHOOK Hook = nullptr;
  IAccessible* Object = nullptr;
};

TEST_F(AccessibleFormTest, ChildrenAreTheTabStopsThenTheRestWithoutTheButtonsCaption) {
  ASSERT_NE(Object, nullptr);
  long count = 0;
  ASSERT_EQ(Object->get_accChildCount(&count), S_OK);
  ASSERT_EQ(count, 3);
  struct Expected {
    const char* Name;
    long Role;
    const char* Description;
    const char* DefaultAction;
    long Left, Top, Width, Height;
  };
  const Expected expected[] = {
      {"Start/Stop", ROLE_SYSTEM_PUSHBUTTON, "Starts timing", "Press", 0, 0, 20, 20},
      {"Figure", ROLE_SYSTEM_GRAPHIC, "Decoration", "(none)", 0, 0, 60, 30},
      {"0:00.00", ROLE_SYSTEM_STATICTEXT, "Elapsed time", "(none)", 0, 20, 40, 10},
  };
  for (long id = 1; id <= count; ++id) {
    const Expected& e = expected[id - 1];
    SCOPED_TRACE(e.Name);
    EXPECT_EQ(Name(id), e.Name);
    VARIANT role;
    VariantInit(&role);
    ASSERT_EQ(Object->get_accRole(Child(id), &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, e.Role);
    BSTR text = nullptr;
    Object->get_accDescription(Child(id), &text);
    EXPECT_EQ(Text(text), e.Description);
    text = nullptr;
    Object->get_accDefaultAction(Child(id), &text);
    EXPECT_EQ(Text(text), e.DefaultAction);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(Object->accLocation(&left, &top, &width, &height, Child(id)), S_OK);
    const POINT at = Screen(e.Left, e.Top);
    EXPECT_EQ(std::vector<long>({left, top, width, height}),
              std::vector<long>({at.x, at.y, e.Width, e.Height}));
    IDispatch* child = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(Object->get_accChild(Child(id), &child), S_FALSE) << "a simple element";
    EXPECT_EQ(child, nullptr);
  }
  VARIANT role;
  VariantInit(&role);
  ASSERT_EQ(Object->get_accRole(Child(CHILDID_SELF), &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_CLIENT) << "the form itself is the system's client area";
  for (long bad : {-1L, 4L}) {
    BSTR name = nullptr;
    EXPECT_EQ(Object->get_accName(Child(bad), &name), E_INVALIDARG) << bad;
    EXPECT_EQ(name, nullptr);
  }
}

TEST_F(AccessibleFormTest, ReadOutIsNamedByTheTextItShowsAndToldOfItsChangesAFewTimesASecond) {
  Pump(50);
  gEvents.clear();
  const DWORD started = GetTickCount();
  for (int i = 1; i <= 100; ++i) Readout->SetCaption("0:00." + std::to_string(i));
  EXPECT_EQ(Name(3), "0:00.100");
  PumpUntil([] { return !gEvents.empty(); });
  const TEvent change{EVENT_OBJECT_NAMECHANGE, 3};
  ASSERT_FALSE(gEvents.empty()) << "the first change is told at once";
  EXPECT_EQ(gEvents.front(), change);
  // The rest wait for the end of the quiet time, a quarter of a second: unless a slow machine
  // took that long over the changes and their first event, none has come yet.
  if (GetTickCount() - started < 200) {
    EXPECT_EQ(gEvents.size(), 1u) << "the rest wait";
  }
  // The quiet time over, the rest are told, once; the next quiet time passes without a word.
  Pump(800);
  EXPECT_EQ(gEvents, std::vector<TEvent>(2, change)) << "the rest once, and not lost";
  Readout->SetCaption("0:01.00");
  Pump(50);
  EXPECT_EQ(gEvents, std::vector<TEvent>(3, change)) << "a change after a quiet time at once";
  Caption->SetCaption("Stop");
  Pump(300);
  EXPECT_EQ(gEvents.size(), 3u) << "a caption that is part of a button is no one's name";
}

TEST_F(AccessibleFormTest, DefaultActionPressesTheButtonFromTheMessageLoop) {
  ASSERT_EQ(Object->accDoDefaultAction(Child(1)), S_OK);
  EXPECT_TRUE(Seen.empty()) << "the caller waits for no handler";
  Pump(50);
  EXPECT_EQ(Seen, (std::vector<std::string>{"button enter", "button click", "button leave"}));
  Seen.clear();
  EXPECT_EQ(Object->accDoDefaultAction(Child(2)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Object->accDoDefaultAction(Child(3)), DISP_E_MEMBERNOTFOUND);
  Pump(50);
  EXPECT_TRUE(Seen.empty());
}

TEST_F(AccessibleFormTest, HitTestFindsTheTopmostListedControl) {
  struct Case {
    int X, Y;
    long Id;
  };
  const Case cases[] = {
      {5, 5, 1},              // the button, over the figure
      {50, 5, 2},             // the figure alone
      {10, 25, 3},            // the read-out, over the figure
      {25, 5, CHILDID_SELF},  // the button's caption: part of it, not a child
  };
  for (const Case& c : cases) {
    const POINT at = Screen(c.X, c.Y);
    VARIANT hit;
    VariantInit(&hit);
    ASSERT_EQ(Object->accHitTest(at.x, at.y, &hit), S_OK) << c.X << "," << c.Y;
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, c.Id) << c.X << "," << c.Y;
  }
  const POINT outside = Screen(70, 5);
  VARIANT hit;
  VariantInit(&hit);
  EXPECT_EQ(Object->accHitTest(outside.x, outside.y, &hit), S_FALSE);
  EXPECT_EQ(hit.vt, VT_EMPTY);
}

TEST_F(AccessibleFormTest, NavigationGoesThroughTheChildrenInTheirOrder) {
  VARIANT to;
  VariantInit(&to);
  ASSERT_EQ(Object->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &to), S_OK);
  EXPECT_EQ(to.lVal, 1);
  ASSERT_EQ(Object->accNavigate(NAVDIR_LASTCHILD, Child(CHILDID_SELF), &to), S_OK);
  EXPECT_EQ(to.lVal, 3);
  ASSERT_EQ(Object->accNavigate(NAVDIR_NEXT, Child(1), &to), S_OK);
  EXPECT_EQ(to.lVal, 2);
  ASSERT_EQ(Object->accNavigate(NAVDIR_PREVIOUS, Child(3), &to), S_OK);
  EXPECT_EQ(to.lVal, 2);
  EXPECT_EQ(Object->accNavigate(NAVDIR_NEXT, Child(3), &to), S_FALSE) << "past the last";
  EXPECT_EQ(Object->accNavigate(NAVDIR_PREVIOUS, Child(1), &to), S_FALSE) << "before the first";
  EXPECT_EQ(to.vt, VT_EMPTY);
  EXPECT_EQ(Object->accNavigate(NAVDIR_NEXT, Child(9), &to), E_INVALIDARG);
}

TEST_F(AccessibleFormTest, TabStopsAreFocusableAndTheMarkedOneFocused) {
  EXPECT_EQ(State(1) & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED), STATE_SYSTEM_FOCUSABLE);
  EXPECT_EQ(State(2) & STATE_SYSTEM_FOCUSABLE, 0);
  Pump(50);
  gEvents.clear();
  BYTE keys[256] = {};
  SetKeyboardState(keys);  // no Shift held
  SetFocus(Window());
  ASSERT_TRUE(Form->FilterKey(WM_KEYDOWN, VK_TAB, 1));
  EXPECT_EQ(State(1) & STATE_SYSTEM_FOCUSED, STATE_SYSTEM_FOCUSED);
  VARIANT focus;
  VariantInit(&focus);
  ASSERT_EQ(Object->get_accFocus(&focus), S_OK);
  EXPECT_EQ(focus.vt, VT_I4);
  EXPECT_EQ(focus.lVal, 1);
  Pump(50);
  EXPECT_EQ(gEvents, (std::vector<TEvent>{{EVENT_OBJECT_FOCUS, 1}}));
  // Tab again finds the same and only stop: no focus moved, no event.
  ASSERT_TRUE(Form->FilterKey(WM_KEYDOWN, VK_TAB, 1));
  Pump(50);
  EXPECT_EQ(gEvents.size(), 1u);
  // Assistive technology moves the mark itself, to a Tab stop only.
  Form->FocusMoved(nullptr);
  EXPECT_EQ(State(1) & STATE_SYSTEM_FOCUSED, 0);
  EXPECT_EQ(Object->accSelect(SELFLAG_TAKEFOCUS, Child(2)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Object->accSelect(SELFLAG_TAKEFOCUS, Child(1)), S_OK);
  EXPECT_EQ(State(1) & STATE_SYSTEM_FOCUSED, STATE_SYSTEM_FOCUSED);
  Pump(50);
  EXPECT_EQ(gEvents, (std::vector<TEvent>(2, {EVENT_OBJECT_FOCUS, 1})));
}

// The list is a window of the common controls: the system's object for that window is the child,
// and what the list holds is that object's to tell.
TEST_F(AccessibleFormTest, ControlWithAWindowIsThatWindowsOwnObject) {
  auto* list = Add<TListView>(40, 0, 20, 20);
  Form->SetTabOrder({list, Button});
  long count = 0;
  ASSERT_EQ(Object->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Name(2), "Start/Stop") << "the list comes first, as Tab takes it first";
  IDispatch* child = nullptr;
  ASSERT_EQ(Object->get_accChild(Child(1), &child), S_OK);
  ASSERT_NE(child, nullptr);
  IAccessible* window = nullptr;
  ASSERT_EQ(child->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&window)), S_OK);
  child->Release();
  // Asked of the form, the window's object answers, whatever it answers: Wine's object for a
  // window has neither a role nor a place yet (E_NOTIMPL), Windows' has both.
  VARIANT role, forwarded;
  VariantInit(&role);
  VariantInit(&forwarded);
  EXPECT_EQ(Object->get_accRole(Child(1), &forwarded),
            window->get_accRole(Child(CHILDID_SELF), &role));
  EXPECT_EQ(forwarded.vt, role.vt);
  EXPECT_EQ(forwarded.lVal, role.lVal);
  long place[4] = {}, forwardedPlace[4] = {};
  EXPECT_EQ(Object->accLocation(&forwardedPlace[0], &forwardedPlace[1], &forwardedPlace[2],
                                &forwardedPlace[3], Child(1)),
            window->accLocation(&place[0], &place[1], &place[2], &place[3], Child(CHILDID_SELF)));
  EXPECT_TRUE(std::equal(place, place + 4, forwardedPlace));
  window->Release();
  const POINT at = Screen(45, 5);
  VARIANT hit;
  VariantInit(&hit);
  ASSERT_EQ(Object->accHitTest(at.x, at.y, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_DISPATCH) << "over the list, its window's object";
  VariantClear(&hit);
}

TEST_F(AccessibleFormTest, ObjectOutlivingItsFormSaysItIsCutOff) {
  Object->AddRef();
  IAccessible* kept = Object;
  delete Form;
  Form = nullptr;
  long count = -1;
  EXPECT_EQ(kept->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  BSTR name = nullptr;
  EXPECT_EQ(kept->get_accName(Child(1), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(name, nullptr);
  kept->Release();
}

}  // namespace
