// One long step of the bench on a thread of its own: making data (and the order in which the Data
// chart shows it), loading a network file, evaluating the table, making the "Diagnostika" tab's
// points of it, or reading the results of job lines. A job works on the copies it was given and
// touches no widget; its result comes back in a signal on the window's thread, where the window
// takes it into the bench and its views.
// Cancel ends the job at its next row, line or step; a cancelled job's result says so.
#pragma once

#include "Bench.h"
#include "DiagnosticsView.h"
#include "JobFile.h"

#include <QObject>
#include <exception>
#include <functional>
#include <vector>

class QThread;

// What a data job makes: the bench's result, and the new table's rows in the Data chart's order
// (DataChart::Order; sorting a million rows by X takes a while too).
struct DATA_JOB_DONE {
  DATA_MADE Made;
  std::vector<int> ChartOrder;
};

class BenchWorker : public QObject
{
  Q_OBJECT
public:
  explicit BenchWorker(QObject *parent);
  ~BenchWorker() override; // cancels the job in progress and waits for it

  // Each starts its job and returns at once; one job at a time.
  void MakeData(DATA_JOB job);
  void Load(std::string fileName, std::string displayName, FILE_NAMER dataFileName);
  void Answer(ANSWER_JOB job);
  void MakeDiagnostics(DIAGNOSTICS_COLUMNS columns);
  // The results of the job lines in `folder` (ReadResultsFolder).
  void ReadResults(std::string folder, FILE_NAMER displayName);
  void Cancel();
  bool Busy() const { return Thread != nullptr; }

signals:
  // The job's result; the receiver may take its values. Busy is false again.
  void DataMade(DATA_JOB_DONE &done);
  void Loaded(LOADED &loaded);
  void Answered(ANSWERS &answers);
  void DiagnosticsMade(DIAGNOSTICS_POINTS &points);
  void ResultsRead(RESULTS_READ &read);
  // In place of the result: what the job threw (out of memory, say).
  void Failed(std::exception_ptr failure);

private:
  QThread *Thread = nullptr;
  CANCEL Cancelled = false;
  std::function<void()> Report; // emits the result of the job that has ended
  std::exception_ptr Failure;   // what the job threw

  template <class Work> void Start(Work work);
  void ThreadEnded();
};
