// The window as a user explores and keeps results: the chart's zoom, pan and export, the table's
// copy and data file, files dropped on the window, the keyboard and Qt's Czech texts.
#include "app_support.h"

#include "ChartExplorer.h"
#include "ExperimentLog.h"
#include "Numbers.h"
#include "TableExplorer.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <qcustomplot.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace
{
// Finds a menu entry by its exact visible text, looking only at the menu's own level. A missing
// entry ends the test program at once, so callers use the result without a null check, and
// renaming an entry means changing the text here too.
QAction *MenuAction(const QMenu *menu, const QString &text)
{
  for (QAction *action : menu->actions())
    if (action->text() == text)
      return action;
  qFatal("no menu entry %s", qPrintable(text));
}

// A file that cannot be opened gives the same empty result as an empty file. Tests that must tell
// the two apart check the size or the content.
QByteArray FileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every cell of the table, row after row.
QStringList AllCells()
{
  // The header is grid row 0 and is included. With seven columns, row r begins at index r x 7, so
  // mid(7, 7) is the first data row.
  QStringList cells;
  for (int row = 0; row < Bench.Table.RowCount(); ++row)
    for (int col = 0; col < Bench.Table.ColCount(); ++col)
      cells << ToQt(Bench.Table.Cells(col, row));
  return cells;
}

// Adds up the columns alone, without frame or scroll bar, so the sum can be compared with the
// width of the viewport.
int ColumnsWidth(const QTableView *view)
{
  int total = 0;
  for (int col = 0; col < view->model()->columnCount(); ++col)
    total += view->columnWidth(col);
  return total;
}
} // namespace

// The window is new for every test and data row, but Folder belongs to the test object and lives
// through all of them. A file written by one row is still there for the next, which matters
// wherever an export asks before it replaces a file.
class UiTest : public WindowFixture
{
  Q_OBJECT

  QTemporaryDir Folder;

  // The explorer is looked up as a child of its widget at every call and not stored, since each
  // test gets another window.
  ChartExplorer *Chart() const { return Form->Chart->findChild<ChartExplorer *>(); }
  TableExplorer *Table() const { return Form->StringGridData->findChild<TableExplorer *>(); }
  QString Path(const char *name) const { return Folder.filePath(QLatin1String(name)); }

  // Rows and columns are those of the view's model, counted from 0 without the header, so model
  // row r is grid row r + 1 in Bench.Table. The block is added to what is already selected; a test
  // that wants it alone clears the selection first.
  void SelectCells(int top, int left, int bottom, int right)
  {
    const QAbstractItemModel *model = Form->StringGridData->model();
    Form->StringGridData->selectionModel()->select(
        QItemSelection(model->index(top, left), model->index(bottom, right)),
        QItemSelectionModel::Select);
  }

  // Runs the export of `what` ("table", "chart" or "log", the log of runs with a line in it) to
  // `path`.
  void Export(const QString &what, const QString &path)
  {
    // An empty log would have nothing to save, so one cycle is trained to put a line in it. A
    // second export in the same test finds that line and does not train again.
    if (what == QLatin1String("log") && Form->Pokusy->Lines().isEmpty()) {
      Form->EditPocet->setText(QStringLiteral("1"));
      Form->ButtonNaucitClick();
      WaitForWork();
    }
    // Queued before the trigger, because the dialog is asked for while the menu action runs.
    Recorder->FileAnswers << path;
    // "table" means the data export, which writes the X and Y columns only. The whole table with
    // its header has a menu entry of its own, tested separately.
    if (what == QLatin1String("table"))
      MenuAction(Table()->Menu, QStringLiteral("Uložit data jako..."))->trigger();
    else if (what == QLatin1String("log"))
      Form->Pokusy->SaveAsClick();
    else
      MenuAction(Chart()->Menu, QStringLiteral("Uložit graf jako..."))->trigger();
  }

private slots:
  // If the window does not open, the check fails here and Qt Test leaves out the test itself.
  void init() { QVERIFY(OpenWindow()); }

  void cleanup() { CloseWindow(); }

  // The chart --------------------------------------------------------------------------------

  void fullViewKeepsAMarginAroundTheValues()
  {
    const QCPRange y = Form->Chart->yAxis->range(), error = Form->Chart->yAxis2->range();
    const QCPRange x = Form->Chart->xAxis->range();
    QCOMPARE(x, QCPRange(0, 6.3)); // X from the first to the last point
    // sin(x) reaches ±0.99957 at its peaks: the thick line stays inside the frame.
    QVERIFY(y.lower < -1.0 && y.upper > 1.0);
    // The other side of the margin: the axis must not grow so far that the curve looks flat.
    QVERIFY(y.lower > -1.2 && y.upper < 1.2);
    bool errorFound = false;
    // Graph 2 is the error curve, measured on the right-hand axis. The flag is set by the call and
    // tells whether the curve has any values, without which the range would mean nothing.
    const QCPRange errors = Form->Chart->graph(2)->getValueRange(errorFound);
    QVERIFY(errorFound);
    QVERIFY(error.lower < errors.lower && error.upper > errors.upper);
  }

