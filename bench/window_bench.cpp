// Times the window's handlers on Qt's offscreen platform against the bare work they wrap: the
// data generation of a million points against the calculator sweep alone (and how late a 10 ms
// timer's ticks come meanwhile) and the "Diagnostika" tab's pictures of them, the evaluation of a
// large network on all cores against one, a training run against the engine's learning steps
// alone, a long run of a large network against the same training loop without the window, and
// the network file of a large network. Then, on a million rows, how long "Zastavit" takes to end
// the learning and what share of the window's time a long run showing the network on its way
// takes. Then the "Síť" tab's drawing of a small and a large network, the curves of a large
// network's hidden neurons over a million rows, and the share of the window's time of a long run
// that shows such curves on its way. Last, "Série pokusů..." of the default network on all cores
// against one.
#include "Application.h"
#include "Base.h"
#include "Calc.h"
#include "DataChart.h"
#include "DiagnosticsView.h"
#include "Dialogs.h"
#include "DriverWaits.h"
#include "Encoding.h"
#include "EngineTraining.h"
#include "Evaluation.h"
#include "ExperimentLog.h"
#include "LearningCurve.h"
#include "NetFile.h"
#include "NetworkView.h"
#include "NeuronChart.h"
#include "NeuronCurves.h"
#include "Numbers.h"
#include "SweepDialog.h"
#include "Timing.h"
#include "Training.h"
#include "TrainingRun.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <functional>
#include <numeric>
#include <sched.h>
#include <sys/resource.h>

namespace
{
TFormBase *Form; // the window driven

// Seconds that `work` takes, to the end of the window's work it starts (the jobs on the worker
// and the steps chained to them) and with the events it leaves behind (the views' repaints)
// handled.
double Seconds(const std::function<void()> &work)
{
  QElapsedTimer timer;
  timer.start();
  work();
  WaitForWork(*Form);
  QCoreApplication::processEvents();
  return double(timer.nsecsElapsed()) * 1e-9;
}

// The ticks of a 10 ms timer while it lives: the longest gap between two of them, and the time
// the window's thread spent elsewhere beyond the 10 ms it waits for each.
class TickGaps
{
public:
  TickGaps()
  {
    Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer, &QTimer::timeout, [this] {
      const double gap = Since.nsecsElapsed() * 1e-9;
      Since.start();
      Longest = std::max(Longest, gap);
      Busy += std::max(gap - 0.010, 0.0);
    });
    Since.start();
    Timer.start(10);
  }
  double Longest = 0, Busy = 0;

private:
  QTimer Timer;
  QElapsedTimer Since;
};

// The fastest of `runs` timings: the least disturbed by the other work on the machine.
double Fastest(int runs, const std::function<void()> &work)
{
  double best = Seconds(work);
  for (int run = 1; run < runs; ++run)
    best = std::min(best, Seconds(work));
  return best;
}

void SetSource(TFormBase &form, const char *formula, const char *from, const char *to,
               const char *step)
{
  form.EditFce->setText(QString::fromUtf8(formula));
  form.EditOd->setText(QString::fromUtf8(from));
  form.EditDo->setText(QString::fromUtf8(to));
  form.EditPo->setText(QString::fromUtf8(step));
}

// The sweep as the data generation makes it, without the table.
void CalculatorSweep(const std::string &formula, double from, double to, double step)
{
  CALC calc;
  const CALC_PROGRAM program = calc.Compile(formula);
  double sum = 0;
  for (double x = from; x <= to; x += step) {
    calc.Vars.SetValue("x", FormatReal(x));
    calc.ErrorCode = 0;
    calc.Execute(program);
    const std::string &y = calc.Vars.GetValue("y");
    sum += std::clamp(CALC_VAR::TextToNumber(y), -DBL_MAX, DBL_MAX);
  }
  if (sum == 1.2345) // keeps the work from being optimised away
    std::printf("#");
}

// "Naučit", to the end of the run.
void TrainInWindow(TFormBase &form)
{
  form.ButtonNaucitClick();
  WaitForWork(form);
}

// A left click on neuron `neuron` of `layer` in the "Síť" tab's drawing.
void ClickNeuron(NetworkView &view, int layer, int neuron, Qt::KeyboardModifiers keys = {})
{
  const QPointF at = view.NeuronCentre(layer, neuron);
  QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, keys);
  QCoreApplication::sendEvent(&view, &press);
}

long PeakMegabytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}
} // namespace

