#include "Export.h"

#include "Numbers.h"
#include "SafeFile.h"

std::string CellBlockText(const StringGridData &grid, int firstCol, int firstRow, int lastCol,
                          int lastRow)
{
  std::string text;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = firstCol; col <= lastCol; ++col) {
      if (col > firstCol)
        text += '\t';
      text += grid.Cells(col, row);
    }
    text += '\n';
  }
  return text;
}

std::string TableText(const StringGridData &grid, const TEST_ROWS &testRows)
{
  std::string text = CellBlockText(grid, 0, 0, grid.ColCount() - 1, grid.RowCount() - 1);
  if (testRows.empty())
    return text;
  std::string marked;
  marked.reserve(text.size() + size_t(grid.RowCount()) * 2 + 5);
  size_t start = 0;
  for (int row = 0; row < grid.RowCount(); ++row) {
    const size_t end = text.find('\n', start);
    marked.append(text, start, end - start);
    marked += row == 0 ? "\tTest\n" : testRows[row] ? "\t1\n" : "\t0\n";
    start = end + 1;
  }
  return marked;
}

bool SaveDataFile(const StringGridData &grid, const std::string &path)
{
  const int xCol = grid.FindHeader("X"), yCol = grid.FindHeader("Y");
  std::string text;
  for (int row = grid.FixedRows; row < grid.RowCount(); ++row) {
    if (grid.IsEmpty(xCol, row) && grid.IsEmpty(yCol, row))
      continue;
    text += FormatReal(grid.Number(xCol, row));
    text += '\t';
    text += FormatReal(grid.Number(yCol, row));
    text += '\n';
  }
  return WriteFileSafely(path, text);
}
