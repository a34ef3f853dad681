// The popup menu over the system's menus: a menu made from the items each time it opens
// (CreatePopupMenu), shown by TrackPopupMenuEx over the active window, which moves it as little
// as needed to keep it on the screen and chooses an item by its access key.
//
// TrackPopupMenuEx returns only when the menu closes. So that Popup returns at once, as it does
// elsewhere, it asks the event loop to open the menu. The chosen item's click is asked for the
// same way once the menu has closed, so that it runs after the key or click that chose it has
// been handled, and never for an item that has gone meanwhile.
#include "platform/controls/Menus.h"

#include <algorithm>
#include <unordered_map>
#include <windows.h>

#include "platform/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/controls/Controls.h"
#include "platform/controls/win32/EventLoop.h"
#include "platform/controls/win32/Win32.h"

namespace {

// The items by their commands; commands fit the 16 bits of a menu's WM_COMMAND.
std::unordered_map<uint32_t, TMenuItem*>& ItemsByCommand() {
  static std::unordered_map<uint32_t, TMenuItem*> items;
  return items;
}

uint32_t NewCommand() {
  static uint32_t last = 0;
  for (;;) {
    last = last % 0xFFFF + 1;
    if (!ItemsByCommand().count(last)) return last;
  }
}

// The point each menu that Popup was asked for opens at; a menu that goes before the event
// loop gets to it is forgotten.
std::unordered_map<const TPopupMenu*, POINT>& PendingMenus() {
  static std::unordered_map<const TPopupMenu*, POINT> menus;
  return menus;
}

// The window that owns an open menu: the active one, or else the main form's.
HWND OwnerWindow() {
  if (HWND active = GetActiveWindow()) return active;
  if (TForm* main = Application().MainForm())
    if (HWND form = static_cast<HWND>(WindowHandleOf(main))) return form;
  throw Exception("The popup menu has no window of the program to open over");
}

void RunClick(uintptr_t Command) {
  auto item = ItemsByCommand().find(static_cast<uint32_t>(Command));
  if (item != ItemsByCommand().end()) item->second->Click();
}

}  // namespace

class TPopupMenuHost {
 public:
  static void Open(uintptr_t Menu) {
    auto pending = PendingMenus().find(reinterpret_cast<const TPopupMenu*>(Menu));
    if (pending == PendingMenus().end()) return;
    const POINT at = pending->second;
    PendingMenus().erase(pending);
    reinterpret_cast<TPopupMenu*>(Menu)->Track(at.x, at.y);
  }
};

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NewCommand()) {
  ItemsByCommand()[FCommand] = this;
}

TMenuItem::~TMenuItem() {
  if (FMenu) FMenu->Remove(this);
  ItemsByCommand().erase(FCommand);
}

void TMenuItem::SetCaption(const std::string& Value) {
  FCaption = Value;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

TPopupMenu::~TPopupMenu() {
  for (TMenuItem* item : FItems) item->FMenu = nullptr;
  PendingMenus().erase(this);
}

void TPopupMenu::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FMenu = nullptr;
}

void TPopupMenu::Popup(int X, int Y) {
  // A second Popup before the event loop opened the menu moves it; it opens once.
  const bool posted = PendingMenus().count(this) != 0;
  PendingMenus()[this] = POINT{X, Y};
  if (!posted) PostToEventLoop(TPopupMenuHost::Open, reinterpret_cast<uintptr_t>(this));
}

void TPopupMenu::Track(int X, int Y) {
  if (FItems.empty()) return;
  HWND owner = OwnerWindow();
  HMENU menu = CreatePopupMenu();
  if (!menu) RaiseLastWin32Error("Making the popup menu");
  // The items and their access keys are set afresh each time, as captions may have changed.
  std::vector<std::string> captions;
  captions.reserve(FItems.size());
  for (TMenuItem* item : FItems) captions.push_back(item->Caption());
  const std::vector<std::string> marked = CaptionsWithAccessKeys(captions);
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!AppendMenuA(menu, MF_STRING, FItems[i]->FCommand, marked[i].c_str())) {
      const DWORD error = GetLastError();
      DestroyMenu(menu);
      SetLastError(error);
      RaiseLastWin32Error("Making the popup menu");
    }
  // Either mouse button chooses an item; the menu tells the owner nothing (its commands come
  // back here, not as WM_COMMAND).
  SetLastError(ERROR_SUCCESS);
  const UINT chosen = TrackPopupMenuEx(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, X, Y, owner, nullptr);
  const DWORD error = GetLastError();
  DestroyMenu(menu);
  if (chosen) {
    PostToEventLoop(RunClick, chosen);
  } else if (error != ERROR_SUCCESS) {
    SetLastError(error);
    RaiseLastWin32Error("Opening the popup menu");
  }
}
