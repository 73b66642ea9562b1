// "Série pokusů...": a sweep's lists of values, one per setting a sweep can vary, its number of
// starts and runs, its cycles and the seed its starts are drawn from, with the grid's size shown
// as the lists change. The window opens it with its boxes' values; "Spustit" and "Uložit sérii
// jako úlohy..." ask the window, which reads the sweep (Read) and says what refuses it while
// the dialog stays open.
#pragma once

#include "Sweep.h"

#include <QDialog>
#include <QList>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class SweepDialog : public QDialog
{
  Q_OBJECT
public:
  explicit SweepDialog(QWidget *parent);

  // Shows the dialog over the window and returns at once: each list of one value (or none)
  // shows its box's value in `boxes`, a list of several stays as the last sweep had it; the
  // cycles are `cycles` ("Provést cyklů").
  void Open(const SERIES_TEXTS &boxes, const QString &cycles);
  // The sweep that the fields give: the empty text with `sweep` set; or the message of the
  // field that holds no cycle count or seed (Windows-1250), `sweep` unchanged.
  std::string Read(SWEEP &sweep) const;
  // The list of the setting of nilofce-train option `option` ("--rate").
  QLineEdit *List(const char *option) const;

  QList<QLineEdit *> Lists; // one per SweepSettings() row, in its order
  QLineEdit *EditCykly;
  QSpinBox *Runs, *Starts;
  QLineEdit *EditSeed;
  QPushButton *ButtonNewSeed;
  QLabel *LabelSize; // "Pokusů: 40 (nastavení: 8, startů: 5)"
  QPushButton *ButtonSpustit, *ButtonUlohy;

signals:
  void RunAsked();      // "Spustit", Enter
  void SaveJobsAsked(); // "Uložit sérii jako úlohy..."

private:
  SERIES_TEXTS Boxes;

  void ShowSize();
};
