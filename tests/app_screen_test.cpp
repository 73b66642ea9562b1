// The window on the screens that ctest gives it (1920 x 1080, 1366 x 768 and 1024 x 600): it fits
// the screen's free area with room for a title bar, the controls above the table stay where the
// form puts them, and on a screen lower than the form the chart, then the table, give way, the
// legend still in view. At every size no control lies past the window, past its parent or over
// another.
#include "app_support.h"

#include "NetworkView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <qcustomplot.h>

namespace
{
// The rectangle a control takes in its parent: a label the one its text needs (drawn in its
// alignment, whatever its geometry; a label that cuts its text the one of the text it shows), a
// check box its geometry and the width of its box and text.
QRect Needed(const QWidget *control)
{
  const QRect place = control->geometry();
  if (const auto *label = qobject_cast<const QLabel *>(control);
      label && !label->text().isEmpty()) {
    // A label that cuts its text to its width takes the width of the text it shows.
    const auto *elided = dynamic_cast<const ElidedLabel *>(label);
    QRect text(place.topLeft(), elided ? elided->ShownSize() : label->sizeHint());
    if (label->alignment() & Qt::AlignRight)
      text.moveRight(place.right());
    if (label->alignment() & Qt::AlignVCenter)
      text.moveTop(place.top() + (place.height() - text.height()) / 2);
    return text;
  }
  if (qobject_cast<const QCheckBox *>(control))
    return place.united(QRect(place.topLeft(), QSize(control->sizeHint().width(), 1)));
  return place;
}

QString Describe(const QWidget *control)
{
  const QRect r = Needed(control);
  return QStringLiteral("%1 (%2, %3, %4 x %5)")
      .arg(control->objectName().isEmpty() ? QLatin1String(control->metaObject()->className())
                                           : control->objectName())
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height());
}
} // namespace

class ScreenTest : public WindowFixture
{
  Q_OBJECT

  // Where the pictures of the window go: NILO_SHOTS_DIR when set, else a folder of their own
  // that goes with the test.
  QTemporaryDir Shots;

  QString ShotPath(const QString &what) const
  {
    const QString folder = qEnvironmentVariableIsSet("NILO_SHOTS_DIR")
                               ? qEnvironmentVariable("NILO_SHOTS_DIR")
                               : Shots.path();
    return QDir(folder).filePath(
        QStringLiteral("window-%1x%2-%3.png").arg(Form->width()).arg(Form->height()).arg(what));
  }

