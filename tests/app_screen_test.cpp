// The window on a screen lower than the form (ctest runs it on 1366 x 768 and on 1024 x 600): it
// fits the screen's free area with room for a title bar, the controls above the table stay where
// the form puts them, and the chart, then the table, give way, the legend still in view.
#include "app_support.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <qcustomplot.h>

class ScreenTest : public WindowFixture
{
  Q_OBJECT

private slots:
  void init() { QVERIFY(OpenWindow()); }

  void cleanup() { CloseWindow(); }

  void windowFitsTheScreen()
  {
    const QRect room = Form->screen()->availableGeometry();
    QVERIFY2(room.height() < 786 + 40, "the screen is not lower than the form");
    // A title bar of 30 pixels fits above the window, and it can shrink no further.
    QVERIFY2(Form->height() + 30 <= room.height(), qPrintable(QString::number(Form->height())));
    QVERIFY(Form->width() <= room.width());
    QVERIFY(room.contains(Form->geometry()));
    QCOMPARE(Form->minimumSize(), Form->size());
    QCOMPARE(QSize(MinWidth, MinHeight), Form->size());

    // The controls above the table keep their places.
    QCOMPARE(Form->ButtonNaucit->geometry(), QRect(423, 136, 90, 21));
    QCOMPARE(Form->ButtonData->geometry(), QRect(624, 64, 89, 21));
    QCOMPARE(Form->StringGridData->y(), 184);

    // The chart gives way first, down to 200 pixels; then the table, to a header and four rows.
    const int shortBy = 786 - Form->height();
    const int chartHeight = Form->ChartTabs->height();
    const int gridHeight = Form->StringGridData->height();
    QCOMPARE(chartHeight, std::max(401 - shortBy, 200));
    QCOMPARE(gridHeight, 185 - std::max(shortBy - 201, 0));
    const int header = Form->StringGridData->horizontalHeader()->height();
    QVERIFY(gridHeight >= header + 4 * 18);

    // The labels under the table follow it; the chart starts below them, its legend in view.
    QCOMPARE(Form->LabelChybaNW->y(), 184 + gridHeight + 7);
    QCOMPARE(Form->LabelChyba->y(), Form->LabelChybaNW->y());
    QCOMPARE(Form->ChartTabs->y(), Form->LabelChybaNW->y() + 16);
    const QRect legend = Form->Chart->legend->outerRect();
    const QPoint legendBottom = Form->Chart->mapTo(Form.get(), legend.bottomRight());
    QVERIFY2(legendBottom.y() < Form->height(), qPrintable(QString::number(legendBottom.y())));
    QVERIFY(Form->Chart->axisRect()->height() > 50);
  }
};

NILO_WINDOW_TEST_MAIN(ScreenTest)
#include "app_screen_test.moc"
