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
