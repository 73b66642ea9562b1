// How good the fit is, in the window: RMSE and R^2 of each row set under the table, the tab
// "Diagnostika" (the histogram of "Chyba" and the regression plot) against the table, and the
// network exported as code.
#include "app_support.h"

#include "ChartExplorer.h"
#include "DiagnosticsView.h"
#include "NetFile.h"
#include "NetworkView.h"
#include "Numbers.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>
#include <string_view>

namespace
{
QAction *MenuAction(const QMenu *menu, const QString &text)
{
  for (QAction *action : menu->actions())
    if (action->text() == text)
      return action;
  qFatal("no menu entry %s", qPrintable(text));
}

QByteArray ReadAll(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The numbers of a column of the table ([data row - 1]).
QList<double> Numbers(const char *header)
{
  QList<double> numbers;
  const int col = Bench.Table.FindHeader(header);
  for (int row = 1; row < Bench.Table.RowCount(); ++row)
    numbers << Bench.Table.Number(col, row);
  return numbers;
}

bool InSet(ROW_SET set, int row)
{
  return RowSetOf(Bench.TestRows, row) == set;
}

// The numbers after `key` in a label's text ("RMSE 0.5, R^2 0.75; Test: ...": "RMSE " gives
// 0.5 and then the test rows').
QList<double> NumbersAfter(const QString &text, const QString &key)
{
  QList<double> numbers;
  for (qsizetype at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1))
    numbers << NumberIn(FromQt(text.mid(at + key.size())));
  return numbers;
}

struct FIT {
  double Rmse, R2, R;
};

// The fit of `yOut` to `y` over a row set, two passes about the means.
FIT FitOf(const QList<double> &y, const QList<double> &yOut, ROW_SET set)
{
  double n = 0, meanY = 0, meanOut = 0;
  for (int i = 0; i < y.size(); ++i)
    if (InSet(set, i + 1))
      ++n, meanY += y[i], meanOut += yOut[i];
  meanY /= n, meanOut /= n;
  double squaresY = 0, squaresOut = 0, products = 0, squaredErrors = 0;
  for (int i = 0; i < y.size(); ++i)
    if (InSet(set, i + 1)) {
      squaresY += (y[i] - meanY) * (y[i] - meanY);
      squaresOut += (yOut[i] - meanOut) * (yOut[i] - meanOut);
      products += (y[i] - meanY) * (yOut[i] - meanOut);
      squaredErrors += (yOut[i] - y[i]) * (yOut[i] - y[i]);
    }
  return {std::sqrt(squaredErrors / n), 1 - squaredErrors / squaresY,
          products / std::sqrt(squaresY * squaresOut)};
}
} // namespace

class DiagnosticsTest : public WindowFixture
{
  Q_OBJECT

  QTemporaryDir Folder;

  DiagnosticsView &View() const { return *Form->Diagnostics; }

  // In view, the pictures are made on the worker.
  void ShowTab(QWidget *page)
  {
    Form->ChartTabs->setCurrentWidget(page);
    WaitForWork();
  }

