/*
 * Ties a window-wide QShortcut to a button's click and adds the keys to its tooltip.
 */
#include "Shortcuts.h"

#include <QPushButton>
#include <QShortcut>

void AddShortcut(QPushButton *button, const QKeySequence &keys)
{
  auto *shortcut = new QShortcut(keys, button->window());
  // The button is the context object, so the connection ends when the button is deleted.
  QObject::connect(shortcut, &QShortcut::activated, button, [button] {
    if (button->isEnabled())
      button->click();
  });
  const QString hint = button->toolTip().isEmpty() ? button->text() : button->toolTip();
  button->setToolTip(QStringLiteral("%1 (%2)").arg(hint, keys.toString(QKeySequence::NativeText)));
}