  void wheelZoomsDragPansAndDoubleClickRestores()
  {
    QCustomPlot *chart = Form->Chart;
    // Copies of the three ranges in full view. Later steps must return to exactly these.
    const QCPRange fullX = chart->xAxis->range(), fullY = chart->yAxis->range(),
                   fullError = chart->yAxis2->range();
    const QPointF centre = chart->axisRect()->center();

    // An angle delta of 120 is one notch of a common wheel, and the positive sign zooms in. The
    // event is kept and sent again below whenever the test needs a zoomed chart.
    QWheelEvent wheel(centre, chart->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart, &wheel);
    QVERIFY(chart->xAxis->range().size() < fullX.size());
    QVERIFY(chart->yAxis->range().size() < fullY.size());
    QVERIFY(chart->yAxis2->range().size() < fullError.size());

    // An evaluation (as after every run under "Auto") keeps the part the user looks at.
    const QCPRange zoomedX = chart->xAxis->range();
    // No data changes here, only the outputs are computed again, so the chart has no reason to
    // return to the full view.
    Form->ButtonVypocetClick();
    WaitForWork();
    QCOMPARE(chart->xAxis->range(), zoomedX);

    // 40 pixels to the right and 30 down, since screen Y grows downwards. Moving the picture down
    // brings higher values into view, so the lower ends of both vertical axes must rise.
    const QPointF to = centre + QPointF(40, 30);
    QMouseEvent press(QEvent::MouseButtonPress, centre, chart->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A move is caused by no button, yet the left one is listed as held. Without that it would be
    // plain hovering and not a drag.
    QMouseEvent move(QEvent::MouseMove, to, chart->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, chart->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Read after the evaluation, so that any difference below comes from the drag alone.
    const QCPRange beforeDragY = chart->yAxis->range(), beforeDragError = chart->yAxis2->range();
    for (QMouseEvent *event : {&press, &move, &release})
      QCoreApplication::sendEvent(chart, event);
    QVERIFY(chart->xAxis->range().lower < zoomedX.lower); // dragged right: shows what lay left
    QVERIFY(chart->yAxis->range().lower > beforeDragY.lower);
    QVERIFY(chart->yAxis2->range().lower > beforeDragError.lower);

    // One double click undoes both the zoom and the pan, on all three axes.
    QTest::mouseDClick(chart, Qt::LeftButton, {}, centre.toPoint());
    QCOMPARE(chart->xAxis->range(), fullX);
    QCOMPARE(chart->yAxis->range(), fullY);
    QCOMPARE(chart->yAxis2->range(), fullError);

    QCoreApplication::sendEvent(chart, &wheel);
    // The menu entry must do the same as the double click, so the chart is zoomed again first.
    MenuAction(Chart()->Menu, QStringLiteral("Obnovit zobrazení"))->trigger();
    QCOMPARE(chart->xAxis->range(), fullX);

    // New data shows all of itself, whatever the user had zoomed to.
    QCoreApplication::sendEvent(chart, &wheel);
    // Only the end of the range changes, from 6.3 to 10. The axis must follow although the chart
    // is zoomed in at that moment.
    Form->EditDo->setText(QStringLiteral("10"));
    Form->ButtonDataClick();
    WaitForWork();
    QCOMPARE(chart->xAxis->range().upper, 10.0);
  }

  // A name without .png or .pdf takes the format and extension of the filter chosen.
  void chartIsSavedAsPngOrPdfAndCopied_data()
  {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    const QString png = QStringLiteral("Obrázky PNG (*.png)");
    const QString pdf = QStringLiteral("Dokumenty PDF (*.pdf)");
    // Each row uses a name of its own, because the files stay in Folder and an existing one would
    // bring up the question about replacing it. The first bytes show the real format, whatever the
    // extension says.
    QTest::newRow("PNG") << "graf.png" << png << "graf.png" << QByteArray("\x89PNG");
    // An extension in capitals is recognised and kept as typed.
    QTest::newRow("PDF") << "graf.PDF" << pdf << "graf.PDF" << QByteArray("%PDF");
    QTest::newRow("no extension, PNG filter")
        << "graf1" << png << "graf1.png" << QByteArray("\x89PNG");
    QTest::newRow("no extension, PDF filter")
        << "graf2" << pdf << "graf2.pdf" << QByteArray("%PDF");
    // Only .png and .pdf count as extensions here. The .v2 is part of the name, so .pdf is added
    // after it and does not replace it.
    QTest::newRow("other extension, PDF filter")
        << "graf.v2" << pdf << "graf.v2.pdf" << QByteArray("%PDF");
    QTest::newRow("no extension, no filter chosen")
        << "graf3" << QString() << "graf3.png" << QByteArray("\x89PNG");
    // A typed extension wins over the filter, for the format as well as for the name.
    QTest::newRow("extension typed against the filter")
        << "graf4.png" << pdf << "graf4.png" << QByteArray("\x89PNG");
  }

  void chartIsSavedAsPngOrPdfAndCopied()
  {
    QFETCH(QString, asked);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    Recorder->FileAnswers << Folder.filePath(asked);
    // The row without a filter queues nothing, which stands for a dialog that reports no chosen
    // filter. PNG is the result then.
    if (!filter.isEmpty())
      Recorder->FilterAnswers << filter;
    MenuAction(Chart()->Menu, QStringLiteral("Uložit graf jako..."))->trigger();
    QCOMPARE(Recorder->FileDialogsAsked.size(), 1);
    QVERIFY(Recorder->FileDialogsAsked.first().Save);
    const QByteArray bytes = FileBytes(Folder.filePath(written));
    // A limit well above a bare file header, so that a file with the right first bytes but no
    // picture fails.
    QVERIFY(bytes.size() > 1000);
    QVERIFY(bytes.startsWith(magic));
    QVERIFY(Recorder->Errors.isEmpty());

    // Emptied first, so the image read below can only come from the copy command.
    QGuiApplication::clipboard()->clear();
    MenuAction(Chart()->Menu, QStringLiteral("Kopírovat graf"))->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    // The copy has the pixels of the screen: a chart of 400 x 300 at a device pixel ratio of 2
    // gives 800 x 600.
    QCOMPARE(copied.size(), Form->Chart->size() * Form->Chart->devicePixelRatio());
  }

  void chartThatCannotBeSavedIsReported()
  {
    // The name is shown whole, also with a character that Windows-1250 lacks.
    const QString path = Folder.filePath(QStringLiteral("no such folder/graf 图.png"));
    Recorder->FileAnswers << path;
    MenuAction(Chart()->Menu, QStringLiteral("Uložit graf jako..."))->trigger();
    QCOMPARE(Recorder->Errors, QStringList{QStringLiteral("Nelze uložit soubor '%1'.").arg(path)});
  }

  // The table --------------------------------------------------------------------------------

  void ctrlCCopiesTheSelectedBlockAsTabSeparatedLines()
  {
    QTableView *view = Form->StringGridData;
    view->setFocus();
    // Two ranges: the block that bounds them is copied (rows 2..4, columns 1..3 of the data).
    SelectCells(2, 1, 3, 2);
    // Five cells are selected, a block of 2 x 2 and a single one at its lower right, yet nine are
    // expected. Cells inside the bounding block are copied whether or not they are selected.
    SelectCells(4, 3, 4, 3);
    QString expected;
    for (int row = 3; row <= 5; ++row) // grid rows: the header is row 0
      expected += QStringList{ToQt(Bench.Table.Cells(1, row)), ToQt(Bench.Table.Cells(2, row)),
                              ToQt(Bench.Table.Cells(3, row))}
                      .join(QLatin1Char('\t')) +
                  QLatin1Char('\n');
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);

    // "Vybrat vše" and "Kopírovat" from the menu: whole columns, so the header line and every
    // data row, seven cells each.
    MenuAction(Table()->Menu, QStringLiteral("Vybrat vše"))->trigger();
    MenuAction(Table()->Menu, QStringLiteral("Kopírovat"))->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    // The header, 64 rows and an empty part: splitting text that ends in a line break leaves an
    // empty string behind the last one.
    QCOMPARE(lines.size(), 1 + 64 + 1); // the last line ends too
    QCOMPARE(lines[0], QStringLiteral("X\tY\tX norm\tY norm\tY norm out\tY out\tChyba"));
    QCOMPARE(lines[1], QStringList(AllCells().mid(7, 7)).join(QLatin1Char('\t')));
    QCOMPARE(lines.last(), QString());

    // Two whole columns, by their headers: under their header texts. All of a column's rows but
    // one: no header.
    view->clearSelection();
    view->selectColumn(2);
    // The Columns flag widens the one index to its whole column, so this selects what a click on
    // the header would.
    view->selectionModel()->select(view->model()->index(0, 3),
                                   QItemSelectionModel::Select | QItemSelectionModel::Columns);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QString columns;
    // Grid row 0 is included, so the column titles are expected on the first line.
    for (int row = 0; row <= 64; ++row)
      columns += ToQt(Bench.Table.Cells(2, row)) + '\t' + ToQt(Bench.Table.Cells(3, row)) + '\n';
    QCOMPARE(QGuiApplication::clipboard()->text(), columns);
    view->clearSelection();
    // Model rows 1 to 63 are 63 of the 64, only the first is missing. The copy then starts with
    // grid row 2 and not with a title.
    SelectCells(1, 2, 63, 2);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(ToQt(Bench.Table.Cells(2, 2)) + '\n'));
  }

