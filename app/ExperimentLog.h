// The tab "Pokusy": one line per series of training runs from a start-over (or from a load, or
// from other settings), with its settings and results, for the session. Ticked lines lay their
// learning curves over the current one in "Učení"; the lines can be copied as TAB-separated text
// and saved, and removed; a line that began with a start-over can be started again.
#pragma once

#include "Dialogs.h"
#include "Experiment.h"
#include "LearningCurve.h"

#include <QList>
#include <QPointF>
#include <QWidget>
#include <cmath>
#include <optional>

class QAction;
class QPushButton;
class QTableWidget;

struct EXPERIMENT_LINE {
  QString Shape;
  QString Formula, From, To, Step; // the data source's boxes
  double Rate = 0, Momentum = 0, TestShare = 0, ValidationShare = 0;
  EXPERIMENT_TEXTS Learning;    // the learning choices and "Dávka" by name (ExperimentTexts)
  std::optional<uint32_t> Seed; // of its start-over; none for a series without one
  bool Continued = false;       // it goes on from the steps of another series, made with other
                                // settings ("pokračování" in its data and its name)
  double Samples = 0, Error = NAN, TestError = NAN, Seconds = 0;
  QList<CURVE_POINT> Curve; // the learning curve's points
  // "1-8-1, 0.1/0.5, test 20 %, validace 10 %, seed 123" ("..., pokračování"): the legend entry
  // of its curve.
  QString Name() const;
  // "y=sin(x); 0..6.3/0.1", or the formula "file=<name>": the data column's text.
  QString Source() const;
};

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

  const QList<EXPERIMENT_LINE> &Lines() const { return Entries; }
  // The ticked lines other than the current one.
  QList<EXPERIMENT_LINE> Ticked() const;
  void SetTicked(int line, bool ticked);
  // A header line and one line per series, cells separated by TAB.
  QString Text() const;
  void CopyClick();
  void SaveAsClick();
  // "Odstranit": the selected lines go, with their curves; "Vymazat vše": every line goes.
  void RemoveClick();
  void ClearAllClick();
  // "Začít znovu z tohoto pokusu" (its button, and the line's context menu): asks for the selected
  // line's start again, when that line began with a start-over (it has a seed) and restarts are
  // allowed (the window is not busy).
  void RestartClick();
  void AllowRestart(bool allowed);

  QTableWidget *Table;
  FileDialog SaveDialog; // "Uložit pokusy jako..."

signals:
  void TickedChanged();
  void RestartAsked(const EXPERIMENT_LINE &line);

private:
  QList<EXPERIMENT_LINE> Entries;
  int Current = -1;
  QPushButton *Remove, *ClearAll, *Restart;
  QAction *RestartAction;
  bool RestartAllowed = true;

  // The one selected line, or -1.
  int SelectedLine() const;

  void ShowLine(int line);
  void RemoveLines(const QList<int> &lines);
  void EnableButtons();
};
