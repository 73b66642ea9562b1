// Random bytes as a data file through the generation and the normalisation of the table.
// Checks: the file is read without a message unless it is empty, one row per non-empty line,
// and every normalised value lies in 0..1, with the column's smallest at 0 and its largest at 1
// (a table's numbers are always finite: a "nan" or "inf" cell reads as 0).
#include "FuzzCheck.h"
#include "Generation.h"
#include "LineReader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{

// The number of lines ReadLine gives that are not empty.
int NonEmptyLines(const std::string &bytes)
{
  BufferedFile file;
  file.OpenBytes(bytes);
  std::string line;
  int lines = 0;
  for (ptrdiff_t count; (count = ReadLine(file, line)) != -1;)
    lines += count > 0;
  return lines;
}

void CheckNormalised(const DATA_TABLE &grid, const char *header, const char *normHeader)
{
  const COLUMN_NUMBERS values = ColumnNumbers(grid, header);
  const COLUMN_NUMBERS normalised = ColumnNumbers(grid, normHeader);
  const bool spread = values.Min < values.Max;
  for (int row = 1; row < grid.RowCount(); ++row) {
    const double v = values.Values[row], n = normalised.Values[row];
    CHECK(n >= 0 && n <= 1);
    if (v == values.Min)
      CHECK(n == 0);
    if (v == values.Max && spread)
      CHECK(n == 1);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const std::string path = "/tmp/nilo_datafile_fuzz_" + std::to_string(getpid()) + ".txt";
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  FILE *file = std::fopen(path.c_str(), "wb");
  CHECK(file != nullptr);
  CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  CHECK(std::fclose(file) == 0);

  DATA_TABLE grid;
  const GENERATION_RESULT result = GenerateData(grid, {"file=" + path, "0", "1", "1"});
  std::remove(path.c_str());
  const int lines = NonEmptyLines(bytes);
  CHECK(result.Message.empty() == (lines > 0) && !result.TableKept); // an empty file says so
  CHECK(grid.RowCount() == (lines > 0 ? lines : 1) + 1);

  NormalizeTable(grid);
  CheckNormalised(grid, "X", "X norm");
  CheckNormalised(grid, "Y", "Y norm");
  return 0;
}
