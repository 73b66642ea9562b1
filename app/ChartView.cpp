#include "ChartView.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <cmath>
#include <qcustomplot.h>

namespace
{
constexpr double ValueMargin = 0.05; // of the value range, above and below

// The range widened by `margin` of its size on each side; on a logarithmic axis by the same
// share of its decades.
QCPRange WithMargin(const QCPRange &range, QCPAxis::ScaleType scale, double margin)
{
  if (scale == QCPAxis::stLogarithmic && range.lower > 0) {
    const double factor = std::pow(range.upper / range.lower, margin);
    return QCPRange(range.lower / factor, range.upper * factor);
  }
  const double pad = range.size() * margin;
  return QCPRange(range.lower - pad, range.upper + pad);
}
} // namespace

ChartExplorer::ChartExplorer(QCustomPlot *chart, std::function<void()> fitAll)
    : QObject(chart), Chart(chart), FitAll(std::move(fitAll))
{
  if (!FitAll)
    FitAll = [chart] {
      chart->rescaleAxes();
      for (QCPAxis *axis : chart->axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight))
        if (!axis->plottables().isEmpty())
          axis->setRange(WithMargin(axis->range(), axis->scaleType(), ValueMargin));
    };
  QCPAxisRect *area = chart->axisRect();
  const QList<QCPAxis *> keyAxes = area->axes(QCPAxis::atBottom);
  const QList<QCPAxis *> valueAxes = area->axes(QCPAxis::atLeft | QCPAxis::atRight);
  area->setRangeDragAxes(keyAxes, valueAxes);
  area->setRangeZoomAxes(keyAxes, valueAxes);
  chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  for (QCPAxis *axis : keyAxes + valueAxes)
    connect(axis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this] {
      if (!Fitting)
        UserView = true;
    });
  connect(chart, &QCustomPlot::mouseDoubleClick, this, &ChartExplorer::ShowFullView);

  Menu = new QMenu(chart);
  Menu->addAction(QStringLiteral("Uložit graf jako..."), this, &ChartExplorer::SaveAsClick);
  Menu->addAction(QStringLiteral("Kopírovat graf"), this, &ChartExplorer::Copy);
  Menu->addAction(QStringLiteral("Obnovit zobrazení"), this, &ChartExplorer::ShowFullView);
  chart->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(chart, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { Menu->popup(Chart->mapToGlobal(at)); });

  SaveDialog.Save = true;
  SaveDialog.Filter = QStringLiteral("Obrázky PNG (*.png);;Dokumenty PDF (*.pdf)");
}

void ChartExplorer::Refresh()
{
  FitUnlessZoomed();
  Chart->replot();
}

void ChartExplorer::FitUnlessZoomed()
{
  if (UserView)
    return;
  Fitting = true;
  FitAll();
  Fitting = false;
}

void ChartExplorer::ShowFullView()
{
  UserView = false;
  Refresh();
}

bool ChartExplorer::Save(QString fileName)
{
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("pdf"))
    return Chart->savePdf(fileName);
  if (suffix != QLatin1String("png"))
    fileName += QLatin1String(".png");
  return Chart->savePng(fileName);
}

void ChartExplorer::Copy()
{
  QGuiApplication::clipboard()->setPixmap(Chart->toPixmap());
}

void ChartExplorer::SaveAsClick()
{
  if (!SaveDialog.Execute(Chart))
    return;
  if (!Save(SaveDialog.FileName))
    Dialogs().Error(QStringLiteral("Nelze uložit soubor '%1'.").arg(SaveDialog.FileName));
}
