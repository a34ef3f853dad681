// The list view's rows as Qt's views see them: one row per list row, one column per list column,
// the caption in the first column and the sub-items in the others, under the column captions.
//
// The model keeps nothing of its own: it reads the list's rows and columns whenever a view asks,
// and the list tells it of every change through the calls below, so that views stay in step.
#pragma once

#include <QAbstractTableModel>

class TListColumns;
class TListItems;

class TListModel final : public QAbstractTableModel {
 public:
  TListModel(const TListItems& Items, const TListColumns& Columns, QObject* Parent);

  int rowCount(const QModelIndex& Parent) const override;
  int columnCount(const QModelIndex& Parent) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

  // The list changes its rows between a Begin and its End, and does nothing else there: a view
  // reads the rows as they were at Begin and as they are at End.
  void BeginAppend(int Row) { beginInsertRows({}, Row, Row); }
  void EndAppend() { endInsertRows(); }
  void BeginRemove(int First, int Last) { beginRemoveRows({}, First, Last); }
  void EndRemove() { endRemoveRows(); }
  // The texts of the row at Row changed.
  void RowChanged(int Row);
  // The columns changed: views read everything again.
  void Reset();

 private:
  const TListItems& FItems;
  const TListColumns& FColumns;
};
