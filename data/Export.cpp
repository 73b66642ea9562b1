/*
 * Turns a data grid into TAB-separated text, one line per row. Copies of a cell block or the whole
 * table take the cell texts as they stand through AppendRow, while the saved file holds only the X
 * and Y columns, reformatted by FormatReal. Only SaveDataFile writes to disk.
 */
#include "Export.h"

#include "Numbers.h"
#include "SafeFile.h"

#include <vector>

namespace
{
// The cells of columns firstCol..lastCol of one row, separated by TAB.
void AppendRow(std::string &text, const DATA_TABLE &grid, int row, int firstCol, int lastCol)
{
  for (int col = firstCol; col <= lastCol; ++col) {
    if (col > firstCol)
      text += '\t';
    text += grid.Cells(col, row);
  }
}
} // namespace

std::string CellBlockText(const DATA_TABLE &grid, int firstCol, int firstRow, int lastCol,
                          int lastRow)
{
  std::string text;
  // Both ends are included: rows 2..4 give three lines, and a last row before the first gives an
  // empty text.
  for (int row = firstRow; row <= lastRow; ++row) {
    AppendRow(text, grid, row, firstCol, lastCol);
    text += '\n';
  }
  return text;
}

std::string TableText(const DATA_TABLE &grid, const TEST_ROWS &testRows)
{
  // A column per held-out set, its header and then 1 for a row of the set, 0 for any other.
  struct MARK {
    char Set;
    const char *Header;
  };
  std::vector<MARK> marks;
  for (const MARK mark : {MARK{TestRow, "\tTest"}, MARK{ValidationRow, "\tValidace"}})
    if (HasRowsOf(testRows, mark.Set))
      marks.push_back(mark);
  std::string text;
  for (int row = 0; row < grid.RowCount(); ++row) {
    AppendRow(text, grid, row, 0, grid.ColCount() - 1);
    // testRows is indexed by grid row, header row counted; with both sets present a validation row
    // ends in "\t0\t1".
    for (const MARK &mark : marks)
      text += row == 0 ? mark.Header : testRows[row] == mark.Set ? "\t1" : "\t0";
    text += '\n';
  }
  return text;
}

bool SaveDataFile(const DATA_TABLE &grid, const std::string &path)
{
  const int xCol = grid.FindHeader("X"), yCol = grid.FindHeader("Y");
  std::string text;
  for (int row = grid.FixedRows; row < grid.RowCount(); ++row) {
    // Only a row with both cells empty is dropped; a half-filled one is still written.
    if (grid.IsEmpty(xCol, row) && grid.IsEmpty(yCol, row))
      continue;
    text += FormatReal(grid.Number(xCol, row));
    text += '\t';
    text += FormatReal(grid.Number(yCol, row));
    text += '\n';
  }
  return WriteFileSafely(path, text);
}
