// The tab "Pokusy": one line per series of training runs from a start-over (or from a load, or
// from other settings), with its settings and results, for the session; the lines of a sweep,
// of a log file and of nilofce-train's results join them. Ticked lines lay their learning
// curves over the current one in "Učení"; the lines sort by any column (a click on its header),
// the best start of each setting shows in bold; they can be copied as TAB-separated text and
// saved, kept whole in a log file that loads again, and removed; a line that began with a
// start-over can be started again.
#pragma once

#include "Dialogs.h"
#include "Experiment.h"
#include "LearningCurve.h"

#include <QList>
#include <QPointF>
#include <QWidget>
#include <cmath>
#include <optional>

class ExperimentModel;
class QAction;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;
struct RUN_LOG_LINE;

struct EXPERIMENT_LINE {
  QString Shape;
  QString Formula, From, To, Step; // the data source's boxes
  double Rate = 0, Momentum = 0, TestShare = 0, ValidationShare = 0;
  EXPERIMENT_TEXTS Learning;    // the learning choices and "Dávka" by name (ExperimentTexts)
  std::optional<uint32_t> Seed; // of its start-over; none for a series without one
  bool Continued = false;       // it goes on from the steps of another series, made with other
                                // settings ("pokračování" in its data and its name)
  double Samples = 0, Error = NAN, TestError = NAN;
  double Seconds = 0;       // NaN when not known (nilofce-train's results)
  QList<CURVE_POINT> Curve; // the learning curve's points
  // "1-8-1, 0.1/0.5, test 20 %, validace 10 %, seed 123" ("..., pokračování"): the legend entry
  // of its curve.
  QString Name() const;
  // "y=sin(x); 0..6.3/0.1", or the formula "file=<name>": the data column's text.
  QString Source() const;
};

// A line as the log file and the sweeps have it, and back: its texts in Windows-1250 (a
// character that code page lacks becomes SUB), each point of its curve with the test rows' error
// beside the training rows' one.
RUN_LOG_LINE LogLine(const EXPERIMENT_LINE &line);
EXPERIMENT_LINE ExperimentLine(const RUN_LOG_LINE &line);

class ExperimentLog : public QWidget
{
  Q_OBJECT
public:
  explicit ExperimentLog(QWidget *parent = nullptr);

  // A new series; the runs that follow add to it until the next one.
  void StartSeries(const EXPERIMENT_LINE &line);
  bool HasSeries() const { return Current >= 0; }
  // The current series has no more runs (a build or a load).
  void EndSeries() { Current = -1; }
  // After a run of the current series: its results and the seconds it took.
  void RunEnded(double samples, double error, double testError, double seconds);
  void AddPoint(const CURVE_POINT &point);
  // Finished series (of a sweep, a log file, results read back), after the lines there are.
  void AddLines(const QList<EXPERIMENT_LINE> &lines);

  // The lines in the order they came, whatever the table's order; the functions below count
  // lines the same way.
  const QList<EXPERIMENT_LINE> &Lines() const;
  // The ticked lines other than the current one.
  QList<EXPERIMENT_LINE> Ticked() const;
  void SetTicked(int line, bool ticked);
  // The best start of its setting (BestOfEachSetting): bold, its tooltip says so.
  bool IsBest(int line) const;
  // The line in row `row` of the table as it is sorted.
  int LineInRow(int row) const;
  // A header line and one line per series in the table's order, cells separated by TAB.
  QString Text() const;
  void CopyClick();
  void SaveAsClick();
  // "Uložit pokusy...": every line with its curve in one file (RunLog.h); "Načíst pokusy...":
  // the lines of such a file are added after those there are.
  void SaveLogClick();
  void LoadLogClick();
  // "Odstranit": the selected lines go, with their curves; "Vymazat vše": every line goes.
  void RemoveClick();
  void ClearAllClick();
  // "Začít znovu z tohoto pokusu" (its button, and the line's context menu): asks for the selected
  // line's start again, when that line began with a start-over (it has a seed) and the window's
  // work allows it.
  void RestartClick();
  // "Načíst výsledky...": asks for a results folder and asks the window to read it.
  void ResultsClick();
  // Whether the commands that train or read into the log may run (the window is not busy):
  // "Začít znovu z tohoto pokusu", "Série pokusů...", "Nejlepší z N startů", "Načíst výsledky...".
  void AllowWork(bool allowed);

  QTableView *Table;
  QSpinBox *BestOfStarts; // the N of "Nejlepší z N startů"
  QAction *SweepAction, *BestOfAction, *ResultsAction;
  FileDialog SaveDialog;    // "Uložit pokusy jako..."
  FileDialog LogDialog;     // "Uložit pokusy..." and "Načíst pokusy..."
  FileDialog ResultsDialog; // "Načíst výsledky...", a folder

signals:
  void TickedChanged();
  void RestartAsked(const EXPERIMENT_LINE &line);
  void SweepAsked();            // "Série pokusů..."
  void BestOfAsked(int starts); // "Nejlepší z N startů"
  void ResultsAsked(const QString &folder);

private:
  ExperimentModel *Model;
  QSortFilterProxyModel *Sorted;
  int Current = -1;
  QPushButton *Remove, *ClearAll;
  QAction *RestartAction;
  bool WorkAllowed = true;

  // The one selected line, or -1.
  int SelectedLine() const;

  void RemoveLines(const QList<int> &lines);
  void EnableButtons();
};