  void tableIsSavedWithItsHeaderAndTestMarks_data()
  {
    // The share is a percentage of the rows: 25 of 64 rows makes 16 test rows.
    QTest::addColumn<QString>("share");
    QTest::newRow("no test rows") << "0";
    QTest::newRow("a quarter held out") << "25";
  }

  void tableIsSavedWithItsHeaderAndTestMarks()
  {
    QFETCH(QString, share);
    Form->EditTestovaci->setText(share);
    Train(QStringLiteral("1"));         // the share takes effect with a run
    QFile::remove(Path("tabulka.txt")); // from the row before
    Recorder->FileAnswers << Path("tabulka.txt");
    MenuAction(Table()->Menu, QStringLiteral("Uložit tabulku jako..."))->trigger();
    QVERIFY(Recorder->Errors.isEmpty());
    const QList<QByteArray> lines = FileBytes(Path("tabulka.txt")).split('\n');
    QCOMPARE(lines.size(), 1 + 64 + 1);
    QCOMPARE(lines.last(), QByteArray());
    const bool marked = share != QLatin1String("0");
    // The Test column is written only when rows are held out. Otherwise the header and the rows
    // keep their seven columns.
    QCOMPARE(lines[0], QByteArray("X\tY\tX norm\tY norm\tY norm out\tY out\tChyba") +
                           (marked ? "\tTest" : ""));
    const QStringList cells = AllCells();
    int test = 0;
    for (int row = 1; row <= 64; ++row) {
      // Takes the seven cells of this grid row out of the flat list.
      QStringList expected = cells.mid(row * 7, 7);
      if (marked) {
        expected << (Bench.TestRows[row] ? QStringLiteral("1") : QStringLiteral("0"));
        // TestRows is indexed by grid row, as the table is, so index 1 is the first data row.
        // Adding the marks counts the held-out rows.
        test += Bench.TestRows[row];
      }
      QCOMPARE(QString::fromUtf8(lines[row]), expected.join(QLatin1Char('\t')));
    }
    // Comparing each line with TestRows would also pass if no row were marked, so the total is
    // checked as well.
    QCOMPARE(test, marked ? 16 : 0);

    // Over the data file the table came from, the user is told first.
    const QString data = Path("mine.txt");
    WriteFile(data, "0\t1\n1\t2\n");
    Form->EditFce->setText(QStringLiteral("file=") + data);
    Form->ButtonDataClick();
    WaitForWork();
    Recorder->FileAnswers << data;
    // The answer is no, so the two lines must still be there afterwards, byte for byte.
    Recorder->QuestionAnswers << false;
    MenuAction(Table()->Menu, QStringLiteral("Uložit tabulku jako..."))->trigger();
    QCOMPARE(Recorder->Questions,
             QStringList{QStringLiteral("Soubor '%1' již existuje. Tabulka byla načtena z tohoto "
                                        "souboru; nahradí ho celá tabulka se záhlavím.\nChcete "
                                        "jej nahradit?")
                             .arg(data)});
    QCOMPARE(FileBytes(data), QByteArray("0\t1\n1\t2\n"));
  }

