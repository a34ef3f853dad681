// The list view in report style: rows of texts under a header of column captions, with grid
// lines, whole-row single selection, read-only, never sorted.
//
// A row (TListItem) has a caption, shown in the first column, and sub-items, shown in the
// following ones. Rows are appended at the end and stay in that order; appending stays cheap at
// a hundred thousand rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Classes.h"
#include "platform/controls/Controls.h"

class TListItems;
#ifndef VINTARO_WIN32
class TListModel;
#endif
class TListView;

class TListColumn : public TCollectionItem {
  VCL_CLASS(TListColumn, TCollectionItem)

 public:
  explicit TListColumn(TCollection& Collection) : TCollectionItem(Collection) {}
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);
  std::string GetDisplayName() override { return FCaption; }

 private:
  std::string FCaption;
  int32_t FWidth = 50;
};

class TListColumns : public TCollection {
 public:
  explicit TListColumns(TListView& Owner)
      : TCollection(TListColumn::StaticClass()), FOwner(Owner) {}
  TListColumn* Items(int Index) const {
    return static_cast<TListColumn*>(TCollection::Items(Index));
  }
  TPersistent* GetOwner() override;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TListView& FOwner;
};

// One row: a caption, shown in the first column, then its sub-items. Changing its texts shows
// at once. A row keeps its address until it is deleted.
class TListItem {
 public:
  TListItem(const TListItem&) = delete;
  TListItem& operator=(const TListItem&) = delete;

  std::string_view Caption() const { return FCaption; }
  void SetCaption(std::string_view Value);
  int SubItemCount() const { return static_cast<int>(FSubItems.size()); }
  // The sub-item at Index, or an empty text where the row has none.
  std::string_view SubItem(int Index) const;
  void AddSubItem(std::string_view Value);
  // The caption and the first Count - 1 sub-items into Out[0] to Out[Count - 1]; texts the row
  // lacks read as empty.
  void Texts(std::string_view* Out, int Count) const;
  // The row's position in the list.
  int Index() const;
  void Delete();

 private:
  friend class TListItems;
  explicit TListItem(TListItems& Owner) : FOwner(Owner) {}

  TListItems& FOwner;
  std::string FCaption;
  std::vector<std::string> FSubItems;
};

class TListItems {
 public:
  explicit TListItems(TListView& Owner) : FOwner(Owner) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  // The row at Index; outside 0 to Count - 1 it throws EListError("List index out of bounds (%d)").
  TListItem* Item(int Index) const;
  // Appends an empty row at the end; it is neither selected nor scrolled into view.
  TListItem* Add();
  void Delete(int Index);
  void Clear();
  int IndexOf(const TListItem* Item) const;

 private:
  friend class TListItem;
  TListView& FOwner;
  // In list order; each row on the heap of its own, so that it keeps its address while rows
  // before it go.
  std::vector<std::unique_ptr<TListItem>> FItems;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// Sender, the row, and whether it became selected (true) or stopped being selected (false).
using TLVSelectItemEvent = TEvent<TObject*, TListItem*, bool>;

class TListView : public TControl {
  VCL_CLASS(TListView, TControl)

 public:
  explicit TListView(TComponent* AOwner);
  ~TListView() override;

  TListColumns* Columns() { return &FColumns; }
  TListItems& Items() { return FItems; }
  // The selected row, or nullptr.
  TListItem* Selected() const;
  // Selects Item (nullptr clears the selection), firing OnSelectItem as a click would.
  void SetSelected(TListItem* Item);

  int32_t BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(int32_t Value);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool Value);
  bool ReadOnly = false;
  bool RowSelect = false;
  int32_t TabOrder = -1;
  TViewStyle ViewStyle = vsIcon;
  TLVSelectItemEvent OnSelectItem;

  void Loaded() override;
#ifdef VINTARO_WIN32
  // The list's window is made as a child of the form's window once the list is placed on it.
  void SetParentComponent(TComponent* Parent) override;
  void* OwnWindow() const override;
  bool ParentMessage(uint32_t Message, uintptr_t WParam, intptr_t LParam,
                     intptr_t& Result) override;

 protected:
  void BoundsChanged() override;
#endif

 private:
  friend class TListItems;
  friend class TListItem;
  friend class TListColumns;
  void ColumnsChanged();
  // The view is told of every change of the rows: an append and a removal between a Begin and
  // its End (the rows as they were at Begin, as they are at End), and a row's changed texts.
  void ViewBeginAppend(int Row);
  void ViewEndAppend();
  void ViewBeginDelete(int Index);
  void ViewBeginClear();
  void ViewEndRemove();
  void ViewRowChanged(int Row);

  TListColumns FColumns;
  TListItems FItems;
  int32_t FBorderStyle = 1;  // bsSingle
  bool FGridLines = false;
#ifdef VINTARO_WIN32
  // The common controls' list view (HWND), made once the list is placed on a form: it asks for
  // each text it shows (owner data), so an append only tells it the new count.
  void* FHandle = nullptr;
  void* FFont = nullptr;  // the HFONT it draws with, the form's font
  // The selected row, kept here: the list view knows a selected place, not a row, and a row
  // keeps its selection while rows before it go.
  TListItem* FSelected = nullptr;
  // While the list moves the window's selection itself, the window's reports of it are not
  // the user's doing.
  bool FMovingSelection = false;
  // The count of rows the window knows. After an append it learns the new count once the
  // event loop comes to it, so that a burst of appends tells it once.
  int FWindowCount = 0;
  friend struct TListViewCount;
  void TellCount();
  // Fires OnSelectItem for the row leaving the selection, then for Item entering it.
  void SelectionBecomes(TListItem* Item);
  // Shows FSelected as the window's selected row, and nothing else as selected.
  void ShowSelection();
  void ApplyFont();
#else
  class View;
  View* FView;
  TListModel* FModel;
#endif
};
