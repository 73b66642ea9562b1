// Times a sweep on all cores against the same sweep on one thread: 2 momenta x 4 rates x 5 starts
// of 1-8-1 on the default data (y=sin(x) from 0 to 6.3 by 0.1), 1000 cycles each, as the
// window's defaults have it. Alternated, the median of five each: the machine's other work
// disturbs both alike. Also says whether both gave the same results to the last bit.
#include "Sweep.h"

#include "Timing.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{
double Seconds(const NILO_BENCH &bench, const SWEEP &sweep, int threads,
               std::vector<SERIES_RESULT> &results)
{
  const auto began = std::chrono::steady_clock::now();
  NILO_SWEEP run(bench, sweep, threads);
  results = run.Run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// The curves to the last bit: the time each series took aside.
bool SameCurves(const std::vector<SERIES_RESULT> &a, const std::vector<SERIES_RESULT> &b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const std::vector<CURVE_POINT> &p = a[i].Line.Curve, &q = b[i].Line.Curve;
    if (p.size() != q.size())
      return false;
    // Bit for bit, the seconds of training aside.
    for (size_t k = 0; k < p.size(); ++k)
      for (double CURVE_POINT::*field :
           {&CURVE_POINT::Samples, &CURVE_POINT::Error, &CURVE_POINT::TestError,
            &CURVE_POINT::ValidationError, &CURVE_POINT::Cycles})
        if (std::memcmp(&(p[k].*field), &(q[k].*field), sizeof(double)) != 0)
          return false;
  }
  return true;
}
} // namespace

int main()
{
  NILO_BENCH bench;
  bench.Build("1-8-1", 1);
  bench.MakeDataNow({"y=sin(x)", "0", "6.3", "0.1"});
  SWEEP sweep;
  sweep.Texts = {"1-8-1", {"0.1", "0.5", "0", ""}};
  sweep.Axes = {{SweepSetting("--momentum"), {"0.5", "0.9"}},
                {SweepSetting("--rate"), {"0.05", "0.1", "0.2", "0.4"}}};
  sweep.Starts = 5;
  sweep.Seed = 1;
  sweep.Cycles = 1000;
  if (const std::string problem = SweepProblem(sweep, bench); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  const int cores = CoreCount();
  std::vector<double> all, one;
  std::vector<SERIES_RESULT> allResults, oneResults;
  for (int run = 0; run < 5; ++run) {
    all.push_back(Seconds(bench, sweep, 0, allResults));
    one.push_back(Seconds(bench, sweep, 1, oneResults));
  }
  const double allSeconds = Median(all), oneSeconds = Median(one);
  std::printf("sweep task=sweep grid=2x4 starts=5 series=%lld shape=1-8-1 rows=%d cycles=%d "
              "all_cores_seconds=%.4f one_thread_seconds=%.4f ratio=%.2f cores=%d identical=%s\n",
              static_cast<long long>(SweepSize(sweep)), bench.Table.RowCount() - 1, sweep.Cycles,
              allSeconds, oneSeconds, oneSeconds / allSeconds, cores,
              SameCurves(allResults, oneResults) ? "yes" : "no");
  return 0;
}