  void savedDataLoadsBackToTheSameTable_data()
  {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QByteArray>("start"); // of the file written
    // The file has X and Y only, no header, and ten significant digits: sin(0.1) =
    // 0.0998334166468... is written as 0.09983341665.
    QTest::newRow("sweep") << "y=sin(x)"
                           << "6.3" << QByteArray("0\t0\n0.1\t0.09983341665\n");
    // At x = 0 the value is -0.5 x 1e20 = -5e+19. The 1e-5 is far below what a double can hold
    // beside it and disappears.
    QTest::newRow("small and large numbers") << "y=(x-0.5)*1e20+1e-5"
                                             << "1" << QByteArray("0\t-5e+19\n0.1\t-4e+19\n");
    // X ends at -1, below its start of 0, so there is no point. An empty start marks this case for
    // the checks below.
    QTest::newRow("empty data set") << "y=x"
                                    << "-1" << QByteArray();
  }

  void savedDataLoadsBackToTheSameTable()
  {
    QFETCH(QString, formula);
    QFETCH(QString, to);
    QFETCH(QByteArray, start);
    Form->EditFce->setText(formula);
    Form->EditDo->setText(to);
    Form->ButtonDataClick();
    WaitForWork();
    QCOMPARE(Recorder->Messages.isEmpty(), !start.isEmpty()); // a range without a point says so
    // Cleared so that the comparison after loading sees only what the load itself reports.
    Recorder->Messages.clear();
    // All seven columns are kept, not just the two that are saved. The network stays the same, so
    // the loaded data must also give the same normalised values, outputs and errors.
    const QStringList before = AllCells();

    Recorder->FileAnswers << Path("data.txt");
    MenuAction(Table()->Menu, QStringLiteral("Uložit data jako..."))->trigger();
    QVERIFY(Recorder->Errors.isEmpty());
    const QByteArray bytes = FileBytes(Path("data.txt"));
    QVERIFY(bytes.startsWith(start));
    // One line for each data row. The empty set is a case of its own because its table still has a
    // row below the header, which must not be written.
    QCOMPARE(bytes.count('\n'), start.isEmpty() ? 0 : Bench.Table.RowCount() - 1);

    Form->EditFce->setText(QStringLiteral("file=") + Path("data.txt"));
    Form->ButtonDataClick();
    WaitForWork();
    // The empty data set makes an empty file, which says so.
    QCOMPARE(Recorder->Messages,
             start.isEmpty()
                 ? QStringList{QStringLiteral("Soubor '%1' je prázdný.").arg(Path("data.txt"))}
                 : QStringList());
    QCOMPARE(AllCells(), before);
  }

