#include "Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

QImage NiloImage(int size)
{
  QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);

  painter.setPen(QPen(QColor(0, 0, 128), 1));
  painter.setBrush(QColor(255, 255, 224));
  painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 4, 4);

  // The sine wave that the network learns, behind it.
  QPainterPath wave;
  for (int x = 2; x <= 30; ++x) {
    const double y = 16 - 10 * std::sin((x - 2) * 2 * M_PI / 28);
    if (x == 2)
      wave.moveTo(x, y);
    else
      wave.lineTo(x, y);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 192, 0), 2.5));
  painter.drawPath(wave);

  // One input, three hidden neurons, one output, every connection drawn.
  const QPointF input(6, 16), output(26, 16);
  const QPointF hidden[] = {{16, 7}, {16, 16}, {16, 25}};
  painter.setPen(QPen(QColor(0, 128, 255), 1));
  for (const QPointF &h : hidden) {
    painter.drawLine(input, h);
    painter.drawLine(h, output);
  }
  painter.setPen(QPen(QColor(0, 0, 128), 1));
  painter.setBrush(QColor(255, 0, 0));
  for (const QPointF &centre : {input, hidden[0], hidden[1], hidden[2], output})
    painter.drawEllipse(centre, 3, 3);
  painter.end();
  return picture;
}

QPixmap NiloPicture()
{
  // Drawn for the screen's pixel density, so that a scaled window shows it sharp.
  const qreal ratio = qGuiApp->devicePixelRatio();
  QPixmap picture = QPixmap::fromImage(NiloImage(qRound(32 * ratio)));
  picture.setDevicePixelRatio(ratio);
  return picture;
}

QIcon NiloIcon()
{
  QIcon icon;
  for (int size : NiloIconSizes)
    icon.addPixmap(QPixmap::fromImage(NiloImage(size)));
  return icon;
}
