/*
 * Translates between the views' row numbers and the grid's: model row r is grid row r + FixedRows,
 * and the column headings come from grid row 0. Cell texts and tints are looked up at each
 * request, so a change in the grid reaches the screen only once CellsChanged or a reset announces
 * it. The delegate then paints what data returns.
 */
#include "DataTableModel.h"

#include "Encoding.h"

#include <QColor>
#include <QPainter>

DataTableModel::DataTableModel(const DATA_TABLE &grid, QObject *parent)
    : QAbstractTableModel(parent), Grid(grid)
{
}

int DataTableModel::rowCount(const QModelIndex &parent) const
{
  // A cell has no children, hence 0 under a valid parent. A grid of 5 rows with 1 fixed gives 4;
  // the clamp keeps a grid shorter than its fixed rows from giving a negative count.
  return parent.isValid() ? 0 : std::max(0, Grid.RowCount() - Grid.FixedRows);
}

int DataTableModel::columnCount(const QModelIndex &parent) const
{
  return parent.isValid() ? 0 : Grid.ColCount();
}

const QColor DataTableModel::TestRowColour(255, 222, 173);
const QColor DataTableModel::ValidationRowColour(200, 235, 200);

QVariant DataTableModel::data(const QModelIndex &index, int role) const
{
  // The sets are indexed by grid row, so with one fixed row model row 0 reads entry 1. Rows past
  // the end of the vector get no tint.
  if (role == Qt::BackgroundRole && index.isValid() && TestRows &&
      size_t(index.row() + Grid.FixedRows) < TestRows->size()) {
    switch ((*TestRows)[index.row() + Grid.FixedRows]) {
    case TestRow:
      return TestRowColour;
    case ValidationRow:
      return ValidationRowColour;
    default:
      return QVariant();
    }
  }
  if (role != Qt::DisplayRole || !index.isValid())
    return QVariant();
  return ToQt(Grid.Cells(index.column(), index.row() + Grid.FixedRows));
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || Grid.FixedRows == 0)
    return QVariant();
  return ToQt(Grid.Cells(section, 0));
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex &index) const
{
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DataTableModel::CellsChanged()
{
  // Only for texts changed in place: a different number of rows or columns needs BeginReset and
  // EndReset. Without data rows the headings are still announced.
  const int rows = rowCount(), cols = columnCount();
  if (rows > 0 && cols > 0)
    emit dataChanged(index(0, 0), index(rows - 1, cols - 1), {Qt::DisplayRole});
  if (cols > 0)
    emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
}

void DataCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
  // Selection or focus wins over the tint, and the text colour below follows the same choice.
  const bool marked = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
  if (marked)
    painter->fillRect(option.rect, option.palette.highlight());
  else if (const QVariant background = index.data(Qt::BackgroundRole); background.isValid())
    painter->fillRect(option.rect, background.value<QColor>());
  painter->setPen(option.palette.color(marked ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data().toString());
}
