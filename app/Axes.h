// Axes that read well: numbers written as the table writes them, a logarithmic axis labelled at
// every decade (and at 2 and 5 between them over a short span, at even steps when zoomed in
// further), and the Data chart's value axes fitted apart when its curves are solid bands.
#pragma once

#include <qcustomplot.h>

// Labels a logarithmic axis at 1·10^k for every decade k in view; when that puts fewer than
// FewestLabels labels in view, at 2·10^k and 5·10^k too; when that still gives too few (a zoom to
// less than a decade), at the multiples of the largest step of 1, 2 or 5·10^k that gives enough.
// Sub-ticks at the other whole multiples. A view of many decades is labelled at every n-th decade,
// so that labels never crowd.
class DecadeTicker : public QCPAxisTicker
{
public:
  // The fewest labels in view, at any zoom.
  static constexpr int FewestLabels = 3;
  // A view of more decades than this labels every n-th one.
  static constexpr int MostLabels = 12;

protected:
  QVector<double> createTickVector(double tickStep, const QCPRange &range) override;
  QVector<double> createSubTickVector(int subTickCount, const QVector<double> &ticks) override;
  // With as many digits as the step between the labels needs, so that no two read the same.
  QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                       int precision) override;

private:
  double LinearStep = 0; // the step of the last ticks made, 0 when they go by decades
};

// The plot writes the numbers of its axes with '.' as the decimal point and no group
// separators, as the table does, whatever the user's locale.
void WriteNumbersAsTable(QCustomPlot *plot);

// The Data chart's full view: every axis spans its points. When "Y" swings across its range more
// often than every few pixel columns (a million points over a wide range), the curves are solid
// bands that would cover one another: then the left axis puts "Y" and "Y out" in the upper part
// and the right axis puts "Chyba" in the lower part.
void FitDataChart(QCustomPlot *chart);
