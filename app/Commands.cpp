/*
 * Copies an action's look onto a button at once and again on each change signal, while clicks
 * travel the other way and trigger the action.
 */
#include "Commands.h"

#include <QAction>
#include <QPushButton>

void ShowCommand(QPushButton *button, QAction *command)
{
  // Old ties go first: otherwise a button given a second command would still trigger the first
  // one.
  QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
  for (QAction *shown : button->actions()) {
    QObject::disconnect(shown, nullptr, button, nullptr);
    button->removeAction(shown);
  }
  button->addAction(command);
  const auto show = [button, command] {
    if (command->icon().isNull())
      button->setText(command->text());
    else
      button->setIcon(command->icon());
    button->setToolTip(command->toolTip());
    button->setEnabled(command->isEnabled());
  };
  show();
  QObject::connect(command, &QAction::changed, button, show);
  QObject::connect(button, &QPushButton::clicked, command, &QAction::trigger);
}
