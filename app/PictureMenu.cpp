#include "PictureMenu.h"

#include "Encoding.h"
#include "SafeFile.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPdfWriter>
#include <qcustomplot.h>

namespace
{
// Writes the picture as PDF when the name ends in .pdf, as PNG otherwise. False when the file
// cannot be written.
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
} // namespace

QMenu *AddPictureMenu(QWidget *widget, FileDialog &dialog, PICTURE_PAINT paint)
{
  dialog.Save = true;
  dialog.Filter = QStringLiteral("Obrázky PNG (*.png);;Dokumenty PDF (*.pdf)");
  auto *menu = new QMenu(widget);
  menu->addAction(QStringLiteral("Uložit graf jako..."), widget, [widget, &dialog, paint] {
    SaveAs(
        widget, dialog,
        {.Write =
             [&](const QString &fileName) { return SavePicture(fileName, widget->size(), paint); },
         .FileToWrite =
             [&](const QString &chosen) {
               return WithExtension(chosen, dialog.SelectedFilter,
                                    {QStringLiteral("png"), QStringLiteral("pdf")});
             }});
  });
  // The picture as the screen shows it, in the screen's pixel density.
  menu->addAction(QStringLiteral("Kopírovat graf"), widget,
                  [widget] { QGuiApplication::clipboard()->setPixmap(widget->grab()); });
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                   [widget, menu](const QPoint &at) { menu->popup(widget->mapToGlobal(at)); });
  return menu;
}
