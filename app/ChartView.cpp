#include "ChartView.h"

#include "Encoding.h"
#include "SafeFile.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPdfWriter>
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
    FitAll = [chart] { FitEveryAxis(chart); };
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
  Menu->addAction(QStringLiteral("Uložit graf jako..."), this, [this] {
    SavePictureAs(Chart, SaveDialog, Chart->size(),
                  [this](QCPPainter &painter) { Paint(painter); });
  });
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

void ChartExplorer::FitEveryAxis(QCustomPlot *chart)
{
  chart->rescaleAxes();
  for (QCPAxis *axis : chart->axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight))
    if (!axis->plottables().isEmpty())
      axis->setRange(WithMargin(axis->range(), axis->scaleType(), ValueMargin));
}

void ChartExplorer::ShowFullView()
{
  UserView = false;
  Refresh();
}

QString ChartExplorer::FileNameToWrite(const QString &fileName, const QString &filter)
{
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("pdf") || suffix == QLatin1String("png"))
    return fileName;
  return fileName +
         (filter.contains(QLatin1String("*.pdf")) ? QLatin1String(".pdf") : QLatin1String(".png"));
}

bool SavePicture(const QString &fileName, QSize size, const PICTURE_PAINT &paint)
{
  // The picture is made in memory and then written safely: a file that cannot be written whole
  // is reported and leaves the old one as it was.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (QFileInfo(fileName).suffix().toLower() == QLatin1String("pdf")) {
    // A page of the picture's size in points, drawn as vectors, as QCustomPlot::savePdf. The
    // writer resolves point sizes of fonts and cosmetic pens at the screen's dpi, as the window
    // and the PNG's image do: at its own 1200 dpi the axis numbers come out 12 times too large.
    QPdfWriter writer(&buffer);
    writer.setResolution(QImage(1, 1, QImage::Format_ARGB32_Premultiplied).logicalDpiY());
    writer.setCreator(QStringLiteral("NiloFce"));
    writer.setPageLayout(
        QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    QCPPainter painter;
    if (!painter.begin(&writer))
      return false;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setWindow(QRect(QPoint(), size));
    paint(painter);
    painter.end();
  } else {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QCPPainter painter;
    if (!painter.begin(&image))
      return false;
    paint(painter);
    painter.end();
    const int dotsPerMeter = qRound(96 / 0.0254); // the screen's 96 dpi, as savePng stores it
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    if (!image.save(&buffer, "PNG"))
      return false;
  }
  return WriteFileSafely(ToFileSystem(fileName), bytes.toStdString());
}

void SavePictureAs(QWidget *parent, FileDialog &dialog, QSize size, const PICTURE_PAINT &paint)
{
  if (!dialog.Execute(parent))
    return;
  const QString fileName = ChartExplorer::FileNameToWrite(dialog.FileName, dialog.SelectedFilter);
  if (!ConfirmReplace(parent, fileName))
    return;
  if (!SavePicture(fileName, size, paint))
    Dialogs().Error(QStringLiteral("Nelze uložit soubor '%1'.").arg(fileName));
}

bool ChartExplorer::Save(const QString &fileName)
{
  return SavePicture(fileName, Chart->size(), [this](QCPPainter &painter) { Paint(painter); });
}

void ChartExplorer::Paint(QCPPainter &painter)
{
  Chart->toPainter(&painter, Chart->width(), Chart->height());
}

void ChartExplorer::Copy()
{
  QGuiApplication::clipboard()->setPixmap(Chart->toPixmap());
}