  void dataThatCannotBeSavedIsReported()
  {
    // The folder in this path is never created, so the file cannot be opened for writing.
    Recorder->FileAnswers << Path("no such folder/data.txt");
    MenuAction(Table()->Menu, QStringLiteral("Uložit data jako..."))->trigger();
    QCOMPARE(Recorder->Errors,
             QStringList{
                 QStringLiteral("Nelze uložit soubor '%1'.").arg(Path("no such folder/data.txt"))});
  }

  // Both exports -----------------------------------------------------------------------------

  void exportAsksBeforeReplacingAFile_data()
  {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("asked"); // the name the dialog gives
    QTest::addColumn<QString>("file");  // the file then written
    QTest::addColumn<bool>("replace");
    QTest::newRow("table, yes") << "table"
                                << "old.txt"
                                << "old.txt" << true;
    QTest::newRow("table, no") << "table"
                               << "old.txt"
                               << "old.txt" << false;
    QTest::newRow("chart, yes") << "chart"
                                << "old.png"
                                << "old.png" << true;
    QTest::newRow("chart, no") << "chart"
                               << "old.pdf"
                               << "old.pdf" << false;
    // The name typed is "old", but the file in danger is old.png. The question has to come after
    // the extension is added and must name the final file.
    QTest::newRow("chart, .png added") << "chart"
                                       << "old"
                                       << "old.png" << false;
    // A text file typed without an extension gets .txt; one with its own keeps it.
    QTest::newRow("table, .txt added") << "table"
                                       << "old"
                                       << "old.txt" << true;
    QTest::newRow("table, .csv kept") << "table"
                                      << "old.csv"
                                      << "old.csv" << true;
    QTest::newRow("log, yes") << "log"
                              << "old.txt"
                              << "old.txt" << true;
    QTest::newRow("log, .txt added") << "log"
                                     << "old"
                                     << "old.txt" << false;
    // The dot in front makes the file hidden and does not begin an extension, so .txt is still
    // added.
    QTest::newRow("log, hidden name, .txt added") << "log"
                                                  << ".old"
                                                  << ".old.txt" << true;
  }

  void exportAsksBeforeReplacingAFile()
  {
    QFETCH(QString, what);
    QFETCH(QString, asked);
    QFETCH(QString, file);
    QFETCH(bool, replace);
    const QString path = Folder.filePath(file);
    // Three bytes that no real export would produce, which makes it easy to see whether the file
    // was replaced.
    WriteFile(path, "old");
    Recorder->QuestionAnswers << replace;
    Export(what, Folder.filePath(asked));
    QCOMPARE(
        Recorder->Questions,
        QStringList{QStringLiteral("Soubor '%1' již existuje.\nChcete jej nahradit?").arg(path)});
    QVERIFY(Recorder->Errors.isEmpty());
    QCOMPARE(FileBytes(path) == "old", !replace);
    // A replaced file must hold a real export of more than 100 bytes. After a no the three bytes
    // of "old" remain, so anything above 0 will do.
    QVERIFY(FileBytes(path).size() > (replace ? 100 : 0));

    // A new file is written without a question.
    Recorder->Questions.clear();
    // Removed so that the same export now meets a free name. The empty list of questions was
    // prepared above.
    QFile::remove(path);
    Export(what, Folder.filePath(asked));
    QVERIFY(Recorder->Questions.isEmpty());
    QVERIFY(FileBytes(path).size() > 100);
  }

