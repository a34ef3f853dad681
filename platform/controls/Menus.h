// The popup menu and its items.
//
// A popup menu opens at a point of the screen, on request only: it is nobody's context menu.
// Each time it opens, its items get access keys: each item takes the first letter or digit of
// its caption that no item before it has taken, so that pressing that key chooses the item.
// Choosing an item runs its OnClick once the menu has closed and the event that closed it has
// been handled; dismissing the menu runs nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Classes.h"

#ifndef VINTARO_WIN32
class QAction;
class QMenu;
#endif
class TPopupMenu;

class TMenuItem : public TComponent {
  VCL_CLASS(TMenuItem, TComponent)

 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TNotifyEvent OnClick;

  // Runs OnClick through the application's error display, as choosing the item does.
  void Click();

  // In a form description an item is written inside its menu.
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Parent) override;

#ifdef VINTARO_WIN32
  // The command by which the item is chosen from its menu's window: unique in the process
  // while the item lives.
  uint32_t Command() const;
#else
  // The action that stands for the item in its menu.
  QAction* Action() const;
#endif

 private:
  friend class TPopupMenu;
  std::string FCaption;
  TPopupMenu* FMenu = nullptr;
#ifdef VINTARO_WIN32
  uint32_t FCommand;
#else
  QAction* FAction;
#endif
};

class TPopupMenu : public TComponent {
  VCL_CLASS(TPopupMenu, TComponent)

 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  // The items, in menu order.
  const std::vector<TMenuItem*>& Items() const { return FItems; }
  void Add(TMenuItem* Item);
  void Remove(TMenuItem* Item);

  // Opens the menu with its top-left corner at the screen point (X, Y), moved as little as
  // needed to keep it on the screen, and returns at once.
  void Popup(int X, int Y);

#ifndef VINTARO_WIN32
  // The menu's window, once it has been opened (for tests).
  QMenu* Menu() const;
#endif

 private:
  std::vector<TMenuItem*> FItems;
#ifdef VINTARO_WIN32
  // Popup asks the event loop to open the menu, so that it returns at once; Track then makes
  // the menu from the items, opens it, and asks the event loop to run the chosen item's click.
  void Track(int X, int Y);
  friend class TPopupMenuHost;
#else
  QMenu* FMenu = nullptr;
#endif
};

#ifdef VINTARO_WIN32
inline uint32_t TMenuItem::Command() const {
  return FCommand;
}
#else
inline QAction* TMenuItem::Action() const {
  return FAction;
}
inline QMenu* TPopupMenu::Menu() const {
  return FMenu;
}
#endif

// The captions of a menu's items with their access keys marked the way Qt and Windows menus show
// them: "&" before the chosen character, and any "&" of the caption itself doubled.
std::vector<std::string> CaptionsWithAccessKeys(const std::vector<std::string>& Captions);
