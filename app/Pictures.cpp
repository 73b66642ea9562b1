/*
 * Paints the program's pictures with QPainter on transparent images. NiloImage draws on a 32-unit
 * grid that the painter scales to the size asked for. NiloPicture and NiloIcon both take their
 * pixels from it, the one at the screen's density, the other once per entry of NiloIconSizes.
 * CodeIcon paints its braces itself, on a 16-unit grid.
 */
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
  // The half-unit inset keeps the outline, one unit wide, inside the picture: its outer edge falls
  // on 0 and 32.
  painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 4, 4);

  // The sine wave that the network learns, behind it.
  QPainterPath wave;
  for (int x = 2; x <= 30; ++x) {
    // One whole period over x = 2 to 30: y is 16 at the start, 6 at x = 9 (the crest, as y grows
    // downwards), 16 at x = 16 and 26 at x = 23.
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
  // At a ratio of 1.5 the image is 48 pixels a side; with the ratio set it still takes up 32 x 32
  // in the window.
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

QIcon CodeIcon()
{
  QIcon icon;
  for (int size : {16, 32}) {
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(QPen(QColor(0, 0, 128), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // "{" drawn left of the middle and mirrored into "}".
    for (const double side : {-1.0, 1.0}) {
      // `x` is the distance from the middle line at 8: the tip, 6.5 away, lands on 1.5 for side -1
      // and on 14.5 for side 1.
      const auto at = [side](double x, double y) { return QPointF(8 + side * x, y); };
      QPainterPath brace(at(2.5, 2));
      brace.cubicTo(at(4.5, 2), at(4.5, 3), at(4.5, 5));
      brace.cubicTo(at(4.5, 7), at(5, 8), at(6.5, 8));
      brace.cubicTo(at(5, 8), at(4.5, 9), at(4.5, 11));
      brace.cubicTo(at(4.5, 13), at(4.5, 14), at(2.5, 14));
      painter.drawPath(brace);
    }
    painter.end();
    icon.addPixmap(QPixmap::fromImage(picture));
  }
  return icon;
}