  void tableOverItsDataFileWarnsOfTenDigits()
  {
    const QString data = Path("mine.txt");
    // More digits than the table writes: 0.12345678901234 has fourteen significant digits and
    // 2.000000000001 has thirteen. Saving would lose some of them, and the warning is about that
    // loss.
    const QByteArray numbers = "0.12345678901234\t1.5\n1\t2.000000000001\n";
    WriteFile(data, numbers);
    Form->EditFce->setText(QStringLiteral("file=") + data);
    Form->ButtonDataClick();
    WaitForWork();
    Recorder->QuestionAnswers << false;
    Export(QStringLiteral("table"), data);
    // This wording differs from that of the whole-table export, which warns of the header. Here
    // only the numbers would change.
    QCOMPARE(Recorder->Questions,
             QStringList{QStringLiteral("Soubor '%1' již existuje. Tabulka byla načtena z tohoto "
                                        "souboru; čísla se do něj zapíší zaokrouhlená na deset "
                                        "platných číslic.\nChcete jej nahradit?")
                             .arg(data)});
    QCOMPARE(FileBytes(data), numbers);

    // Saying yes writes the ten digits the user was warned of.
    Recorder->QuestionAnswers << true;
    Export(QStringLiteral("table"), data);
    // The tenth digit of the first number is 0 and is not written, so 0.123456789 remains. The
    // last number rounds to 2.
    QCOMPARE(FileBytes(data), QByteArray("0.123456789\t1.5\n1\t2\n"));
  }

  void exportToAFifoIsRefusedAtOnce_data()
  {
    QTest::addColumn<QString>("what");
    QTest::newRow("table") << "table";
    QTest::newRow("chart") << "chart";
  }