int main(int argc, char *argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  NiloApplication application(argc, argv);
  Dialogs().Message = [](QWidget *, const QString &, const QString &text) {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  };
  Dialogs().Error = [](const QString &text) {
    std::fprintf(stderr, "error: %s\n", qPrintable(text));
  };
  TFormBase form;
  Form = &form;
  form.resize(720, 786); // the form's size, as a desktop shows it (the offscreen screen is lower)
  form.show();
  WaitForWork(form);
  QCoreApplication::processEvents();

  const double dataDefault = Fastest(5, [&] { form.ButtonDataClick(); });
  std::printf("window task=data-default seconds=%.6f\n", dataDefault);

  // A million points: 0 to 99999.9 by 0.1 (repeated addition drifts: 999,999 of them).
  SetSource(form, "y=sin(x)", "0", "99999.9", "0.1");
  double data1M, longestTickGap;
  {
    const TickGaps ticks;
    data1M = Seconds([&] { form.ButtonDataClick(); });
    longestTickGap = ticks.Longest;
  }
  const double calcOnly = Seconds([] { CalculatorSweep("y=sin(x)", 0, 99999.9, 0.1); });
  std::printf("window task=data-1M seconds=%.3f calc_only_seconds=%.3f ratio=%.2f rows=%d\n",
              data1M, calcOnly, data1M / calcOnly, Bench.Table.RowCount() - 1);
  std::printf("window task=ui-latency longest_tick_gap_seconds=%.3f during=data-1M\n",
              longestTickGap);

  const double evaluate1M = Seconds([&] { form.ButtonVypocetClick(); });
  std::printf("window task=evaluate-1M seconds=%.3f\n", evaluate1M);

  QTemporaryDir folder;
  const QString dataFile = folder.filePath(QStringLiteral("million.txt"));
  {
    QFile file(dataFile);
    if (!file.open(QIODevice::WriteOnly))
      return 1;
    std::string lines;
    for (int i = 0; i < 1000000; ++i)
      lines += FormatReal(i * 0.001) + '\t' + FormatReal(i % 997 * 0.5) + "\r\n";
    file.write(lines.data(), qint64(lines.size()));
  }
  form.EditFce->setText(QStringLiteral("file=") + dataFile);
  const double file1M = Seconds([&] { form.ButtonDataClick(); });
  std::printf("window task=file-1M seconds=%.3f rows=%d\n", file1M, Bench.Table.RowCount() - 1);
  std::printf("window peak_rss_mb=%ld\n", PeakMegabytes());
  // The "Diagnostika" tab brought into view on the million rows: its histogram and regression
  // plot made from the table on the worker and shown.
  const double diagnostics1M = Seconds([&] { form.ChartTabs->setCurrentWidget(form.Diagnostics); });
  std::printf("window task=diagnostics-1M seconds=%.3f\n", diagnostics1M);
  form.ChartTabs->setCurrentWidget(form.Chart);

  // The evaluation of a large network on the million rows, on all cores against one: the
  // threads are kept to one core by the affinity they inherit. Alternated, fastest of three:
  // the machine's other work disturbs both alike.
  Net.Build("1-128-128-1");
  cpu_set_t all, one;
  sched_getaffinity(0, sizeof all, &all);
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  double allCores = 1e9, oneCore = 1e9;
  for (int run = 0; run < 3; ++run) {
    allCores = std::min(allCores, Seconds([&] { form.ButtonVypocetClick(); }));
    sched_setaffinity(0, sizeof one, &one);
    oneCore = std::min(oneCore, Seconds([&] { form.ButtonVypocetClick(); }));
    sched_setaffinity(0, sizeof all, &all);
  }
  std::printf("window task=evaluate-1M-1-128-128-1 all_cores_seconds=%.3f one_core_seconds=%.3f "
              "speedup=%.2f cores=%d\n",
              allCores, oneCore, oneCore / allCores, CPU_COUNT(&all));
  Net.Build("1-8-1"); // the network the window started with, for the training below

  // Training: the defaults (1-8-1, 64 rows, 1000 cycles), each run started over.
  SetSource(form, "y=sin(x)", "0", "6.3", "0.1");
  form.ButtonDataClick();
  WaitForWork(form);
  // Alternated, fastest of many: the machine's other work disturbs both alike.
  double train = 1e9, engineOnly = 1e9;
  for (int run = 0; run < 15; ++run) {
    train = std::min(train, Seconds([&] {
                       form.CheckBoxStart->setChecked(true);
                       TrainInWindow(form);
                     }));
    engineOnly = std::min(engineOnly, Seconds([&] { EngineTraining(Net, Bench.Table, 1000); }));
  }
  std::printf("window task=train-default seconds=%.4f engine_only_seconds=%.4f ratio=%.2f\n", train,
              engineOnly, train / engineOnly);

  // A long run: 1-256-256-1 over 10,000 rows. The window's run (worker thread, progress,
  // curve points, Stop checks, then the evaluation, table and chart that end every run) against
  // the same TrainNetwork loop and evaluation without the window, alternated so that both see
  // the same disturbances.
  SetSource(form, "y=sin(x/1000)", "0", "9999", "1");
  form.EditNet->setText(QStringLiteral("1-256-256-1"));
  form.ButtonBuildClick();
  WaitForWork(form);
  const int longCycles = 6;
  form.EditPocet->setText(QString::number(longCycles));
  double windowRun = 1e9, loopOnly = 1e9;
  int curvePoints = 0;
  for (int run = 0; run < 5; ++run) {
    windowRun = std::min(windowRun, Seconds([&] {
                           form.CheckBoxStart->setChecked(true);
                           TrainInWindow(form);
                         }));
    curvePoints = std::max(curvePoints, form.Curve->graph(0)->dataCount());
    loopOnly = std::min(loopOnly, Seconds([&] {
                          bool start = true;
                          TrainNetwork(Net, TrainingData(Bench.Table, {}), longCycles, start, {});
                          EvaluateTable(Net, Bench.Table);
                        }));
  }
  std::printf("window task=train-1-256-256-1 rows=%d cycles=%d seconds=%.3f "
              "loop_only_seconds=%.3f lost_percent=%.2f curve_points=%d\n",
              Bench.Table.RowCount() - 1, longCycles, windowRun, loopOnly,
              (windowRun / loopOnly - 1) * 100, curvePoints);

  // A million rows of 1-128-128-1: a cycle takes far longer than a stop may. First a long run
  // shown on its way, stopped after a while: the share of the window's time that the run took
  // from it (showing the network on its way: the table's rows in view and the chart; and the
  // progress), seen as the time a 10 ms timer's ticks came late.
  SetSource(form, "y=sin(x)", "0", "99999.9", "0.1");
  form.EditNet->setText(QStringLiteral("1-128-128-1"));
  form.ButtonBuildClick();
  WaitForWork(form);
  form.EditPocet->setText(QStringLiteral("1000"));
  double shownRun, windowBusy;
  {
    form.ButtonNaucitClick();
    const TickGaps ticks;
    RunFor(8000);
    shownRun = form.Run->Seconds();
    windowBusy = ticks.Busy;
  }
  form.ButtonZastavitClick();
  WaitForWork(form);
  std::printf("window task=refresh-share shape=1-128-128-1 rows=%d run_seconds=%.2f "
              "window_busy_seconds=%.4f percent=%.2f\n",
              Bench.Table.RowCount() - 1, shownRun, windowBusy, windowBusy / shownRun * 100);

  // Then "Zastavit" at different points of a run: from the request to the end of the last
  // learning step, which the progress says at once (the evaluation that ends every run comes
  // after).
  std::vector<double> stops;
  for (int stopAfter : {700, 1300, 2100}) {
    form.ButtonNaucitClick();
    RunFor(stopAfter);
    QElapsedTimer stopping;
    stopping.start();
    double stopped = -1;
    const QMetaObject::Connection evaluating =
        QObject::connect(form.Run, &TrainingRun::Progress, [&](double, const QString &text) {
          if (stopped < 0 && text.endsWith(QStringLiteral("vyhodnocuji…")))
            stopped = stopping.nsecsElapsed() * 1e-9;
        });
    form.ButtonZastavitClick();
    WaitForWork(form);
    QObject::disconnect(evaluating);
    stops.push_back(stopped);
  }
  std::sort(stops.begin(), stops.end());
  std::printf("window task=stop-latency seconds=%.4f max_seconds=%.4f shape=1-128-128-1 "
              "rows=%d\n",
              stops[stops.size() / 2], stops.back(), Bench.Table.RowCount() - 1);

  // The network file of a 1-256-256-1 network.
  Net.Build("1-256-256-1");
  const std::string netFile = ToFileSystem(folder.filePath(QStringLiteral("big.ini")));
  int saved = 0;
  const double save = Fastest(3, [&] { saved = SaveToIni(Net, netFile, "bench", ""); });
  std::string name, type, shape;
  const double load = Fastest(3, [&] { LoadFromIni(Net, netFile, name, type, shape); });
  std::printf("netfile shape=1-256-256-1 save_seconds=%.4f load_seconds=%.4f%s\n", save, load,
              saved == 0 && shape == "1-256-256-1" ? "" : " FAILED");

  // The "Síť" tab in view: the network taken and drawn anew, as after every run and refresh.
  form.ChartTabs->setCurrentWidget(form.NetView);
  for (const char *shape : {"1-8-1", "1-256-256-1"}) {
    Net.Build(shape);
    const double draw = Fastest(5, [&] {
      form.NetView->Show(Net);
      form.NetView->repaint();
    });
    std::printf("window task=network-view shape=%s seconds=%.4f matrix=%s\n", shape, draw,
                form.NetView->DrawnAsMatrix(2) ? "yes" : "no");
  }

  // The curves of hidden neurons of 1-256-256-1 over the million rows' X range, a sample for
  // each pixel column of the chart: the library's curves alone, and the tab taking the network
  // and drawing it with them (one neuron of the first hidden layer; every neuron of the last,
  // the output neuron's inputs).
  NetworkView &view = *form.NetView;
  const auto neuronCurves = [&](int layer, int neurons) {
    std::vector<int> chosen(static_cast<size_t>(neurons));
    std::iota(chosen.begin(), chosen.end(), 0);
    const double library =
        Fastest(5, [&] { NeuronCurves(Net, Bench.Table, layer, chosen, view.Curves->width()); });
    const double shown = Fastest(5, [&] {
      view.Show(Net);
      view.repaint();
    });
    std::printf("window task=neuron-curves shape=1-256-256-1 rows=%d layer=%d neurons=%d "
                "samples=%d library_seconds=%.4f seconds=%.4f\n",
                Bench.Table.RowCount() - 1, layer + 1, int(view.Curves->Neurons.size()),
                view.Curves->YOut->dataCount(), library, shown);
  };
  ClickNeuron(view, 1, 0);
  neuronCurves(1, 1);
  ClickNeuron(view, 2, 0);
  ClickNeuron(view, 2, 255, Qt::ShiftModifier);
  neuronCurves(2, 256);

  // The share of the window's time that a long run takes from it with the "Síť" tab in view and
  // the curves of every neuron of the last hidden layer shown on its way, as refresh-share above.
  form.EditNet->setText(QStringLiteral("1-128-128-1"));
  form.ButtonBuildClick();
  WaitForWork(form);
  ClickNeuron(view, 2, 0);
  ClickNeuron(view, 2, 127, Qt::ShiftModifier);
  double curvesRun, curvesBusy;
  {
    form.ButtonNaucitClick();
    const TickGaps ticks;
    RunFor(8000);
    curvesRun = form.Run->Seconds();
    curvesBusy = ticks.Busy;
  }
  form.ButtonZastavitClick();
  WaitForWork(form);
  std::printf("window task=refresh-share-curves shape=1-128-128-1 rows=%d neurons=%d "
              "run_seconds=%.2f window_busy_seconds=%.4f percent=%.2f\n",
              Bench.Table.RowCount() - 1, int(view.Curves->Neurons.size()), curvesRun, curvesBusy,
              curvesBusy / curvesRun * 100);
  // "Série pokusů..." on the default data: 2 momenta x 4 rates of 1-8-1, 5 starts each, 1000
  // cycles, from "Spustit" to the last line in "Pokusy", on all cores against one (the sweep's
  // threads inherit the affinity). Alternated, the median of five each. Last, so that its
  // threads and the core it keeps the window's thread on a while touch no other task.
  form.ChartTabs->setCurrentIndex(0);
  SetSource(form, "y=sin(x)", "0", "6.3", "0.1");
  form.EditNet->setText(QStringLiteral("1-8-1"));
  form.ButtonBuildClick();
  WaitForWork(form);
  const auto sweepSeconds = [&] {
    form.Pokusy->ClearAllClick();
    form.PokusySerieClick();
    SweepDialog &dialog = *form.DialogSerie;
    dialog.List("--shape")->setText(QStringLiteral("1-8-1"));
    dialog.List("--momentum")->setText(QStringLiteral("0.5 0.9"));
    dialog.List("--rate")->setText(QStringLiteral("0.05 0.1 0.2 0.4"));
    dialog.EditCykly->setText(QStringLiteral("1000"));
    dialog.Starts->setValue(5);
    dialog.Runs->setValue(1);
    dialog.EditSeed->setText(QStringLiteral("1"));
    return Seconds([&] { form.SerieSpustitClick(); });
  };
  std::vector<double> sweepAll, sweepOne;
  for (int run = 0; run < 5; ++run) {
    sweepAll.push_back(sweepSeconds());
    sched_setaffinity(0, sizeof one, &one);
    sweepOne.push_back(sweepSeconds());
    sched_setaffinity(0, sizeof all, &all);
  }
  const double sweepAllSeconds = Median(sweepAll), sweepOneSeconds = Median(sweepOne);
  std::printf("window task=sweep grid=2x4 starts=5 series=%lld shape=1-8-1 rows=%d cycles=1000 "
              "all_cores_seconds=%.4f one_core_seconds=%.4f ratio=%.2f cores=%d\n",
              static_cast<long long>(form.Pokusy->Lines().size()), Bench.Table.RowCount() - 1,
              sweepAllSeconds, sweepOneSeconds, sweepOneSeconds / sweepAllSeconds, CPU_COUNT(&all));
  form.Pokusy->ClearAllClick();
  return 0;
}
