// The fit of the answers per row set (mean absolute error, RMSE, R^2, R), the error histogram
// and the rows of the regression plot.
#include "Diagnostics.h"
#include "Evaluation.h"
#include "Generation.h"
#include "Nilo.h"
#include "Numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
DATA_TABLE Table(const std::string &formula, const std::string &from, const std::string &to,
                 const std::string &step)
{
  DATA_TABLE grid;
  EXPECT_EQ(GenerateData(grid, {formula, from, to, step}).Message, "");
  NormalizeTable(grid);
  return grid;
}

// The answers ([row], element 0 unused) that make "Y out" the given numbers in a table whose Y
// runs from `yMin` to `yMax`.
std::vector<double> AnswersFor(const std::vector<double> &yOut, double yMin, double yMax)
{
  std::vector<double> answers{0};
  for (double y : yOut)
    answers.push_back((y - yMin) / (yMax - yMin));
  return answers;
}

struct FIT_CASE {
  const char *Name;
  TEST_ROWS TestRows;
  // Per row set present, in order: the set, and its rows, mean absolute error, RMSE, R^2, R.
  std::vector<std::pair<ROW_SET, std::vector<double>>> Fits;
  const char *Label;
};
} // namespace

// Y is 1, 2, 3, 4 and Y out 1.5, 2, 2.5, 5: errors 0.5, 0, -0.5, 1. Over all four rows the mean
// of Y is 2.5, the sum of squares about it 5, the squared errors add up to 1.5: R^2 = 1 - 1.5/5.
// Y out's mean is 2.75 and its sum of squares 7.25, the sum of products 5.5: R = 5.5 / sqrt(5 *
// 7.25). With rows 2 and 4 held out, the training rows are (1, 1.5) and (3, 2.5): RMSE 0.5,
// R^2 = 1 - 0.5/2; the test rows (2, 2) and (4, 5): RMSE sqrt(1/2), R^2 = 1 - 1/2; two points lie
// on a line, R = 1.
TEST(RowSetFit, WorkedExamples)
{
  const FIT_CASE cases[] = {
      {"every row trains",
       {},
       {{ROW_SET::Training, {4, 0.5, std::sqrt(0.375), 0.7, 5.5 / std::sqrt(5 * 7.25)}}},
       "RMSE 0.6123724357, R^2 0.7"},
      {"rows 2 and 4 held out",
       {0, 0, TestRow, 0, TestRow},
       {{ROW_SET::Training, {2, 0.5, 0.5, 0.75, 1}},
        {ROW_SET::Test, {2, 0.5, std::sqrt(0.5), 0.5, 1}}},
       "RMSE 0.5, R^2 0.75; Test: RMSE 0.7071067812, R^2 0.5"},
      {"rows 2 and 4 validate",
       {0, 0, ValidationRow, 0, ValidationRow},
       {{ROW_SET::Training, {2, 0.5, 0.5, 0.75, 1}},
        {ROW_SET::Validation, {2, 0.5, std::sqrt(0.5), 0.5, 1}}},
       "RMSE 0.5, R^2 0.75; Validace: RMSE 0.7071067812, R^2 0.5"},
  };
  for (const FIT_CASE &test : cases) {
    DATA_TABLE grid = Table("y=x+1", "0", "3", "1");
    const EVALUATION_RESULT result =
        WriteAnswers(grid, AnswersFor({1.5, 2, 2.5, 5}, 1, 4), test.TestRows);
    ASSERT_EQ(result.Fits.size(), test.Fits.size()) << test.Name;
    for (size_t set = 0; set < test.Fits.size(); ++set) {
      const ROW_SET_FIT &fit = result.Fits[set];
      const auto &[expectedSet, expected] = test.Fits[set];
      EXPECT_EQ(fit.Set, expectedSet) << test.Name;
      EXPECT_EQ(fit.Rows, expected[0]) << test.Name;
      EXPECT_NEAR(fit.MeanAbsoluteError, expected[1], 1e-12) << test.Name;
      EXPECT_NEAR(fit.Rmse, expected[2], 1e-12) << test.Name;
      EXPECT_NEAR(fit.R2, expected[3], 1e-12) << test.Name;
      EXPECT_NEAR(fit.R, expected[4], 1e-12) << test.Name;
    }
    EXPECT_EQ(result.LabelFit + (result.LabelFitHeldOut.empty() ? "" : "; ") +
                  result.LabelFitHeldOut,
              test.Label)
        << test.Name;
    // The labels of the means are made from the same figures.
    EXPECT_EQ(result.LabelChyba, "Chyba Y out " + FormatReal(result.Fits[0].MeanAbsoluteError));
  }
}

