// Sweeps a formula over 1,000,000 points the way the data generation does (the formula compiled
// once, x stored as a text, the program run, y read back from its text) and compares the time per
// point with muParser evaluating the same formula on a bound variable.
#include "Calc.h"
#include "Numbers.h"
#include "Timing.h"

#include <muParser.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

int Points = 1000000;   // a profiler run may ask for fewer (first argument)
constexpr int Runs = 5; // medians: the machine is shared and single runs stray

struct SWEEP {
  double NanosecondsPerPoint;
  double Checksum;
};

template <typename Body> SWEEP Time(Body body)
{
  double start = ThreadNanoseconds();
  double checksum = body();
  return {(ThreadNanoseconds() - start) / Points, checksum};
}

SWEEP SweepCalculator(const std::string &script)
{
  CALC calc;
  const CALC_PROGRAM program = calc.Compile(script);
  return Time([&] {
    double checksum = 0;
    double x = 0;
    for (int i = 0; i < Points; ++i, x += 0.1) {
      calc.Vars.SetValue("x", FormatReal(x));
      calc.ErrorCode = 0;
      calc.Execute(program);
      if (calc.ErrorCode > 0) {
        std::fprintf(stderr, "calc_bench: %s: %s\n", script.c_str(), CalcMessages[calc.ErrorCode]);
        return checksum;
      }
      // as the data generation reads it
      const std::string &y = calc.Vars.GetValue("y");
      checksum += std::clamp(CALC_VAR::TextToNumber(y), -DBL_MAX, DBL_MAX);
    }
    return checksum;
  });
}

SWEEP SweepMuParser(const std::string &expression)
{
  double x = 0;
  double a = 2;
  mu::Parser parser;
  parser.DefineVar("x", &x);
  parser.DefineVar("a", &a);
  parser.SetExpr(expression);
  return Time([&] {
    double checksum = 0;
    x = 0;
    for (int i = 0; i < Points; ++i, x += 0.1)
      checksum += parser.Eval();
    return checksum;
  });
}

void Compare(const std::string &script, const std::string &expression)
{
  std::vector<double> ours, theirs;
  double ourChecksum = 0, theirChecksum = 0;
  for (int run = 0; run < Runs; ++run) {
    SWEEP calculator = SweepCalculator(script);
    SWEEP muParser = SweepMuParser(expression);
    ours.push_back(calculator.NanosecondsPerPoint);
    theirs.push_back(muParser.NanosecondsPerPoint);
    ourChecksum = calculator.Checksum;
    theirChecksum = muParser.Checksum;
  }
  double ourMedian = Median(ours);
  double theirMedian = Median(theirs);
  std::printf("calc formula=%s points=%d ours_ns_per_point=%.1f muparser_ns_per_point=%.1f "
              "ratio=%.2f\n",
              script.c_str(), Points, ourMedian, theirMedian, ourMedian / theirMedian);
  std::printf("  checksum ours=%.6f muparser=%.6f\n", ourChecksum, theirChecksum);
}

} // namespace

int main(int argc, char **argv)
{
  if (argc > 1)
    Points = std::max(1, std::atoi(argv[1]));
  Compare("y=sin(x)", "sin(x)");
  Compare("a=2;y=a*x^2+sin(x)/3", "a*x^2+sin(x)/3");
  return 0;
}
