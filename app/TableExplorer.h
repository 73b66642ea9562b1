// The data table's view as a user takes results from it: Ctrl+C and "Kopírovat" copy the
// selected block as TAB-separated lines (under the header line when whole columns are selected),
// "Vybrat vše" selects every cell, "Uložit tabulku jako..." writes every column under the header
// line with the test rows marked, "Uložit data jako..." the X and Y columns as a data file; and
// the columns share the view's width.
#pragma once

#include "DataTable.h"
#include "Dialogs.h"
#include "Experiment.h"

#include <QList>
#include <QObject>

class QLineEdit;
class QMenu;
class QTableView;

class TableExplorer : public QObject
{
  Q_OBJECT
public:
  // Becomes a child of `view`, which shows `grid` through a DataTableModel; `testRows` are the
  // grid's test rows; `formula` is the edit that names the data source ("file=" and the data
  // file).
  TableExplorer(QTableView *view, const DATA_TABLE &grid, const TEST_ROWS &testRows,
                const QLineEdit *formula);

  // The bounding block of the selection, as CellBlockText writes it, on the clipboard; the header
  // line first when the block spans every data row (whole columns selected).
  void CopySelection();
  // Each asks for a file name and writes the table file (TableText) or the data file there, after
  // asking before it replaces a file (warning when it is the data file the table came from).
  void SaveTableAsClick();
  void SaveDataAsClick();

  QMenu *Menu;                // the context menu
  FileDialog SaveTableDialog; // "Uložit tabulku jako..."
  FileDialog SaveDialog;      // "Uložit data jako..."

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QTableView *View;
  const DATA_TABLE &Grid;
  const TEST_ROWS &TestRows;
  const QLineEdit *Formula;
  QList<int> Wanted;    // each column's own width: wide enough for a ten-digit number, or the
                        // width the user dragged it to; the view's spare width is shared on top
  bool Fitting = false; // the explorer itself is setting the widths

  void FitColumns();
};
