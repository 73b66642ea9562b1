// The data table as Qt's views see it: row 0 of the grid is the header row, the data rows are
// the model's rows. No item is stored per cell; the view asks only for the cells it draws.
#pragma once

#include "DataTable.h"
#include "Experiment.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class DataTableModel : public QAbstractTableModel
{
  Q_OBJECT
public:
  DataTableModel(const DATA_TABLE &grid, QObject *parent);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  // Around a change of the grid's rows or columns.
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  // After cell texts changed in place.
  void CellsChanged();
  // The held-out rows, test rows drawn on TestRowColour and validation rows on
  // ValidationRowColour; the model keeps the pointer.
  void ShowTestRows(const TEST_ROWS *testRows) { TestRows = testRows; }
  static const QColor TestRowColour, ValidationRowColour;

private:
  const DATA_TABLE &Grid;
  const TEST_ROWS *TestRows = nullptr;
};

// Draws a cell as the string grid does: its text, clipped, on the selection colour when the cell
// is selected or current, else on the row's background (a held-out row's tint). Every new table and
// every training run redraw the rows in view: window_bench's line task=data-default ("Nová data"
// on the defaults, drawn) takes 2.7 ms with this delegate against 3.9 ms with the styled default
// (median of five runs each, alternated).
class DataCellDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
};