// Y the same on every row leaves nothing for R^2 to explain, and an answer the same on every
// row correlates with nothing: both are NaN, and the label says "nan".
TEST(RowSetFit, WithoutSpreadRSquaredAndRAreNotANumber)
{
  DATA_TABLE flat = Table("y=2", "0", "1", "0.5");
  const EVALUATION_RESULT constantY = WriteAnswers(flat, {0, 0.1, 0.5, 0.9});
  ASSERT_EQ(constantY.Fits.size(), 1u);
  EXPECT_TRUE(std::isnan(constantY.Fits[0].R2));
  EXPECT_TRUE(std::isnan(constantY.Fits[0].R));
  EXPECT_EQ(constantY.Fits[0].Rmse, 0); // Y's range is 0: every answer maps to 2
  EXPECT_EQ(constantY.LabelFit, "RMSE 0, R^2 nan");

  DATA_TABLE rising = Table("y=x", "0", "1", "0.5");
  const EVALUATION_RESULT constantAnswer = WriteAnswers(rising, {0, 0.5, 0.5, 0.5});
  EXPECT_NEAR(constantAnswer.Fits[0].R2, 1 - 0.5 / 0.5, 1e-12); // errors -0.5, 0, 0.5
  EXPECT_TRUE(std::isnan(constantAnswer.Fits[0].R));
}

// A million added to Y, and an untrained network whose answers spread over a thousandth of
// that: sum y^2 - (sum y)^2 / n would lose the spread to the cancellation of numbers near 1e13,
// and updates about running means near a million keep R to about six digits. The figures match
// a two-pass reference in long double to 1e-12. The table is large enough for the answers to be
// written by several cores.
TEST(RowSetFit, SmallSpreadBesideALargeMeanAndSplitOverTheCores)
{
  DATA_TABLE grid = Table("y=1000000+sin(x)", "0", "999.99", "0.01"); // 100,000 rows
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-4-1"));
  SeedRandomWeights(3);
  net.RandomizeWeights();
  const TEST_ROWS test = ChooseTestRows(grid.RowCount(), 25, 20);
  const EVALUATION_RESULT result = EvaluateTable(net, grid, test);

  const COLUMN_NUMBERS y = ColumnNumbers(grid, "Y");
  const std::vector<double> answers = *NetworkAnswers(net, ColumnNumbers(grid, "X norm").Values);
  ASSERT_EQ(result.Fits.size(), 3u);
  for (const ROW_SET_FIT &fit : result.Fits) {
    std::vector<long double> ys, outs;
    for (int row = 1; row < grid.RowCount(); ++row)
      if (RowSetOf(test, row) == fit.Set) {
        ys.push_back(y.Values[row]);
        outs.push_back(Denormalize(answers[row], y.Min, y.Max));
      }
    long double meanY = 0, meanOut = 0;
    for (size_t i = 0; i < ys.size(); ++i)
      meanY += ys[i], meanOut += outs[i];
    meanY /= ys.size(), meanOut /= ys.size();
    long double squaresY = 0, squaresOut = 0, products = 0, squaredErrors = 0, absoluteErrors = 0;
    for (size_t i = 0; i < ys.size(); ++i) {
      squaresY += (ys[i] - meanY) * (ys[i] - meanY);
      squaresOut += (outs[i] - meanOut) * (outs[i] - meanOut);
      products += (ys[i] - meanY) * (outs[i] - meanOut);
      squaredErrors += (outs[i] - ys[i]) * (outs[i] - ys[i]);
      absoluteErrors += std::fabs(outs[i] - ys[i]);
    }
    const auto near = [](double value, long double reference) {
      return std::fabs(value - reference) <= 1e-12L * std::fabs(reference);
    };
    const long double n = ys.size();
    EXPECT_EQ(fit.Rows, int(ys.size()));
    EXPECT_PRED2(near, fit.MeanAbsoluteError, absoluteErrors / n);
    EXPECT_PRED2(near, fit.Rmse, std::sqrt(squaredErrors / n));
    EXPECT_PRED2(near, fit.R2, 1 - squaredErrors / squaresY);
    EXPECT_PRED2(near, fit.R, products / std::sqrt(squaresY * squaresOut));
  }
}

