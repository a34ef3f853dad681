// The popup menu over Qt: a QMenu, each item a QAction.
#include "platform/controls/Menus.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QString>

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

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

TPopupMenu::~TPopupMenu() {
  for (TMenuItem* item : FItems) item->FMenu = nullptr;
  delete FMenu;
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
