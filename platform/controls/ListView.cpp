#include "platform/controls/ListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include "platform/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/controls/ListModel.h"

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

class TListView::View final : public QTableView {
 public:
  // Tab leaves the list for the next control rather than moving from cell to cell.
  // Made inside its owner's widget (the form's window), the view and its headers measure their
  // text in the form's font from the start. It stays hidden until it is given its place.
  explicit View(QWidget* Parent) : QTableView(Parent) {
    hide();
    setTabKeyNavigation(false);
  }
};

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
  FOwner.FOwner.FModel->RowChanged(Index());
}

void TListItem::AddSubItem(std::string_view Value) {
  // Value may be one of this row's own texts: copy it before the sub-items may move.
  std::string text(Value);
  FSubItems.push_back(std::move(text));
  FOwner.FOwner.FModel->RowChanged(Index());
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
  FOwner.FModel->BeginAppend(Count());
  FItems.push_back(std::move(item));
  FOwner.FModel->EndAppend();
  return row;
}

void TListItems::Delete(int Index) {
  Item(Index);  // range check
  // Qt's view gives the current row's place to its neighbour and, in single selection, selects
  // it: a second click on a delete button would then take a row the user never chose. The
  // neighbour becomes current here without being selected, so the view has nothing to move.
  QItemSelectionModel& selection = *FOwner.FView->selectionModel();
  if (selection.currentIndex().row() == Index) {
    const int neighbour = Index + 1 < Count() ? Index + 1 : Index - 1;
    selection.setCurrentIndex(FOwner.FModel->index(neighbour, 0), QItemSelectionModel::NoUpdate);
  }
  FOwner.FModel->BeginRemove(Index, Index);
  FItems.erase(FItems.begin() + Index);
  FOwner.FModel->EndRemove();
}

void TListItems::Clear() {
  if (FItems.empty()) return;
  FOwner.FModel->BeginRemove(0, Count() - 1);
  FItems.clear();
  FOwner.FModel->EndRemove();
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

TListView::TListView(TComponent* AOwner)
    : TControl(AOwner),
      FColumns(*this),
      FItems(*this),
      FView(new View(WidgetOf(AOwner))),
      FModel(new TListModel(FItems, FColumns, FView)) {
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
  // While the form is read, each column's adding, caption and width would each reset the model
  // and measure the header again; Loaded does it once, for the columns as read.
  if (IsLoading()) return;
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