  void exportToAFifoIsRefusedAtOnce()
  {
    QFETCH(QString, what);
    // The .png ending suits both exports: the chart recognises it and the table keeps an extension
    // it is given, so each tries to write to exactly this path.
    const QString fifo = Path("fifo.png");
    // Folder outlives the row, so the second row finds the FIFO already made, and creating it
    // again would fail.
    QVERIFY(QFile::exists(fifo) || mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    Export(what, fifo); // a FIFO opened for writing would wait for a reader for good
    QCOMPARE(Recorder->Errors, QStringList{QStringLiteral("Nelze uložit soubor '%1'.").arg(fifo)});
    // The FIFO must still be one. An export that put a regular file in its place would fail here.
    QVERIFY(QFileInfo(fifo).isFile() == false);
  }

  // The same two kinds of export are tried, so the rows are borrowed from the test above.
  void exportOnAFullDiskKeepsTheOldFile_data() { exportToAFifoIsRefusedAtOnce_data(); }

  void exportOnAFullDiskKeepsTheOldFile()
  {
    QFETCH(QString, what);
    QTemporaryDir disk;
    // Mounting needs privileges the test may not have. It is then skipped, not failed.
    if (mount("tmpfs", QFile::encodeName(disk.path()).constData(), "tmpfs", 0, "size=8k") != 0)
      QSKIP("cannot mount a small tmpfs here (needs root)");
    const QString path = disk.filePath(QStringLiteral("old.png"));
    WriteFile(path, "old");
    // With memory pages of 4 KiB the 8k disk has room for two. old.png takes one and this file the
    // other, so nothing is left for an export.
    WriteFile(disk.filePath(QStringLiteral("filler")), QByteArray(4096, 'f'));
    // From 0 to 6.3 by 0.001 gives about 6300 rows in place of 64.
    Form->EditPo->setText(QStringLiteral("0.001")); // a table and a chart too large for the disk
    Form->ButtonDataClick();
    WaitForWork();
    Export(what, path);
    // The results are gathered here and compared only after the unmount. A failed comparison
    // leaves the function at once and would leave the disk mounted.
    const QStringList errors = Recorder->Errors;
    const QByteArray bytes = FileBytes(path);
    // Hidden files are listed too, so that a temporary file left behind by the failed export would
    // be found.
    const QStringList entries = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    // The detaching unmount works even if something still holds a file open there, and it lets the
    // temporary folder be removed.
    umount2(QFile::encodeName(disk.path()).constData(), MNT_DETACH);
    QCOMPARE(errors, QStringList{QStringLiteral("Nelze uložit soubor '%1'.").arg(path)});
    QCOMPARE(bytes, QByteArray("old"));
    // The inner parentheses keep the macro from splitting the list at its comma. The listing is
    // sorted by name, so filler comes first.
    QCOMPARE(entries, (QStringList{"filler", "old.png"}));
  }

  void columnsShareTheWidthAndShowTenDigitNumbers()
  {
    QTableView *view = Form->StringGridData;
    // A sign, a leading zero and ten significant digits after 0.0 make one of the longest plain
    // numbers a cell has to show.
    const int numberWidth = view->fontMetrics().horizontalAdvance(QStringLiteral("-0.04617379175"));
    // Once narrow and once wide: the columns have to shrink to fit as well as grow to fill.
    for (const QSize size : {QSize(720, 786), QSize(1100, 786)}) {
      Form->resize(size);
      // The layout settles through events, so the widths are read only after these have been
      // handled.
      QCoreApplication::processEvents();
      QCOMPARE(ColumnsWidth(view), view->viewport()->width()); // no grey gap, no scroll bar
      for (int col = 0; col < 7; ++col)
        QVERIFY(view->columnWidth(col) >= numberWidth + 4); // the delegate's 2 + 2 pixels
    }
    // Still at 1100 pixels: seven columns of 140 would take only 980, so the last one must have
    // received its part of the extra width.
    QVERIFY(view->columnWidth(6) > 140);

    // A column the user widened keeps its share when the window grows again.
    view->horizontalHeader()->resizeSection(0, 250);
    Form->resize(1300, 786);
    QCoreApplication::processEvents();
    QCOMPARE(ColumnsWidth(view), view->viewport()->width());
    // The first column must stay more than one and a half times as wide as the second. Widths of
    // 250 and 160 would pass, as 500 > 480; equal widths would not.
    QVERIFY(view->columnWidth(0) * 2 > view->columnWidth(1) * 3);
  }

  // Files dropped on the window ---------------------------------------------------------------

  void droppedDataFileBecomesTheDataSource_data()
  {
    QTest::addColumn<QString>("target");
    QTest::newRow("on the window") << "FormBase";
    QTest::newRow("on the formula box") << "EditFce";
    QTest::newRow("on the table") << "StringGridData";
    QTest::newRow("on the chart") << "Chart";
  }

  void droppedDataFileBecomesTheDataSource()
  {
    QFETCH(QString, target);
    WriteFile(Path("dropped.txt"), "1\t2\n3\t4\n5\t6\n");
    // The window is not its own child, so findChild() would not find it and it is taken directly.
    QWidget *widget =
        target == QLatin1String("FormBase") ? Form.get() : Form->findChild<QWidget *>(target);
    QVERIFY(widget);
    // A scroll area receives drops through its viewport, the inner widget that lies under the
    // mouse. The other targets take them themselves.
    if (auto *view = qobject_cast<QAbstractScrollArea *>(widget))
      widget = view->viewport();
    // DropFile tells whether the drop was accepted; the refusals further down rely on the same
    // result.
    QVERIFY(DropFile(widget, Path("dropped.txt")));
    WaitForWork();
    // A dropped file is the same as typing file= and its path, so the formula box shows where the
    // data came from.
    QCOMPARE(Form->EditFce->text(), QStringLiteral("file=") + Path("dropped.txt"));
    QCOMPARE(Column("X"), QStringList({"1", "3", "5"}));
    QCOMPARE(Column("Y"), QStringList({"2", "4", "6"}));
    // No empty cell in the output column means that every row has been through the network.
    QVERIFY(!Column("Y out").contains(QString())); // evaluated
  }

  void droppedNetworkFileIsLoaded()
  {
    Form->EditFce->setText(QStringLiteral("y=x*x"));
    Form->EditNet->setText(QStringLiteral("1-3-1"));
    Form->ButtonBuildClick();
    WaitForWork();
    Recorder->FileAnswers << Path("net.ini");
    Form->BitBtnSaveClick();
    // One weight is enough to tell the saved network from another of the same shape, since
    // building gives new weights.
    const double weight = Net.Layers[1].Neurons[0].Weight[0];

    // Formula, shape and Auto are all changed, so that what is found after the drop must come from
    // the file.
    Form->EditFce->setText(QStringLiteral("y=sin(x)"));
    Form->EditNet->setText(QStringLiteral("2-3-4"));
    Form->ButtonBuildClick();
    WaitForWork();
    Form->CheckBoxAuto->setChecked(true);
    QVERIFY(DropFile(Form.get(), Path("net.ini")));
    WaitForWork();
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-3-1"));
    // 1 x 3 + 3 x 1 = 6 weights, the shape from the file and not 2-3-4.
    QCOMPARE(Form->LabelSynapse->text(), QStringLiteral("Synapse 6"));
    QCOMPARE(Form->EditFce->text(), QStringLiteral("y=x*x"));
    // The network was saved before any run, so there is no step count to show.
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("?"));
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    // The weight has been through text in the file, so both values are compared as the text
    // FormatReal makes of them and not bit by bit.
    QCOMPARE(ToQt(FormatReal(Net.Layers[1].Neurons[0].Weight[0])), ToQt(FormatReal(weight)));
    QCOMPARE(Form->OpenDialog.FileName, Path("net.ini")); // the next "Načíst" starts there
    QVERIFY(Recorder->FileDialogsAsked.size() == 1);      // the save's only
  }

  void foldersAndOtherAddressesAreRefused()
  {
    const QString formula = Form->EditFce->text();
    // A refused drop must leave the formula alone. Neither a folder nor a path without a file can
    // become a data source.
    QVERIFY(!DropFile(Form.get(), Folder.path()));
    QVERIFY(!DropFile(Form.get(), Path("missing.txt")));
    QCOMPARE(Form->EditFce->text(), formula);
  }