  // The visible children of `parent` that are not windows of their own (menus, tooltips): each
  // lies inside its parent and inside the window, and none over another. Their names go to
  // `checked`.
  void ChildrenFit(const QWidget *parent, QStringList &checked)
  {
    QList<const QWidget *> children;
    for (const QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (child->isVisible() && !child->isWindow())
        children << child;
    const QRect window = Form->rect();
    for (int i = 0; i < children.size(); ++i) {
      const QRect place = Needed(children[i]);
      QVERIFY2(parent->rect().contains(place), qPrintable(Describe(children[i])));
      const QRect inWindow(parent->mapTo(Form.get(), place.topLeft()), place.size());
      QVERIFY2(window.contains(inWindow), qPrintable(Describe(children[i])));
      for (int j = 0; j < i; ++j)
        QVERIFY2(
            !place.intersects(Needed(children[j])),
            qPrintable(Describe(children[i]) + QStringLiteral(" over ") + Describe(children[j])));
      checked << children[i]->objectName();
    }
  }

private slots:
  void init() { QVERIFY(OpenWindow()); }

  void cleanup() { CloseWindow(); }

  void windowFitsTheScreen()
  {
    const QRect room = Form->screen()->availableGeometry();
    // A title bar of 30 pixels fits above the window, and it can shrink no further.
    QVERIFY2(Form->height() + 30 <= room.height(), qPrintable(QString::number(Form->height())));
    QVERIFY(Form->width() <= room.width());
    QVERIFY(room.contains(Form->geometry()));
    QCOMPARE(Form->minimumSize(), Form->size());
    QCOMPARE(QSize(MinWidth, MinHeight), Form->size());
    QCOMPARE(Form->width(), 720);
    QVERIFY(Form->height() <= 786);

    // The controls above the table keep their places.
    QCOMPARE(Form->ButtonNaucit->geometry(), QRect(423, 136, 90, 21));
    QCOMPARE(Form->ButtonData->geometry(), QRect(624, 64, 89, 21));
    QCOMPARE(Form->StringGridData->y(), 208);

    // The tabs give way first, down to 200 pixels; then the table, to a header and four rows;
    // then the tabs again.
    const int shortBy = 786 - Form->height();
    const int chartHeight = Form->ChartTabs->height();
    const int gridHeight = Form->StringGridData->height();
    const int gridGives = std::clamp(shortBy - 170, 0, 153 - 92);
    QCOMPARE(gridHeight, 153 - gridGives);
    QCOMPARE(chartHeight, 370 - shortBy + gridGives); // below 200 once the table is at its least
    const int header = Form->StringGridData->horizontalHeader()->height();
    QVERIFY(gridHeight >= header + 4 * 18);

    // The labels under the table follow it, the fit of the row sets in two rows of their own; the
    // tabs start below them and end at the window's bottom edge, the legend in view.
    QCOMPARE(Form->LabelChybaNW->y(), 208 + gridHeight + 7);
    QCOMPARE(Form->LabelChyba->y(), Form->LabelChybaNW->y());
    QCOMPARE(Form->LabelChybaTest->y(), Form->LabelChybaNW->y());
    QCOMPARE(Form->LabelFit->y(), Form->LabelChybaNW->y() + 16);
    QCOMPARE(Form->LabelRadky->y(), Form->LabelFit->y());
    QCOMPARE(Form->LabelFitHeldOut->y(), Form->LabelFit->y() + 16);
    QCOMPARE(Form->ChartTabs->y(), Form->LabelFitHeldOut->y() + 16);
    QCOMPARE(Form->ChartTabs->geometry().bottom(), Form->rect().bottom());
    const QRect legend = Form->Chart->legend->outerRect();
    const QPoint legendBottom = Form->Chart->mapTo(Form.get(), legend.bottomRight());
    QVERIFY2(legendBottom.y() < Form->height(), qPrintable(QString::number(legendBottom.y())));
    QVERIFY(Form->Chart->axisRect()->height() > 50);
  }

  void noControlLiesPastTheWindowOrOverAnother()
  {
    // With the test and validation rows' legends and the test rows' means shown (a run applies
    // the shares, and its evaluation shows them), and the longest text of a run's progress.
    Form->EditTestovaci->setText(QStringLiteral("25"));
    Form->EditValidacni->setText(QStringLiteral("12.5"));
    Train(QStringLiteral("1"));
    QVERIFY(Form->LabelChybaTest->isVisible());
    QVERIFY(Form->LabelTestRows->isVisible());
    QVERIFY(Form->LabelValidationRows->isVisible());
    Form->LabelPrubeh->setText(QStringLiteral(
        "Cyklus 999999999/999999999, zbývá 999 h 59 min, chyba posledních kroků 0.0001234"));
    Form->LabelRadky->setText(
        QStringLiteral("Řádky: trénovací 99999999, validační 99999999, testovací 99999999"));
    QCoreApplication::processEvents();
    QStringList checked;
    ChildrenFit(Form.get(), checked);
    if (QTest::currentTestFailed())
      return;
    QVERIFY(Form->LabelFitHeldOut->text().startsWith(QStringLiteral("Validace: RMSE ")));
    QVERIFY(Form->LabelFitHeldOut->text().contains(QStringLiteral("; Test: RMSE ")));
    for (const char *name :
         {"LabelChybaTest",  "LabelTestRows",       "LabelFit",        "LabelFitHeldOut",
          "LabelRadky",      "ButtonKod",           "CheckBoxAuto",    "EditCilova",
          "ChartTabs",       "CheckBoxStejnyStart", "EditSeed",        "LabelValidacni",
          "EditValidacni",   "LabelValidationRows", "LabelMaxSelhani", "EditMaxSelhani",
          "LabelRychlost",   "EditMoment",          "ComboBoxSkryte",  "ComboBoxVystup",
          "ComboBoxVahy",    "ComboBoxMetoda",      "ComboBoxPoradi",  "EditDavka",
          "ButtonPredvolby", "LabelMetoda",         "LabelDavka"})
      QVERIFY2(checked.contains(QLatin1String(name)), name);

    // Every choice shows the longest of its values whole.
    for (const QComboBox *box : Form->findChildren<QComboBox *>(Qt::FindDirectChildrenOnly)) {
      QVERIFY2(
          box->width() >= box->sizeHint().width(),
          qPrintable(Describe(box) + QStringLiteral(" needs %1").arg(box->sizeHint().width())));
    }

    // The progress clear of the tabs' titles, within the tab row.
    const QTabBar *tabBar = Form->ChartTabs->tabBar();
    const QRect progress = Needed(Form->LabelPrubeh);
    QVERIFY(Form->ChartTabs->rect().contains(progress));
    for (int tab = 0; tab < tabBar->count(); ++tab) {
      const QRect title(tabBar->mapTo(Form->ChartTabs, tabBar->tabRect(tab).topLeft()),
                        tabBar->tabRect(tab).size());
      QVERIFY2(!title.intersects(progress), qPrintable(tabBar->tabText(tab)));
    }

    // Each tab's page, and what it holds (the buttons of "Pokusy", the chart of a hidden
    // neuron's curve under the drawing in "Síť", and the rest).
    for (int tab = 0; tab < Form->ChartTabs->count(); ++tab) {
      QWidget *page = Form->ChartTabs->widget(tab);
      Form->ChartTabs->setCurrentIndex(tab);
      WaitForWork(); // the pictures of "Diagnostika" are made on the worker
      QCoreApplication::processEvents();
      if (page == Form->NetView) {
        QTest::mouseClick(Form->NetView, Qt::LeftButton, {},
                          Form->NetView->NeuronCentre(1, 0).toPoint());
        QCoreApplication::processEvents();
      }
      const QRect inWindow(page->mapTo(Form.get(), QPoint()), page->size());
      QVERIFY2(Form->rect().contains(inWindow), qPrintable(Form->ChartTabs->tabText(tab)));
      ChildrenFit(page, checked);
      if (QTest::currentTestFailed())
        return;
      QVERIFY(Form->grab().save(ShotPath(Form->ChartTabs->tabText(tab))));
    }
    QVERIFY(checked.contains(QStringLiteral("NeuronChart")));
    QVERIFY(checked.contains(QStringLiteral("ButtonPokusyKopirovat")));
    QVERIFY(checked.contains(QStringLiteral("ButtonPokusyUlozit")));
    QVERIFY(checked.contains(QStringLiteral("ButtonPokusyZnovu")));

    QVERIFY(checked.contains(QStringLiteral("ButtonPokusySerie")));
    QVERIFY(checked.contains(QStringLiteral("ButtonPokusyNacist")));

    // The same in a window made larger both ways.
    Form->ChartTabs->setCurrentWidget(Form->Chart);
    Form->resize(Form->size() + QSize(200, 150));
    QCoreApplication::processEvents();
    ChildrenFit(Form.get(), checked);
  }

  // "Série pokusů..." fits the screen's free area, every field in view.
  void sweepDialogFitsTheScreen()
  {
    Form->PokusySerieClick();
    QDialog *dialog = Form->findChild<QDialog *>(QStringLiteral("DialogSerie"));
    QVERIFY(dialog && dialog->isVisible());
    QCoreApplication::processEvents();
    QVERIFY2(Form->screen()->availableGeometry().contains(dialog->frameGeometry()),
             qPrintable(Describe(dialog)));
    for (const QWidget *child : dialog->findChildren<QWidget *>())
      if (child->isVisible() && !child->isWindow())
        QVERIFY2(dialog->rect().contains(QRect(child->mapTo(dialog, QPoint()), child->size())),
                 qPrintable(Describe(child)));
    QVERIFY(dialog->grab().save(ShotPath(QStringLiteral("Série"))));
    dialog->reject();
  }
};

NILO_WINDOW_TEST_MAIN(ScreenTest)
#include "app_screen_test.moc"
