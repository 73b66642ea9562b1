#include "Axes.h"

#include "ChartExplorer.h"

#include <algorithm>
#include <cmath>

namespace
{
int InView(const QVector<double> &ticks, const QCPRange &range)
{
  return int(std::count_if(ticks.begin(), ticks.end(),
                           [&range](double tick) { return range.contains(tick); }));
}
} // namespace

QVector<double> DecadeTicker::createTickVector(double, const QCPRange &range)
{
  QVector<double> ticks;
  LinearStep = 0;
  if (!(range.lower > 0) || !(range.upper > range.lower) || !std::isfinite(range.upper))
    return ticks;
  // One decade below and above the view: the ticker keeps one tick outside on each side, and
  // the sub-ticks reach the frame.
  const int first = int(std::floor(std::log10(range.lower))) - 1;
  const int last = int(std::ceil(std::log10(range.upper))) + 1;
  const double decades = std::log10(range.upper / range.lower);
  const int step = int(std::ceil(decades / MostLabels));
  for (int k = first - (first % step + step) % step; k <= last + step; k += step)
    ticks << std::pow(10.0, k);
  if (InView(ticks, range) >= FewestLabels)
    return ticks;

  ticks.clear();
  for (int k = first; k <= last; ++k)
    for (double m : {1.0, 2.0, 5.0})
      ticks << m * std::pow(10.0, k);
  if (InView(ticks, range) >= FewestLabels)
    return ticks;

  // Steps of 10, 5, 2, 1, 0.5... times the power of ten above the view's span, down to the first
  // that puts enough ticks in view; one more on each side.
  double linear = std::pow(10.0, std::ceil(std::log10(range.size())));
  const auto inView = [&range](double step) {
    return std::floor(range.upper / step) - std::ceil(range.lower / step) + 1;
  };
  for (int i = 0; inView(linear) < FewestLabels; ++i)
    linear /= i % 3 == 1 ? 2.5 : 2;
  ticks.clear();
  for (double n = std::ceil(range.lower / linear) - 1; n <= std::floor(range.upper / linear) + 1;
       ++n)
    if (n > 0)
      ticks << n * linear;
  LinearStep = linear;
  return ticks;
}

QString DecadeTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                                   int precision)
{
  if (LinearStep > 0) {
    // The digits from the label's first one down to the step's.
    const int digits =
        int(std::floor(std::log10(tick)) - std::floor(std::log10(LinearStep) + 1e-9)) + 1;
    precision = std::max(precision, digits);
  }
  return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
}

QVector<double> DecadeTicker::createSubTickVector(int, const QVector<double> &ticks)
{
  // Between two ticks: the decades between them, or else the whole multiples of the lower
  // tick's decade.
  QVector<double> subTicks;
  for (int i = 1; i < ticks.size(); ++i) {
    const double low = ticks[i - 1], high = ticks[i];
    if (high / low > 10.5) {
      for (double decade = low * 10; decade < high / 1.5; decade *= 10)
        subTicks << decade;
      continue;
    }
    const double unit = std::pow(10.0, std::floor(std::log10(low) + 1e-9));
    for (int m = 2; m <= 10; ++m)
      if (m * unit > low * 1.001 && m * unit < high * 0.999)
        subTicks << m * unit;
  }
  return subTicks;
}

void WriteNumbersAsTable(QCustomPlot *plot)
{
  plot->setLocale(QLocale::c());
}

namespace
{
// A curve that swings across its whole range once in this many pixel columns or more often is
// drawn as a solid band.
constexpr double PixelsPerSwing = 4;
constexpr int LeastColumns = 200; // before the chart is laid out its width is not yet known
// Of the axis rect's height: the share the data take at the top, "Chyba" at the bottom.
constexpr double DataShare = 0.62;
constexpr double ErrorShare = 0.34;

// How many times the graph's curve travels its value range from end to end.
double Swings(const QCPGraph *graph)
{
  bool found = false;
  const QCPRange range = graph->getValueRange(found);
  if (!found || !(range.size() > 0))
    return 0;
  double travel = 0;
  const auto data = graph->data();
  for (auto point = data->constBegin(); point != data->constEnd(); ++point)
    if (point != data->constBegin() && std::isfinite(point->value))
      travel += std::abs(point->value - (point - 1)->value);
  return travel / range.size();
}
} // namespace

void FitDataChart(QCustomPlot *chart)
{
  ChartExplorer::FitEveryAxis(chart);
  const int columns = std::max(chart->axisRect()->width(), LeastColumns);
  if (chart->graphCount() == 0 || Swings(chart->graph(0)) * PixelsPerSwing < columns)
    return;
  // The data's range becomes the top DataShare of the left axis, the error's the bottom
  // ErrorShare of the right one.
  const QCPRange data = chart->yAxis->range(), error = chart->yAxis2->range();
  chart->yAxis->setRange(data.upper - data.size() / DataShare, data.upper);
  chart->yAxis2->setRange(error.lower, error.lower + error.size() / ErrorShare);
}
