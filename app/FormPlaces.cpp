/*
 * Controls get their geometry from the form's table, looked up by object name, so a control must
 * be named before it is put. Height missing from the window is taken from the tabs first, then
 * from the grid, and what lies below the grid moves up by the grid's loss. The helpers place a new
 * control once; a later resize needs Put again.
 */
#include "FormPlaces.h"

#include "Encoding.h"
#include "WindowFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

QRect FormRect(const FORM_PLACE &place, QSize client)
{
  const int wider = client.width() - DesignWidth, shortBy = DesignHeight - client.height();
  // A client 586 high is 200 short: the tabs give 170 (370 to 200) and the grid the other 30. A
  // taller window makes shortBy negative, clamped to 0.
  const int tabsGive = std::clamp(shortBy, 0, TabsPlace.height() - SmallestTabsHeight);
  const int gridGives = std::clamp(shortBy - tabsGive, 0, GridPlace.height() - SmallestGridHeight);
  const QRect &rect = place.Rect;
  switch (place.Follows) {
  case FOLLOWS::Nothing:
    break;
  case FOLLOWS::Grid:
    return rect.adjusted(0, 0, wider, -gridGives);
  case FOLLOWS::UnderGrid:
    return rect.translated(0, -gridGives);
  case FOLLOWS::UnderGridRight:
    return rect.translated(wider, -gridGives);
  case FOLLOWS::Tabs: {
    const int top = rect.top() - gridGives;
    // Height is what remains below the top, so the tabs absorb extra height as well as any
    // shortage beyond both limits.
    return QRect(rect.left(), top, rect.width() + wider, client.height() - top);
  }
  }
  return rect;
}

void Put(QWidget *control, QSize client)
{
  const FORM_PLACE &place = PlaceOf(control->objectName().toStdString());
  const QRect rect = FormRect(place, client);
  if (place.Sized == SIZED::Rect) {
    control->setGeometry(rect);
    return;
  }
  // Sized before the move, because a leftward label needs its final width: with its right end at
  // 616, one 70 wide starts at 546.
  control->adjustSize();
  control->move(place.Sized == SIZED::Text ? rect.left()
                                           : rect.left() + rect.width() - control->width(),
                rect.top());
}

QLabel *PlaceLabel(QWidget *form, const char *name, const QString &caption)
{
  auto *label = new QLabel(caption, form);
  label->setObjectName(QLatin1String(name));
  Put(label, form->size());
  return label;
}

QLineEdit *PlaceEdit(QWidget *form, const char *name, const QString &text)
{
  auto *edit = Place<QLineEdit>(form, name);
  edit->setFont(WindowFont(true));
  edit->setText(text);
  return edit;
}

QLabel *PlaceSwatch(QWidget *form, const char *name, const QColor &colour, const QString &rows)
{
  auto *swatch = Place<QLabel>(form, name);
  swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid %2")
                            .arg(colour.name(), colour.darker(150).name()));
  swatch->setToolTip(QStringLiteral("Takto jsou v tabulce podbarveny %1").arg(rows));
  swatch->hide();
  return swatch;
}

QComboBox *PlaceChoice(QWidget *form, const char *name, CHOICE choice)
{
  auto *box = Place<QComboBox>(form, name);
  for (const CHOICE_VALUE &value : ChoiceValues(choice))
    box->addItem(ToQt(value.Label), QString::fromLatin1(value.Name));
  return box;
}

QCheckBox *PlaceCheckBox(QWidget *form, const char *name, const QString &caption)
{
  auto *box = Place<QCheckBox>(form, name);
  box->setText(caption);
  return box;
}

void SetLabel(QLabel *label, const QString &text)
{
  label->setText(text);
  // New text changes the width, so the label is sized and anchored again; its parent must be the
  // form.
  Put(label, label->parentWidget()->size());
}
