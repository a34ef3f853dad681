#include "platform/controls/ListView.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include "platform/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/controls/Graphics.h"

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

// The rows as Qt's views see them: one row per item, one column per list column, the caption in
// the first and the sub-items in the others.
class TListView::Model final : public QAbstractTableModel {
 public:
  explicit Model(TListView& List) : FList(List) {}

  int rowCount(const QModelIndex& Parent) const override {
    return Parent.isValid() ? 0 : FList.FItems.Count();
  }
  int columnCount(const QModelIndex& Parent) const override {
    return Parent.isValid() ? 0 : FList.FColumns.Count();
  }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole || !Index.isValid()) return {};
    const TListItem& item = *FList.FItems.FItems[static_cast<size_t>(Index.row())];
    const std::string_view text =
        Index.column() == 0 ? item.Caption() : item.SubItem(Index.column() - 1);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section >= FList.FColumns.Count())
      return {};
    return QString::fromStdString(FList.FColumns.Items(Section)->Caption());
  }
  Qt::ItemFlags flags(const QModelIndex& Index) const override {
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  void BeginAppend(int Row) { beginInsertRows({}, Row, Row); }
  void EndAppend() { endInsertRows(); }
  void BeginRemove(int First, int Last) { beginRemoveRows({}, First, Last); }
  void EndRemove() { endRemoveRows(); }
  void RowChanged(int Row) { emit dataChanged(index(Row, 0), index(Row, columnCount({}) - 1)); }
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  TListView& FList;
};

class TListView::View final : public QTableView {
 public:
  // Tab leaves the list for the next control rather than moving from cell to cell.
  View() { setTabKeyNavigation(false); }
};

// TListColumn

const TClassInfo& TListColumn::StaticClass() {
  static const TClassInfo info = BuildClassInfo<TListColumn, TCollectionItem>("TListColumn", [](auto& c) {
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

TPersistent* TListColumns::GetOwner() { return &FOwner; }

void TListColumns::Update(TCollectionItem*) { FOwner.ColumnsChanged(); }

// TListItem

namespace {

// A text's length as stored before it: seven bits a byte, low bits first, the top bit set on
// every byte but the last.
size_t PutLength(size_t Length, char* Out) {
  size_t n = 0;
  while (Length >= 0x80) {
    Out[n++] = static_cast<char>(0x80 | (Length & 0x7F));
    Length >>= 7;
  }
  Out[n++] = static_cast<char>(Length);
  return n;
}

// Reads the length stored at Data[Pos] and moves Pos past it.
size_t GetLength(const char* Data, size_t& Pos) {
  size_t length = 0;
  for (unsigned shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(Data[Pos++]);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return length;
  }
}

}  // namespace

TListItem::~TListItem() { delete[] FHeap; }

size_t TListItem::Offset(size_t Index) const {
  const char* data = Data();
  size_t pos = 0;
  for (size_t i = 0; i < Index; ++i) pos += GetLength(data, pos);
  return pos;
}

std::string_view TListItem::Text(size_t Index) const {
  const char* data = Data();
  size_t pos = Offset(Index);
  const size_t length = GetLength(data, pos);
  return {data + pos, length};
}

std::string_view TListItem::SubItem(int Index) const {
  if (Index < 0 || Index >= SubItemCount()) return {};
  return Text(static_cast<size_t>(Index) + 1);
}

void TListItem::Texts(std::string_view* Out, int Count) const {
  const char* data = Data();
  size_t pos = 0;
  int i = 0;
  for (const int held = std::min(Count, static_cast<int>(FCount)); i < held; ++i) {
    const size_t length = GetLength(data, pos);
    Out[i] = {data + pos, length};
    pos += length;
  }
  for (; i < Count; ++i) Out[i] = {};
}

void TListItem::Replace(size_t Index, std::string_view Value) {
  const char* old = Data();
  // The new text may be one of this row's own: keep it apart from the bytes about to move.
  std::string own;
  // std::less orders any two pointers, also where the built-in < leaves it unspecified.
  const std::less<const char*> before;
  if (!before(Value.data(), old) && before(Value.data(), old + FCapacity)) {
    own.assign(Value);
    Value = own;
  }
  const size_t start = Offset(Index);
  const size_t end = Index < FCount ? Offset(Index + 1) : FSize;
  char head[10];
  const size_t headSize = PutLength(Value.size(), head);
  const size_t textEnd = start + headSize + Value.size();
  const size_t size = FSize - (end - start) + headSize + Value.size();
  char* data;
  if (size > FCapacity) {
    const size_t capacity = std::max(size, 2 * FCapacity);
    data = new char[capacity];
    std::memcpy(data, old, start);
    std::memcpy(data + textEnd, old + end, FSize - end);
    delete[] FHeap;
    FHeap = data;
    FCapacity = capacity;
  } else {
    data = FHeap ? FHeap : FInline;
    std::memmove(data + textEnd, data + end, FSize - end);
  }
  std::memcpy(data + start, head, headSize);
  if (!Value.empty()) std::memcpy(data + start + headSize, Value.data(), Value.size());
  FSize = size;
  if (Index == FCount) ++FCount;
}

void TListItem::Reset() {
  delete[] FHeap;
  FHeap = nullptr;
  FCapacity = sizeof(FInline);
  FInline[0] = 0;
  FSize = 1;
  FCount = 1;
}

void TListItem::SetCaption(std::string_view Value) {
  Replace(0, Value);
  FOwner->FOwner.FModel->RowChanged(Index());
}

void TListItem::AddSubItem(std::string_view Value) {
  Replace(FCount, Value);
  FOwner->FOwner.FModel->RowChanged(Index());
}

int TListItem::Index() const { return FOwner->IndexOf(this); }

void TListItem::Delete() { FOwner->Delete(Index()); }

// TListItems

TListItems::TListItems(TListView& Owner) : FOwner(Owner) {}

TListItems::~TListItems() = default;

TListItem* TListItems::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, Index));
  return FItems[static_cast<size_t>(Index)];
}

