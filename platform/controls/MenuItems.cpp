// The menu's items, their properties and their place in their menu, the same for every back
// end.
#include "platform/controls/Application.h"
#include "platform/controls/Menus.h"

// Keeps an item's FMenu and its menu's FItems in step: an item leaves its old menu before it joins
// another, so it is in one menu at most.
const TClassInfo& TMenuItem::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TMenuItem, TComponent>("TMenuItem", [](auto& c) {
    c.String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, "");
    c.Event("OnClick", &TMenuItem::OnClick);
  });
  return info;
}

void TMenuItem::Click() {
  if (OnClick) Application().Dispatch([this] { OnClick(this); });
}

TComponent* TMenuItem::GetParentComponent() const {
  return FMenu;
}

void TMenuItem::SetParentComponent(TComponent* Parent) {
  // Leaving comes first even for the same menu, which moves the item to its end; a Parent that is
  // no popup menu leaves it in none.
  if (FMenu) FMenu->Remove(this);
  if (auto* menu = dynamic_cast<TPopupMenu*>(Parent)) menu->Add(this);
}

const TClassInfo& TPopupMenu::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TPopupMenu, TComponent>("TPopupMenu", [](auto&) {});
  return info;
}

void TPopupMenu::Add(TMenuItem* Item) {
  // Adding an item again keeps its place and makes no duplicate.
  if (Item->FMenu == this) return;
  if (Item->FMenu) Item->FMenu->Remove(Item);
  FItems.push_back(Item);
  Item->FMenu = this;
}
