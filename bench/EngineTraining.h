// The learning steps of a training run straight on the engine, for the bench programs that
// weigh a whole run against them.
#pragma once

#include "DataTable.h"
#include "Nilo.h"

#include <vector>

// `cycles` passes over the table's rows in order on its "X norm" and "Y norm" columns, "Start"
// on the first step only; nothing else.
inline void EngineTraining(NILO_NETWORK &net, const DATA_TABLE &table, int cycles)
{
  const int rows = table.RowCount();
  const int xCol = table.FindHeader("X norm"), yCol = table.FindHeader("Y norm");
  std::vector<double> x(rows), y(rows);
  for (int row = 1; row < rows; ++row) {
    x[row] = table.Number(xCol, row);
    y[row] = table.Number(yCol, row);
  }
  NILO_DATA input(1), target(1);
  int resume = 0;
  for (int cycle = 0; cycle < cycles; ++cycle)
    for (int row = 1; row < rows; ++row) {
      input.Set(0, x[row]);
      target.Set(0, y[row]);
      net.Learn(input, target, resume);
      resume = 1;
    }
}