TListItem* TListItems::Add() {
  TListItem* item;
  if (!FFree.empty()) {
    item = FFree.back();
    FFree.pop_back();
  } else {
    if (FUsedInLastChunk == ChunkRows) {
      std::unique_ptr<TListItem[]> chunk(new TListItem[ChunkRows]);
      FChunks.push_back(std::move(chunk));
      FUsedInLastChunk = 0;
    }
    item = &FChunks.back()[FUsedInLastChunk++];
    item->FOwner = this;
  }
  const int row = Count();
  FOwner.FModel->BeginAppend(row);
  FItems.push_back(item);
  FOwner.FModel->EndAppend();
  return item;
}

void TListItems::Delete(int Index) {
  TListItem* item = Item(Index);  // range check
  // Qt's view gives the current row's place to its neighbour and, in single selection, selects
  // it: a second click on a delete button would then take a row the user never chose. The
  // neighbour becomes current here without being selected, so the view has nothing to move.
  QItemSelectionModel& selection = *FOwner.FView->selectionModel();
  if (selection.currentIndex().row() == Index) {
    const int neighbour = Index + 1 < Count() ? Index + 1 : Index - 1;
    selection.setCurrentIndex(FOwner.FModel->index(neighbour, 0), QItemSelectionModel::NoUpdate);
  }
  FFree.push_back(item);  // first, so that nothing has changed should it fail
  FOwner.FModel->BeginRemove(Index, Index);
  FItems.erase(FItems.begin() + Index);
  FOwner.FModel->EndRemove();
  item->Reset();
}

void TListItems::Clear() {
  if (FItems.empty()) return;
  FOwner.FModel->BeginRemove(0, Count() - 1);
  FItems.clear();
  FOwner.FModel->EndRemove();
  FFree.clear();
  FChunks.clear();
  FUsedInLastChunk = ChunkRows;
}

int TListItems::IndexOf(const TListItem* Item) const {
  // Rows are most often looked up right after they were appended: search from the end.
  for (size_t i = FItems.size(); i-- > 0;)
    if (FItems[i] == Item) return static_cast<int>(i);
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

TListView::TListView(TComponent* AOwner)
    : TControl(AOwner), FColumns(*this), FItems(*this), FModel(nullptr), FView(new View()) {
  FModel = new Model(*this);
  FModel->setParent(FView);
  FView->setModel(FModel);
  FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FView->setSelectionMode(QAbstractItemView::SingleSelection);
  FView->setSortingEnabled(false);
  FView->setWordWrap(false);
  FView->setCornerButtonEnabled(false);
  FView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  FView->verticalHeader()->hide();
  // Every row has the same height, so Qt never measures rows: appending stays cheap.
  FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 4);
  FView->horizontalHeader()->setSectionsClickable(false);
  FView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  FView->horizontalHeader()->setMinimumSectionSize(8);  // the "#" column is 22 pixels
  FView->horizontalHeader()->setHighlightSections(false);
  FView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  FView->setShowGrid(false);
  QObject::connect(FView->selectionModel(), &QItemSelectionModel::selectionChanged, FView,
                   [this](const QItemSelection& Selected, const QItemSelection& Deselected) {
                     if (!OnSelectItem) return;
                     // Rows leaving the selection first, then the row entering it.
                     for (const QModelIndex& i : Deselected.indexes())
                       if (i.column() == 0 && i.row() < FItems.Count()) {
                         TListItem* item = FItems.Item(i.row());
                         Application().Dispatch([&] { OnSelectItem(this, item, false); });
                       }
                     for (const QModelIndex& i : Selected.indexes())
                       if (i.column() == 0) {
                         TListItem* item = FItems.Item(i.row());
                         Application().Dispatch([&] { OnSelectItem(this, item, true); });
                       }
                   });
  SetWidget(FView, false);
  SetBorderStyle(FBorderStyle);
}

// The model is a child of the view and goes with it, when the control deletes its widget.
TListView::~TListView() = default;

TListItem* TListView::Selected() const {
  const QModelIndexList rows = FView->selectionModel()->selectedRows();
  return rows.isEmpty() ? nullptr : FItems.Item(rows.first().row());
}

void TListView::SetSelected(TListItem* Item) {
  if (!Item) {
    FView->selectionModel()->clearSelection();
    return;
  }
  FView->selectionModel()->select(FModel->index(Item->Index(), 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TListView::SetBorderStyle(int32_t Value) {
  FBorderStyle = Value;
  FView->setFrameShape(Value == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TListView::SetGridLines(bool Value) {
  FGridLines = Value;
  FView->setShowGrid(Value);
}

void TListView::ColumnsChanged() {
  FModel->Reset();
  for (int i = 0; i < FColumns.Count(); ++i)
    FView->horizontalHeader()->resizeSection(i, FColumns.Items(i)->Width());
}

void TListView::Loaded() {
  TControl::Loaded();
  ColumnsChanged();
  FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 4);
  // The list is a window of its own above every other control, first in the tab order.
  FView->raise();
  if (TabOrder == 0) FView->setFocus();
}
