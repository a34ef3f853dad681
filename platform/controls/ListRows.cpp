// The list's columns and rows, the same for every back end: each change of the rows is told to
// the back end's view through TListView's View* calls, which ListView.cpp (Qt) and
// win32/ListView.cpp define.
#include <memory>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"
#include "platform/controls/ListView.h"

namespace {

const TEnumInfo& ViewStyleNames() {
  static const TEnumInfo names{{"vsIcon", "vsSmallIcon", "vsList", "vsReport"}};
  return names;
}

const TEnumInfo& ListBorderStyleNames() {
  static const TEnumInfo names{{"bsNone", "bsSingle"}};
  return names;
}

}  // namespace

// TListColumn

const TClassInfo& TListColumn::StaticClass() {
  static const TClassInfo info =
      BuildClassInfo<TListColumn, TCollectionItem>("TListColumn", [](auto& c) {
        c.String("Caption", &TListColumn::Caption, &TListColumn::SetCaption, std::string());
        c.Integer("Width", &TListColumn::Width, &TListColumn::SetWidth, 50);
      });
  return info;
}

void TListColumn::SetCaption(const std::string& Value) {
  FCaption = Value;
  Changed(false);
}

void TListColumn::SetWidth(int32_t Value) {
  FWidth = Value;
  Changed(false);
}

TPersistent* TListColumns::GetOwner() {
  return &FOwner;
}

void TListColumns::Update(TCollectionItem*) {
  FOwner.ColumnsChanged();
}

// TListItem

std::string_view TListItem::SubItem(int Index) const {
  if (Index < 0 || Index >= SubItemCount()) return {};
  return FSubItems[static_cast<size_t>(Index)];
}

void TListItem::Texts(std::string_view* Out, int Count) const {
  for (int i = 0; i < Count; ++i) Out[i] = i == 0 ? Caption() : SubItem(i - 1);
}

void TListItem::SetCaption(std::string_view Value) {
  FCaption = Value;
  FOwner.FOwner.ViewRowChanged(Index());
}

void TListItem::AddSubItem(std::string_view Value) {
  // Value may be one of this row's own texts: copy it before the sub-items may move.
  std::string text(Value);
  FSubItems.push_back(std::move(text));
  FOwner.FOwner.ViewRowChanged(Index());
}

int TListItem::Index() const {
  return FOwner.IndexOf(this);
}

void TListItem::Delete() {
  FOwner.Delete(Index());
}

// TListItems

TListItem* TListItems::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, Index));
  return FItems[static_cast<size_t>(Index)].get();
}

TListItem* TListItems::Add() {
  std::unique_ptr<TListItem> item(new TListItem(*this));
  TListItem* row = item.get();
  FOwner.ViewBeginAppend(Count());
  FItems.push_back(std::move(item));
  FOwner.ViewEndAppend();
  return row;
}

void TListItems::Delete(int Index) {
  Item(Index);  // range check
  FOwner.ViewBeginDelete(Index);
  FItems.erase(FItems.begin() + Index);
  FOwner.ViewEndRemove();
}

void TListItems::Clear() {
  if (FItems.empty()) return;
  FOwner.ViewBeginClear();
  FItems.clear();
  FOwner.ViewEndRemove();
}

int TListItems::IndexOf(const TListItem* Item) const {
  // Rows are most often looked up right after they were appended: search from the end.
  for (size_t i = FItems.size(); i-- > 0;)
    if (FItems[i].get() == Item) return static_cast<int>(i);
  return -1;
}

// TListView

const TClassInfo& TListView::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TListView, TControl>("TListView", [](auto& c) {
    c.template Enum<int32_t>("BorderStyle", ListBorderStyleNames(), &TListView::BorderStyle,
                             &TListView::SetBorderStyle, 1);
    c.Object("Columns", &TListView::Columns);
    c.Boolean("GridLines", &TListView::GridLines, &TListView::SetGridLines, false);
    c.Boolean("ReadOnly", &TListView::ReadOnly, false);
    c.Boolean("RowSelect", &TListView::RowSelect, false);
    c.Integer("TabOrder", &TListView::TabOrder, -1);
    c.template Enum<TViewStyle>("ViewStyle", ViewStyleNames(), &TListView::ViewStyle,
                                &TListView::ViewStyle, vsIcon);
    c.Event("OnSelectItem", &TListView::OnSelectItem);
  });
  return info;
}