  // The keyboard -------------------------------------------------------------------------------

  void shortcutsClickTheirButtons()
  {
    Form->EditPocet->setText(QStringLiteral("10"));
    // 10 cycles of 64 rows make the 640 steps expected below.
    QTest::keyClick(Form.get(), Qt::Key_F5);
    WaitForRunEnd();
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("640"));

    // F9 evaluates: the labels follow a network changed behind the window's back.
    Net.Build("1-8-1");
    const QString error = Form->LabelChyba->text();
    QTest::keyClick(Form.get(), Qt::Key_F9);
    WaitForWork();
    QVERIFY(Form->LabelChyba->text() != error);

    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
    // No answers are queued, so both dialogs are cancelled. Their order in the list is the order
    // of the keys, loading first.
    QCOMPARE(Recorder->FileDialogsAsked.size(), 2);
    QVERIFY(!Recorder->FileDialogsAsked[0].Save); // "Načíst"
    QVERIFY(Recorder->FileDialogsAsked[1].Save);  // "Uložit"

    // A disabled command's keys do nothing, and neither does its button.
    Form->ActionNaucit->setEnabled(false);
    QVERIFY(!Form->ButtonNaucit->isEnabled());
    QTest::keyClick(Form.get(), Qt::Key_F5);
    QTest::mouseClick(Form->ButtonNaucit, Qt::LeftButton);
    QVERIFY(!Form->Run->Running());
    // The 640 steps from the first run still stand, so neither the key nor the click has trained.
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("640"));
    Form->ActionNaucit->setEnabled(true);
    QVERIFY(Form->ButtonNaucit->isEnabled());
    // Esc with no run or job to stop does nothing.
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    QVERIFY(!Form->Run->Running());

    QCOMPARE(Form->ButtonNaucit->toolTip(), QStringLiteral("Naučit (F5)"));
    QCOMPARE(Form->ButtonVypocet->toolTip(), QStringLiteral("Výpočet (F9)"));
  }

  void enterInTheShapeBoxBuildsAndInTheCycleBoxTrains()
  {
    Form->EditNet->setText(QStringLiteral("2-3-1"));
    QTest::keyClick(Form->EditNet, Qt::Key_Return);
    WaitForWork();
    // 2 x 3 + 3 x 1 = 9 weights.
    QCOMPARE(Form->LabelSynapse->text(), QStringLiteral("Synapse 9"));
    // A newly built network ticks "Start", so the run below counts from 0: 3 x 64 = 192.
    QVERIFY(Form->CheckBoxStart->isChecked());

    Form->EditPocet->setText(QStringLiteral("3"));
    // Key_Enter is the key on the number pad and Key_Return, used above, the main one. The boxes
    // have to react to both.
    QTest::keyClick(Form->EditPocet, Qt::Key_Enter);
    WaitForRunEnd();
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("192"));
    QVERIFY(!Form->CheckBoxStart->isChecked());
  }

  // Qt's own texts ------------------------------------------------------------------------------

  void qtsOwnButtonsSpeakCzech()
  {
    // The box is never shown. Its standard buttons take their texts from the installed
    // translations as soon as they are created.
    QMessageBox box(QMessageBox::Question, QStringLiteral("NiloFce"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Open | QMessageBox::Save);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Zrušit"));
    QCOMPARE(box.button(QMessageBox::Open)->text(), QStringLiteral("Otevřít"));
    QCOMPARE(box.button(QMessageBox::Save)->text(), QStringLiteral("Uložit"));
  }

  void messageBoxesLeaveRoomForTheirCaption()
  {
    int width = 0;
    // Has to be set up before the box opens, because the call below returns only once the box is
    // closed. The timer then fires inside the box's own event loop.
    QTimer::singleShot(0, this, [&width] {
      QWidget *box = QApplication::activeModalWidget();
      // A failure here leaves only the lambda. The width then stays 0 and the checks at the end
      // fail too.
      QVERIFY(box);
      width = box->width();
      // Ends the box's event loop, which lets Error() return and the test go on.
      box->close();
    });
    // The other tests have the Recorder answer in place of dialogs. This one needs the real box,
    // since its size on the screen is what is measured.
    RealDialogs().Error(QStringLiteral("Chyba"));
    QFont title;
    // Measured in bold, so that a title bar with a heavier font is allowed for; the 150 pixels
    // leave room for what stands beside the caption.
    title.setBold(true);
    QVERIFY(width >= 300);
    QVERIFY(width >= QFontMetrics(title).horizontalAdvance(QStringLiteral("NiloFce")) + 150);
  }
};

// As the class is defined in this .cpp file, its moc output must be included after it.
NILO_WINDOW_TEST_MAIN(UiTest)
#include "app_ui_test.moc"
