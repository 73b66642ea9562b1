/*
 * Works out the cut text afresh from the present font and width at each use, so the drawing, the
 * measured size and the tooltip agree after a resize without any stored state.
 */
#include "ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

QString ElidedLabel::ShownText() const
{
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::ShownSize() const
{
  const QMargins margins = contentsMargins();
  return QSize(fontMetrics().horizontalAdvance(ShownText()) + margins.left() + margins.right(),
               sizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                        ShownText(), foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
  // Only a cut text is handled here; a whole one falls through to QLabel, which shows the label's
  // own tooltip.
  if (event->type() == QEvent::ToolTip && ShownText() != text()) {
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                       toolTip().isEmpty() ? text() : text() + QStringLiteral("\n\n") + toolTip(),
                       this);
    return true;
  }
  return QLabel::event(event);
}