  // The histogram and the regression plot show the table as it stands: each row set's bars
  // count its rows' "Chyba" in 20 bins from the smallest to the largest error of all rows, its
  // points are its rows' (Y, Y out), each named with R of its rows.
  void ExpectTheTable()
  {
    const QList<double> y = Numbers("Y"), yOut = Numbers("Y out"), error = Numbers("Chyba");
    const auto [smallest, largest] = std::minmax_element(error.begin(), error.end());
    const double width = (*largest - *smallest) / 20;
    for (const ROW_SET set : RowSets) {
      const int s = int(set);
      QList<double> counts(20, 0.0);
      QList<QPointF> points;
      for (int i = 0; i < y.size(); ++i)
        if (InSet(set, i + 1)) {
          counts[std::min(int((error[i] - *smallest) / width), 19)] += 1;
          points << QPointF(y[i], yOut[i]);
        }
      QList<double> shownCounts, keys;
      for (const QCPBarsData &bar : *View().Bars[s]->data())
        shownCounts << bar.value, keys << bar.key;
      QCOMPARE(shownCounts, counts);
      QCOMPARE(keys.first(), *smallest + width / 2);
      QVERIFY(std::fabs(keys.last() - (*largest - width / 2)) < 1e-12);
      QCOMPARE(View().Bars[s]->width(), width);

      QList<QPointF> shownPoints = DrawnPoints(View().Points[s]);
      const auto byY = [](QPointF a, QPointF b) {
        return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y());
      };
      QVERIFY(std::is_sorted(shownPoints.begin(), shownPoints.end(),
                             [](QPointF a, QPointF b) { return a.x() < b.x(); }));
      std::sort(shownPoints.begin(), shownPoints.end(), byY);
      std::sort(points.begin(), points.end(), byY);
      QCOMPARE(shownPoints, points);

      // A set without rows shows nothing and has no R.
      QCOMPARE(View().Points[s]->visible(), !points.isEmpty());
      if (points.isEmpty())
        continue;
      const QString name = View().Points[s]->name();
      QVERIFY2(name.startsWith(ToQt(RowSetName(set)) + QStringLiteral(", R = ")), qPrintable(name));
      const double r = NumberIn(FromQt(name.mid(name.indexOf(QLatin1Char('=')) + 1)));
      QVERIFY2(std::fabs(r - FitOf(y, yOut, set).R) < 1e-8, qPrintable(name));
    }
    // The line Y out = Y across every point.
    double lowest = y.first(), highest = y.first();
    for (int i = 0; i < y.size(); ++i)
      lowest = std::min({lowest, y[i], yOut[i]}), highest = std::max({highest, y[i], yOut[i]});
    QCOMPARE(DrawnPoints(View().Diagonal), (QList<QPointF>{{lowest, lowest}, {highest, highest}}));
  }

  // The Python code's answer to every X of the table, run by python3.
  QList<double> PythonAnswers(const QString &module)
  {
    QByteArray inputs;
    for (double x : Numbers("X"))
      inputs += QByteArray::fromStdString(FormatReal(x)) + '\n';
    WriteFile(Folder.filePath(QStringLiteral("x.txt")), inputs);
    QProcess python;
    python.setStandardInputFile(Folder.filePath(QStringLiteral("x.txt")));
    python.start(QStringLiteral(NILO_PYTHON),
                 {"-c",
                  "import sys; sys.path.insert(0, sys.argv[1]); import " + module +
                      " as n\nfor line in sys.stdin: print(repr(n.nilofce(float(line))))",
                  Folder.path()});
    python.waitForFinished(60000);
    QList<double> answers;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n'))
      if (!line.isEmpty())
        answers << line.toDouble();
    return answers;
  }

