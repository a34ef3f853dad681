#include "platform/controls/ListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include "platform/Exceptions.h"
#include "platform/controls/Application.h"
#include "platform/controls/ListModel.h"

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

// How Qt's view follows the rows: through the model, which tells it of each change.

void TListView::ViewBeginAppend(int Row) {
  FModel->BeginAppend(Row);
}

void TListView::ViewEndAppend() {
  FModel->EndAppend();
}

void TListView::ViewBeginDelete(int Index) {
  // Qt's view gives the current row's place to its neighbour and, in single selection, selects
  // it: a second click on a delete button would then take a row the user never chose. The
  // neighbour becomes current here without being selected, so the view has nothing to move.
  QItemSelectionModel& selection = *FView->selectionModel();
  if (selection.currentIndex().row() == Index) {
    const int neighbour = Index + 1 < FItems.Count() ? Index + 1 : Index - 1;
    selection.setCurrentIndex(FModel->index(neighbour, 0), QItemSelectionModel::NoUpdate);
  }
  FModel->BeginRemove(Index, Index);
}

void TListView::ViewBeginClear() {
  FModel->BeginRemove(0, FItems.Count() - 1);
}

void TListView::ViewEndRemove() {
  FModel->EndRemove();
}

void TListView::ViewRowChanged(int Row) {
  FModel->RowChanged(Row);
}
