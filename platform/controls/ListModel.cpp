/*
 * Answers Qt's views straight from the list's items and columns, which are held by reference and
 * must outlive any query. RowChanged and Reset only tell the views to ask again.
 */
#include "platform/controls/ListModel.h"

#include <string_view>

#include "platform/controls/ListView.h"

TListModel::TListModel(const TListItems& Items, const TListColumns& Columns, QObject* Parent)
    : QAbstractTableModel(Parent), FItems(Items), FColumns(Columns) {}

// A valid parent is a cell, and cells of a table have no children.
int TListModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : FItems.Count();
}

int TListModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : FColumns.Count();
}

QVariant TListModel::data(const QModelIndex& Index, int Role) const {
  if (Role != Qt::DisplayRole || !Index.isValid()) return {};
  const TListItem& item = *FItems.Item(Index.row());
  // Sub-items start at the second column, so column 2 reads SubItem(1). A row with fewer sub-items
  // gives an empty text there.
  const std::string_view text =
      Index.column() == 0 ? item.Caption() : item.SubItem(Index.column() - 1);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant TListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section >= FColumns.Count())
    return {};
  return QString::fromStdString(FColumns.Items(Section)->Caption());
}

Qt::ItemFlags TListModel::flags(const QModelIndex& Index) const {
  return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TListModel::RowChanged(int Row) {
  emit dataChanged(index(Row, 0), index(Row, columnCount({}) - 1));
}

// Nothing needs doing between the two calls, as no copy of the columns is held here.
void TListModel::Reset() {
  beginResetModel();
  endResetModel();
}
