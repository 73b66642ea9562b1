/*
 * Runs one job at a time on a new thread and hands its result back by signal. Each public job
 * method wraps its work in a lambda for Start, which keeps the result in shared storage and
 * prepares Report to emit the matching signal. When the thread finishes, ThreadEnded emits that
 * signal, or Failed if the work threw.
 */
#include "BenchWorker.h"

#include "DataChart.h"

#include <QThread>
#include <memory>

BenchWorker::BenchWorker(QObject *parent) : QObject(parent) {}

BenchWorker::~BenchWorker()
{
  if (!Thread)
    return;
  Cancelled = true;
  Thread->wait();
  delete Thread;
}

// Runs `work(cancel)` on a new thread; when it has ended, `Report` emits its result here.
template <class Work> void BenchWorker::Start(Work work)
{
  // Both are reset before the thread exists, so a cancel or failure of the previous job cannot
  // touch this one.
  Cancelled = false;
  Failure = nullptr;
  using RESULT = decltype(work(Cancelled));
  auto result = std::make_shared<RESULT>();
  Thread = QThread::create([this, work = std::move(work), result] {
    try {
      *result = work(Cancelled);
    } catch (...) {
      Failure = std::current_exception();
    }
  });
  Report = [this, result] {
    if constexpr (std::is_same_v<RESULT, DATA_JOB_DONE>)
      emit DataMade(*result);
    else if constexpr (std::is_same_v<RESULT, LOADED>)
      emit Loaded(*result);
    else if constexpr (std::is_same_v<RESULT, ANSWERS>)
      emit Answered(*result);
    else if constexpr (std::is_same_v<RESULT, RESULTS_READ>)
      emit ResultsRead(*result);
    else
      emit DiagnosticsMade(*result);
  };
  connect(Thread, &QThread::finished, this, &BenchWorker::ThreadEnded);
  Thread->start();
}

void BenchWorker::MakeData(DATA_JOB job)
{
  Start([job = std::move(job)](const CANCEL &cancel) {
    DATA_JOB_DONE done{::MakeData(job, &cancel), {}};
    // With Kept set, ChartOrder stays empty and the sort is skipped.
    if (!done.Made.Kept)
      done.ChartOrder = DataChart::Order(done.Made.Table);
    return done;
  });
}

void BenchWorker::Load(std::string fileName, std::string displayName, FILE_NAMER dataFileName)
{
  Start(
      [=](const CANCEL &cancel) { return LoadJob(fileName, displayName, dataFileName, &cancel); });
}

void BenchWorker::Answer(ANSWER_JOB job)
{
  Start([job = std::move(job)](const CANCEL &cancel) { return ::Answer(job, &cancel); });
}

void BenchWorker::MakeDiagnostics(DIAGNOSTICS_COLUMNS columns)
{
  Start([columns = std::move(columns)](const CANCEL &) {
    return DiagnosticsView::PointsOf(columns);
  });
}

void BenchWorker::ReadResults(std::string folder, FILE_NAMER displayName)
{
  Start([folder = std::move(folder), displayName = std::move(displayName)](const CANCEL &) {
    return ReadResultsFolder(folder, displayName);
  });
}

void BenchWorker::Cancel()
{
  Cancelled = true;
}

void BenchWorker::ThreadEnded()
{
  // After the wait the thread no longer writes Failure or the result, so both can be read without
  // a lock.
  Thread->wait();
  delete Thread;
  Thread = nullptr;
  // Report is moved out and Thread is already null, so a slot may start the next job from within
  // the signal without destroying the function being run.
  const std::function<void()> report = std::move(Report);
  if (Failure)
    emit Failed(std::exchange(Failure, nullptr));
  else
    report();
}