struct HISTOGRAM_CASE {
  const char *Name;
  std::vector<double> Errors; // [row], element 0 unused
  TEST_ROWS TestRows;
  int Bins;
  double First, Width;
  std::vector<int> Training, Validation, Test;
};

TEST(ErrorHistogram, CountsEachRowInItsSetsBinLastBinClosed)
{
  const HISTOGRAM_CASE cases[] = {
      // 0..10 in five bins of 2: [0, 2), [2, 4), [4, 6), [6, 8), [8, 10].
      {"every row trains",
       {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {},
       5,
       0,
       2,
       {2, 2, 2, 2, 3},
       {0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0}},
      {"held-out rows apart",
       {0, -1, 1, 0.5, -0.5, 0.9},
       {0, TestRow, 0, ValidationRow, TestRow, TestRow},
       4,
       -1,
       0.5,
       {0, 0, 0, 1},
       {0, 0, 0, 1},
       {1, 1, 0, 1}},
      // All equal: bins of 1/bins around the error, which falls in the middle one.
      {"every error the same",
       {0, 3, 3, 3},
       {},
       4,
       2.5,
       0.25,
       {0, 0, 3, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0}},
  };
  for (const HISTOGRAM_CASE &test : cases) {
    const ERROR_HISTOGRAM histogram = ErrorHistogram(test.Errors, test.TestRows, test.Bins);
    EXPECT_DOUBLE_EQ(histogram.First, test.First) << test.Name;
    EXPECT_DOUBLE_EQ(histogram.Width, test.Width) << test.Name;
    EXPECT_EQ(histogram.Counts[int(ROW_SET::Training)], test.Training) << test.Name;
    EXPECT_EQ(histogram.Counts[int(ROW_SET::Validation)], test.Validation) << test.Name;
    EXPECT_EQ(histogram.Counts[int(ROW_SET::Test)], test.Test) << test.Name;
  }
}

TEST(RegressionRows, EachSetInAscendingYEqualYInTableOrder)
{
  //                          row: 1  2  3  4  5  6
  const std::vector<double> y{0, 3, 1, 2, 1, 0, 1};
  const TEST_ROWS test{0, 0, TestRow, ValidationRow, 0, TestRow, 0};
  const std::vector<std::vector<int>> rows = RegressionRows(y, test);
  ASSERT_EQ(rows.size(), size_t(RowSetCount));
  EXPECT_EQ(rows[int(ROW_SET::Training)], (std::vector<int>{4, 6, 1}));
  EXPECT_EQ(rows[int(ROW_SET::Validation)], (std::vector<int>{3}));
  EXPECT_EQ(rows[int(ROW_SET::Test)], (std::vector<int>{5, 2}));
  EXPECT_EQ(RegressionRows(y, {})[int(ROW_SET::Training)], (std::vector<int>{5, 2, 4, 6, 3, 1}));
}
