// Times the number texts on the data generation's sweep: FormatReal of x = 0, 0.1, 0.2, ...
// (accumulated, as the sweep makes them), NumberIn of the calculator's 15-digit results, and the
// calculator's own texts and rounding of its results.
#include "Numbers.h"
#include "Timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

int Calls = 1000000; // a profiler run may ask for fewer (first argument)
constexpr int Runs = 7;

// The median time per call of `body` (which makes Calls calls) over Runs runs.
template <typename Body> void Report(const char *task, Body body)
{
  std::vector<double> times;
  double checksum = 0;
  for (int run = 0; run < Runs; ++run) {
    double start = ThreadNanoseconds();
    checksum = body();
    times.push_back((ThreadNanoseconds() - start) / Calls);
  }
  std::printf("text task=%s calls=%d ns_per_call=%.1f checksum=%.6g\n", task, Calls, Median(times),
              checksum);
}

// Texts laid end to end in one block, as views; few enough to stay in the cache, as the one
// result text of the sweep does.
struct TEXTS {
  std::string Bytes;
  std::vector<std::string_view> Views;
};

template <typename Make> TEXTS MakeTexts(int count, Make make)
{
  TEXTS texts;
  std::vector<size_t> lengths;
  for (int i = 0; i < count; ++i) {
    std::string text = make(i);
    texts.Bytes += text;
    lengths.push_back(text.size());
  }
  size_t start = 0;
  for (size_t length : lengths) {
    texts.Views.emplace_back(texts.Bytes.data() + start, length);
    start += length;
  }
  return texts;
}

void ReadTexts(const char *task, const TEXTS &texts)
{
  const size_t mask = texts.Views.size() - 1; // a power of two
  Report(task, [&] {
    double sum = 0;
    for (int i = 0; i < Calls; ++i)
      sum += NumberIn(texts.Views[i & mask]);
    return sum;
  });
}

} // namespace

int main(int argc, char **argv)
{
  if (argc > 1)
    Calls = std::max(1, std::atoi(argv[1]));

  Report("formatreal", [] {
    double length = 0;
    double x = 0;
    for (int i = 0; i < Calls; ++i, x += 0.1)
      length += FormatReal(x).size();
    return length;
  });
  Report("formatreal_results", [] {
    double length = 0;
    double x = 0;
    for (int i = 0; i < Calls; ++i, x += 0.1)
      length += FormatReal(std::sin(x)).size();
    return length;
  });

  Report("calculator_text", [] {
    double length = 0;
    double x = 0;
    char text[NumberTextCapacity];
    for (int i = 0; i < Calls; ++i, x += 0.1)
      length += WriteNumber(std::sin(x), CalculatorNumbers, text);
    return length;
  });
  Report("calculator_round", [] {
    double sum = 0;
    double x = 0;
    for (int i = 0; i < Calls; ++i, x += 0.1)
      sum += RoundToDigits(std::sin(x), CalculatorNumbers);
    return sum;
  });

  constexpr int Count = 4096;
  ReadTexts("numberin", MakeTexts(Count, [](int i) {
              return NumberText(std::sin(i * 0.1), CalculatorNumbers);
            }));
  ReadTexts("numberin_exponent", MakeTexts(Count, [](int i) {
              return NumberText(std::sin(i * 0.1) * 1e-5, CalculatorNumbers);
            }));
  ReadTexts("numberin_short", MakeTexts(Count, [](int i) { return FormatReal(i * 0.5); }));
  return 0;
}
