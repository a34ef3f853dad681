/*
 * Implements copying between objects, the ownership of components and items, and the change
 * announcements of collections. Owners hold raw pointers, and a destructor takes its object out of
 * the owner's list, which is what lets the loops that delete the last element come to an end.
 * Changes to a collection pass through a counter of open update brackets, and the Update hook runs
 * only while that counter is zero.
 */
#include "platform/Classes.h"

#include <algorithm>

#include "platform/Exceptions.h"

// TPersistent

const TClassInfo& TPersistent::StaticClass() {
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held.
  static const TClassInfo info = BuildClassInfo<TPersistent, void>("TPersistent", [](auto&) {});
  return info;
}

// The source gets the first say through its AssignTo. The version here hands back to the target's
// AssignError, so a pair of classes that overrides neither method ends in an exception.
void TPersistent::Assign(TPersistent* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) {
  if (!Dest) throw EConvertError(Format(SAssignError, ClassName().c_str(), "nil"));
  Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source) {
  const std::string source = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError(Format(SAssignError, source.c_str(), ClassName().c_str()));
}

void TPersistent::DefineProperties(TFiler&) {}

// TComponent

const TClassInfo& TComponent::StaticClass() {
  // Tag is published by the classes that stream it, at the place their form descriptions hold it.
  static const TClassInfo info =
      BuildClassInfo<TComponent, TPersistent>("TComponent", [](auto&) {});
  return info;
}

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The flag is set before the children go, so code running in their destructors can see it
  // through Owner. This component leaves its own owner last, after its children are gone.
  FComponentState |= csDestroying;
  while (!FComponents.empty()) delete FComponents.back();  // each removes itself
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& NewName) {
  if (NewName == FName) return;
  if (FOwner && !NewName.empty()) {
    TComponent* other = FOwner->FindComponent(NewName);
    // The lookup ignores case, so changing "ok" to "OK" finds this very component; the comparison
    // with this lets that pass. Empty names are not checked, and several siblings may have one.
    if (other && other != this)
      throw EComponentError(Format("A component named %s already exists", NewName.c_str()));
  }
  FName = NewName;
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) throw EListError(Format(SListIndexError, Index));
  return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(std::string_view ComponentName) const {
  if (ComponentName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameIdent(c->FName, ComponentName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* Component) {
  FComponents.push_back(Component);
  Component->FOwner = this;
}

// The list is searched by pointer, and the order of the remaining components is kept. Clearing
// FOwner stops the component's destructor from coming here again.
void TComponent::RemoveComponent(TComponent* Component) {
  auto it = std::find(FComponents.begin(), FComponents.end(), Component);
  if (it != FComponents.end()) FComponents.erase(it);
  Component->FOwner = nullptr;
}

// TCollectionItem

const TClassInfo& TCollectionItem::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TCollectionItem, TPersistent>("TCollectionItem", [](auto&) {});
  return info;
}

TCollectionItem::~TCollectionItem() {
  LeaveCollection();
}

// May run twice: RemoveItem clears FCollection, so the call from the destructor does nothing after
// an earlier one.
void TCollectionItem::LeaveCollection() {
  if (FCollection) FCollection->RemoveItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

std::string TCollectionItem::GetDisplayName() {
  return ClassName();
}

// The text is ignored here; only the change is announced.
void TCollectionItem::SetDisplayName(const std::string&) {
  Changed(false);
}

TPersistent* TCollectionItem::GetOwner() {
  return FCollection;
}

// Inside a bracket the call is dropped, not queued. The closing EndUpdate then reports the whole
// collection, so which item changed is lost.
void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// TCollection

const TClassInfo& TCollection::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TCollection, TPersistent>("TCollection", [](auto&) {});
  return info;
}

TCollection::TCollection(const TClassInfo& ItemClass) : FItemClass(&ItemClass) {}

TCollection::~TCollection() {
  // Destroy the items without announcing each removal: the collection is going away.
  ++FUpdateCount;
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, Index));
  return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add() {
  if (!FItemClass->CreateItem)
    throw EConvertError(Format("Cannot create an item of class %s", FItemClass->Name.c_str()));
  // The base item constructor ignores the collection it is given; the item joins in InsertItem.
  // Update can therefore see the item before AfterConstruction has run.
  TCollectionItem* item = FItemClass->CreateItem(*this);
  try {
    InsertItem(item);
    item->AfterConstruction();
  } catch (...) {
    // The item's destructor also takes it out of the list if it had already joined.
    delete item;
    throw;
  }
  return item;
}

void TCollection::Clear() {
  // An empty collection returns without announcing anything.
  if (FItems.empty()) return;
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::Delete(int Index) {
  // Items throws for a bad index before anything is deleted.
  delete Items(Index);
}

void TCollection::BeginUpdate() {
  ++FUpdateCount;
}

void TCollection::EndUpdate() {
  // With two open brackets the first call lowers the count to 1 and stays silent; the second
  // reaches 0 and calls Update(nullptr), whether or not anything changed.
  --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TCollection*>(Source);
  // A null Source also lands here and is refused by the base class.
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this test, Clear would destroy the very items about to be copied.
  if (source == this) return;
  BeginUpdate();
  try {
    Clear();
    // New items are of this collection's item class, not the source's. If one cannot be assigned,
    // the items added so far stay and the old ones are gone.
    for (TCollectionItem* item : source->FItems) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // Numbers are not reused: after items 0, 1 and 2, deleting item 1 and adding another gives ID 3
  // at Index 2. The item is linked before SetItemName, so that hook can already ask for its Index.
  Item->FID = FNextID++;
  SetItemName(Item);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it != FItems.end()) FItems.erase(it);
  // Cleared before the announcement, so Update finds the item already detached.
  Item->FCollection = nullptr;
  Changed();
}