private slots:
  void init() { QVERIFY(OpenWindow()); }

  void cleanup() { CloseWindow(); }

  // y = x^2 over 0..1 in steps of 0.05, and a 1-1 network of weight 3 and bias 1.2: Y out is
  // logistic(3 * X norm - 1.2) mapped to Y's range. The label gives RMSE and R^2 of the
  // training rows and, once rows are held out, of the validation and the test rows after them.
  void labelShowsRmseAndRSquaredOfEachRowSet()
  {
    Form->EditFce->setText(QStringLiteral("y=x*x"));
    Form->EditPo->setText(QStringLiteral("0.05"));
    Form->EditDo->setText(QStringLiteral("1"));
    Form->EditNet->setText(QStringLiteral("1-1"));
    Form->ButtonBuildClick();
    WaitForWork();
    Net.Layers[1].Neurons[0].Weight[0] = 3;
    Net.Layers[1].Neurons[0].Bias = 1.2;
    const COLUMN_NUMBERS range = ColumnNumbers(Bench.Table, "Y");
    QList<double> yOut;
    for (double xNorm : Numbers("X norm"))
      yOut << Denormalize(1 / (1 + std::exp(1.2 - 3 * xNorm)), range.Min, range.Max);
    const QList<double> y = Numbers("Y");
    QVERIFY(y.size() >= 20);

    const struct {
      const char *test, *validation;
      std::vector<ROW_SET> sets; // in the label's order
      const char *prefixes;      // of the held-out sets
    } cases[] = {
        {"0", "0", {ROW_SET::Training}, ""},
        {"25", "0", {ROW_SET::Training, ROW_SET::Test}, "; Test: RMSE "},
        {"25", "20", {ROW_SET::Training, ROW_SET::Validation, ROW_SET::Test}, "; Validace: RMSE "}};
    for (const auto &c : cases) {
      Form->EditTestovaci->setText(QLatin1String(c.test));
      Form->EditValidacni->setText(QLatin1String(c.validation));
      Form->CheckBoxStart->setChecked(false);
      Train(QStringLiteral("0")); // takes the shares, learns nothing, evaluates
      const QString label =
          Form->LabelFit->text() + QStringLiteral("; ") + Form->LabelFitHeldOut->text();
      QVERIFY(Form->LabelFit->isVisible());
      const QList<double> rmse = NumbersAfter(label, QStringLiteral("RMSE "));
      const QList<double> r2 = NumbersAfter(label, QStringLiteral("R^2 "));
      const qsizetype sets = qsizetype(c.sets.size());
      QCOMPARE(rmse.size(), sets);
      QCOMPARE(r2.size(), sets);
      QVERIFY2(label.contains(QLatin1String(c.prefixes)), qPrintable(label));
      for (qsizetype s = 0; s < sets; ++s) {
        const FIT fit = FitOf(y, yOut, c.sets[size_t(s)]);
        QVERIFY2(std::fabs(rmse[s] - fit.Rmse) < 1e-9, qPrintable(label));
        QVERIFY2(std::fabs(r2[s] - fit.R2) < 1e-9, qPrintable(label));
      }
    }
  }

  void tabShowsTheTableAndFollowsTheEvaluation()
  {
    Form->EditTestovaci->setText(QStringLiteral("25"));
    Form->EditValidacni->setText(QStringLiteral("20"));
    Train(QStringLiteral("100"));
    QVERIFY(HasRowsOf(Bench.TestRows, TestRow) && HasRowsOf(Bench.TestRows, ValidationRow));
    // Behind another tab the pictures wait; in view they show the table as it stands.
    ShowTab(Form->Diagnostics);
    ExpectTheTable();
    QCOMPARE(View().Histogram->legend->itemCount(), 3);
    QCOMPARE(View().Regression->legend->itemCount(), 4); // and the line Y out = Y

    // In view, each evaluation shows its table.
    const QList<double> before = Numbers("Chyba");
    Train(QStringLiteral("200"));
    QVERIFY(Numbers("Chyba") != before);
    ExpectTheTable();

    // Without held-out rows the training rows alone, in the legends too.
    Form->EditTestovaci->setText(QStringLiteral("0"));
    Form->EditValidacni->setText(QStringLiteral("0"));
    Train(QStringLiteral("1"));
    QVERIFY(Bench.TestRows.empty());
    ExpectTheTable();
    QCOMPARE(View().Histogram->legend->itemCount(), 1);
    QCOMPARE(View().Regression->legend->itemCount(), 2);
    QVERIFY(!View().Bars[int(ROW_SET::Test)]->visible());

    // Brought into view while a job makes new data: made once the data is shown.
    ShowTab(Form->Chart);
    Form->EditFce->setText(QStringLiteral("y=cos(x)"));
    Form->ButtonDataClick();
    QVERIFY(Form->Busy());
    Form->ChartTabs->setCurrentWidget(Form->Diagnostics);
    WaitForWork();
    ExpectTheTable();
  }

  void picturesAreSavedAsTheOtherCharts()
  {
    ShowTab(Form->Diagnostics);
    const struct {
      ChartExplorer *view;
      const char *file;
      QByteArray magic;
    } pictures[] = {{View().HistogramView, "histogram.png", "\x89PNG"},
                    {View().RegressionView, "regrese.pdf", "%PDF"}};
    for (const auto &picture : pictures) {
      Recorder->FileAnswers << Folder.filePath(QLatin1String(picture.file));
      MenuAction(picture.view->Menu, QStringLiteral("Uložit graf jako..."))->trigger();
      QFile file(Folder.filePath(QLatin1String(picture.file)));
      QVERIFY2(file.open(QIODevice::ReadOnly), picture.file);
      const QByteArray bytes = file.readAll();
      QVERIFY(bytes.size() > 1000);
      QVERIFY(bytes.startsWith(picture.magic));
    }
    QVERIFY(Recorder->Errors.isEmpty());
  }

  // The Python code gives every row's "Y out", which the table rounds to ten digits from an X
  // norm rounded to ten digits: to 1e-8 of the Y range. A name ending in neither .c nor .py takes
  // the filter's extension; the name's own decides the language.
  void networkIsExportedAsCode()
  {
    QVERIFY2(!QByteArray(NILO_PYTHON).isEmpty(), "no python3: scripts/setup installs it");
    Train(QStringLiteral("300"));
    Recorder->FileAnswers << Folder.filePath(QStringLiteral("sit.ini"));
    Form->BitBtnSaveClick();

    Recorder->FileAnswers << Folder.filePath(QStringLiteral("sit_kod"));
    Recorder->FilterAnswers << QStringLiteral("Skript Python (*.py)");
    Form->ButtonKod->click();
    QCOMPARE(Recorder->FileDialogsAsked.size(), 2);
    QVERIFY(Recorder->FileDialogsAsked.last().Save);
    const QByteArray code = ReadAll(Folder.filePath(QStringLiteral("sit_kod.py")));
    QVERIFY(code.contains("# Network file: \"" +
                          Folder.filePath(QStringLiteral("sit.ini")).toUtf8() +
                          "\"\n# Shape: 1-8-1\n"));
    const QList<double> answers = PythonAnswers(QStringLiteral("sit_kod")), yOut = Numbers("Y out");
    QCOMPARE(answers.size(), yOut.size());
    const COLUMN_NUMBERS y = ColumnNumbers(Bench.Table, "Y");
    for (int i = 0; i < yOut.size(); ++i)
      QVERIFY2(
          std::fabs(answers[i] - yOut[i]) <= 1e-8 * (y.Max - y.Min),
          qPrintable(
              QStringLiteral("row %1: %2 against %3").arg(i + 1).arg(answers[i]).arg(yOut[i])));

    // A name of its own: C, whatever the filter; the menu of the "Síť" tab runs the same command.
    Recorder->FileAnswers << Folder.filePath(QStringLiteral("sit.c"));
    Recorder->FilterAnswers << QStringLiteral("Skript Python (*.py)");
    MenuAction(Form->NetView->Menu, QStringLiteral("Exportovat síť jako kód..."))->trigger();
    const QByteArray c = ReadAll(Folder.filePath(QStringLiteral("sit.c")));
    QVERIFY(c.startsWith("// nilofce(x): "));
    QVERIFY(c.contains("\ndouble nilofce(double x)\n{\n"));
    QVERIFY(!QFile::exists(Folder.filePath(QStringLiteral("sit.c.py"))));
    QVERIFY(Recorder->Errors.isEmpty());
    QVERIFY(Recorder->Messages.isEmpty());
  }

  void exportRefusesNumbersThatAreNotFiniteAndWaitsForARun()
  {
    Net.Layers[1].Neurons[0].Bias = NAN;
    Form->ButtonKod->click();
    QCOMPARE(Recorder->Messages, QStringList{ToQt(NotFiniteSaveMessage)});
    QVERIFY(Recorder->FileDialogsAsked.isEmpty());

    Form->ButtonBuildClick();
    WaitForWork();
    Form->EditPocet->setText(QStringLiteral("100000000"));
    Form->ButtonNaucitClick();
    QVERIFY(!Form->ActionKod->isEnabled());
    QVERIFY(!Form->ButtonKod->isEnabled());
    Form->ButtonZastavitClick();
    WaitForWork();
    QVERIFY(Form->ButtonKod->isEnabled());
    QCOMPARE(Form->ButtonKod->toolTip(), QStringLiteral("Exportovat síť jako kód..."));
  }
};

NILO_WINDOW_TEST_MAIN(DiagnosticsTest)
#include "app_diagnostics_test.moc"
