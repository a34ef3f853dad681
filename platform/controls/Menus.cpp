#include "platform/controls/Menus.h"

#include <algorithm>
#include <cctype>

#include <QAction>
#include <QMenu>
#include <QString>

#include "platform/controls/Application.h"

const TClassInfo& TMenuItem::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TMenuItem, TComponent>("TMenuItem", [](auto& c) {
    c.String("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, "");
    c.Event("OnClick", &TMenuItem::OnClick);
  });
  return info;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FAction(new QAction()) {
  // The click runs from the event loop, after the menu has closed and the key or mouse event
  // that chose the item has been fully handled.
  QObject::connect(
      FAction, &QAction::triggered, FAction, [this] { Click(); }, Qt::QueuedConnection);
}

TMenuItem::~TMenuItem() {
  if (FMenu) FMenu->Remove(this);
  delete FAction;  // also takes it out of the menu's window
}

void TMenuItem::SetCaption(const std::string& Value) {
  FCaption = Value;
  FAction->setText(QString::fromLatin1(Value));
}

void TMenuItem::Click() {
  if (OnClick) Application().Dispatch([this] { OnClick(this); });
}

TComponent* TMenuItem::GetParentComponent() const {
  return FMenu;
}

void TMenuItem::SetParentComponent(TComponent* Parent) {
  if (FMenu) FMenu->Remove(this);
  if (auto* menu = dynamic_cast<TPopupMenu*>(Parent)) menu->Add(this);
}

const TClassInfo& TPopupMenu::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TPopupMenu, TComponent>("TPopupMenu", [](auto&) {});
  return info;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

TPopupMenu::~TPopupMenu() {
  for (TMenuItem* item : FItems) item->FMenu = nullptr;
  delete FMenu;
}

void TPopupMenu::Add(TMenuItem* Item) {
  if (Item->FMenu == this) return;
  if (Item->FMenu) Item->FMenu->Remove(Item);
  FItems.push_back(Item);
  Item->FMenu = this;
}

void TPopupMenu::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  Item->FMenu = nullptr;
  if (FMenu) FMenu->removeAction(Item->FAction);
}

void TPopupMenu::Popup(int X, int Y) {
  if (!FMenu) FMenu = new QMenu();
  // The items and their access keys are set afresh each time, as captions may have changed.
  FMenu->clear();
  std::vector<std::string> captions;
  captions.reserve(FItems.size());
  for (TMenuItem* item : FItems) captions.push_back(item->Caption());
  const std::vector<std::string> marked = CaptionsWithAccessKeys(captions);
  for (size_t i = 0; i < FItems.size(); ++i) {
    FItems[i]->FAction->setText(QString::fromLatin1(marked[i]));
    FMenu->addAction(FItems[i]->FAction);
  }
  FMenu->popup(QPoint(X, Y));
}

std::vector<std::string> CaptionsWithAccessKeys(const std::vector<std::string>& Captions) {
  std::vector<std::string> result;
  result.reserve(Captions.size());
  std::string taken;  // lower-case keys already given
  for (const std::string& caption : Captions) {
    std::string marked;
    marked.reserve(caption.size() + 2);
    bool chosen = false;
    for (char ch : caption) {
      const auto c = static_cast<unsigned char>(ch);
      if (!chosen && c < 0x80 && std::isalnum(c) &&
          taken.find(static_cast<char>(std::tolower(c))) == std::string::npos) {
        taken.push_back(static_cast<char>(std::tolower(c)));
        marked.push_back('&');
        chosen = true;
      }
      if (ch == '&') marked.push_back('&');
      marked.push_back(ch);
    }
    result.push_back(std::move(marked));
  }
  return result;
}
