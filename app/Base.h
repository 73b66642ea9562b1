// Unit Base: the main window TFormBase with its controls and handlers, and the program's globals.
// The handlers read the controls, call the bench (data/Bench.h), show what it returns and
// refresh the views; its long steps run on a worker, and the window takes their results in slots.
#pragma once

#include "Bench.h"
#include "Dialogs.h"

#include <QWidget>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ANSWER_COLUMNS;
struct CURVE_POINT;
struct DATA_JOB_DONE;
struct DIAGNOSTICS_POINTS;
struct EXPERIMENT_LINE;
struct RESULTS_READ;
struct RUN_ANSWERS;
struct RUN_END;
struct SERIES_RESULT;
struct SWEEP;
struct SWEEP_END;
class BenchWorker;
class DataChart;
class DiagnosticsView;
class ElidedLabel;
class DataTableModel;
class ExperimentLog;
class LearningCurve;
class NetworkView;
class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class SweepDialog;
class SweepRun;
class TrainingRun;

class TFormBase : public QWidget
{
  Q_OBJECT
public:
  explicit TFormBase(QWidget *parent = nullptr);
  ~TFormBase() override;

  // Controls and components, in the order of the form. Each widget's objectName is its name.
  QLineEdit *EditNet;
  QLabel *Label1;
  QPushButton *ButtonBuild;
  QTimer *Timer;
  QLabel *ImageIkona;
  QLabel *LabelSynapse;
  QPushButton *BitBtnSave;
  QPushButton *BitBtnLoad;
  FileDialog OpenDialog;
  FileDialog SaveDialog;
  // Under the two: "Exportovat síť jako kód..." (C or Python, by the name or the filter chosen).
  QPushButton *ButtonKod;
  FileDialog CodeDialog;
  QCheckBox *CheckBoxStart;
  QLabel *Label3;
  QLabel *LabelCelkem;
  QLineEdit *EditFce;
  QLabel *Label4;
  QLineEdit *EditOd;
  QLineEdit *EditDo;
  QLineEdit *EditPo;
  QLabel *Label5;
  QLabel *Label6;
  QLabel *Label7;
  QPushButton *ButtonData;
  QTableView *StringGridData;
  QLabel *Label8;
  QLabel *LabelRadky; // beside the title: the data rows of each set (training, test)
  QPushButton *ButtonNaucit;
  QLabel *Label9;
  QLineEdit *EditPocet;
  QProgressBar *ProgressBar;
  QPushButton *ButtonVypocet;
  QLabel *LabelChyba;
  DataChart *Chart; // with its graphs Series1, Series2 and Series3
  QCheckBox *CheckBoxAuto;
  QLabel *LabelChybaNW;
  FileDialog OpenDialogData;
  QPushButton *ButtonSoubor;
  // Under the progress bar: the cycle reached and the time left.
  ElidedLabel *LabelPrubeh;
  // The chart's place holds the tabs: "Data" with Chart, "Učení" with the learning curve,
  // "Pokusy" with the log of the session's series of runs, "Diagnostika" with the pictures of the
  // fit and, last, "Síť" with the network's drawing.
  QTabWidget *ChartTabs;
  LearningCurve *Curve;
  ExperimentLog *Pokusy;
  // The tab "Síť": the network drawn with its weights; it follows the network while in view.
  NetworkView *NetView;
  // The tab "Diagnostika": it follows the evaluation while in view.
  DiagnosticsView *Diagnostics;

  // The experiment's settings, read when a run starts ("Stejný start" beside "Start").
  QLabel *LabelRychlost;
  QLineEdit *EditRychlost; // "Rychlost učení", 0.1
  QLabel *LabelMoment;
  QLineEdit *EditMoment; // "Moment", 0.5
  QLabel *LabelTestovaci;
  QLineEdit *EditTestovaci; // "Testovací data %", 0
  QLabel *LabelTestRows;    // the table's legend of the test rows' tint, beside the box
  QLabel *LabelValidacni;
  QLineEdit *EditValidacni;    // "Validační data %", 0
  QLabel *LabelValidationRows; // the legend of the validation rows' tint, beside the box
  QLabel *LabelCilova;
  QLineEdit *EditCilova; // "Cílová chyba", empty: no goal
  QLabel *LabelMaxSelhani;
  QLineEdit *EditMaxSelhani; // "Max. selhání", 6: the validation stop's cycles without a new best
  QCheckBox *CheckBoxStejnyStart;
  // Beside it, the seed of the last start-over; one typed there (or put back from a line of
  // "Pokusy") is drawn by the next start-over.
  QLineEdit *EditSeed;
  QLabel *LabelChybaTest;  // the test rows' two means, beside the labels of the training rows
  QLabel *LabelFit;        // under those labels: RMSE and R^2 of the training rows,
  QLabel *LabelFitHeldOut; // and under it of the validation and the test rows

  // The learning choices, read when a run starts as the settings above are. Beside the shape:
  // the activation of the hidden layers ("Skryté") and of the output layer ("Výstup") and how a
  // start-over draws the weights ("Váhy"); under rate and momentum: "Metoda učení", the order of
  // the rows ("Pořadí") and Adam's batch ("Dávka"). Each choice lists the values of its CHOICE
  // (Experiment.h), the value's name as the item's data. A box that the chosen method does not
  // use is disabled with its label.
  QLabel *LabelSkryte;
  QComboBox *ComboBoxSkryte;
  QLabel *LabelVystup;
  QComboBox *ComboBoxVystup;
  QLabel *LabelVahy;
  QComboBox *ComboBoxVahy;
  QLabel *LabelMetoda;
  QComboBox *ComboBoxMetoda;
  QLabel *LabelPoradi;
  QComboBox *ComboBoxPoradi;
  QLabel *LabelDavka;
  QLineEdit *EditDavka; // "Dávka", 32
  // "Předvolby": a menu of ActionAproximace ("Aproximace funkce": tanh / linear / Nguyen–Widrow /
  // Levenberg–Marquardt) and ActionVychozi ("Výchozí nastavení": every learning setting back at
  // its default).
  QPushButton *ButtonPredvolby;
  QAction *ActionAproximace;
  QAction *ActionVychozi;
  QComboBox *ChoiceBox(CHOICE choice) const;
  // The settings as the boxes hold them, the choices by their names: what a run reads.
  EXPERIMENT_TEXTS SettingsTexts() const;

  // The commands: each carries its text, keys, tooltip and enabled state, and its button, its
  // keys and, for files, a drop trigger it. A run or a job disables those that could change
  // the network, the data or the run, and the edits that feed them.
  QAction *ActionBuild;  // "Vytvořit síť", Enter in the shape box
  QAction *ActionData;   // "Nová data", Enter in the formula and range boxes, a dropped data file
  QAction *ActionSoubor; // "Načíst data ze souboru..."
  QAction *ActionNaucit; // "Naučit", F5, Enter in the cycle box
  QAction *ActionZastavit; // "Zastavit", Esc: during a run or a job, in place of "Naučit"
  QAction *ActionVypocet;  // "Výpočet", F9
  QAction *ActionSave;     // "Uložit", Ctrl+S
  QAction *ActionLoad;     // "Načíst", Ctrl+O, a dropped network file
  QAction *ActionKod;      // "Exportovat síť jako kód...", also in the menu of the "Síť" tab

  // The training run: on its own thread from ButtonNaucitClick to its Finished signal.
  TrainingRun *Run;
  // The other long steps (making data, loading a network, evaluating), one at a time.
  BenchWorker *Worker;
  // "Série pokusů..." (from "Pokusy") with its dialog, and "Nejlepší z N startů": sweeps on a
  // pool of threads, from the start to their Finished signal.
  SweepDialog *DialogSerie;
  SweepRun *Sweep;
  FileDialog JobsDialog; // "Uložit sérii jako úlohy..."

  // A run, a sweep or a job is in progress, or a step chained to one is still to come; Idle says
  // when it is over.
  bool Busy() const;

  // Handlers.
  void FormCreate();
  void ButtonBuildClick();
  // True when the network was saved.
  bool BitBtnSaveClick();
  void BitBtnLoadClick();
  void TimerTimer();
  void ButtonDataClick();
  // Starts a training run and returns; RunFinished ends it.
  void ButtonNaucitClick();
  // "Zastavit": ends the run (or every run of a sweep, keeping the finished ones) before its next
  // learning step or cancels the job and the steps chained to it, and unticks Auto.
  void ButtonZastavitClick();
  void ButtonVypocetClick();
  // The window never becomes smaller than at its creation: a smaller size is clamped to
  // MinWidth x MinHeight, each direction by itself.
  void FormCanResize(int &NewWidth, int &NewHeight, bool &Resize);
  void ButtonSouborClick();
  // "Začít znovu z tohoto pokusu" on a line of "Pokusy": its shape built, its data made, its
  // settings and seed put back, so that the next "Naučit" with "Start" repeats its start.
  void PokusyRestartClick(const EXPERIMENT_LINE &line);
  void ButtonKodClick();
  // "Série pokusů...": opens its dialog with the boxes' values.
  void PokusySerieClick();
  // The dialog's "Spustit": the sweep it gives, unless refused (said over the dialog, which
  // stays open), runs on every core; each finished series becomes a line of "Pokusy".
  void SerieSpustitClick();
  // The dialog's "Uložit sérii jako úlohy...": the sweep as a job file of nilofce-train lines,
  // their results going into the folder "<name>-výsledky" made beside it.
  void SerieUlohyClick();
  // "Nejlepší z N startů": `starts` starts of the boxes' shape and settings, "Provést cyklů"
  // each, on every core; the one of the lowest error becomes the network, with its seed, and
  // the table is evaluated by it.
  void PokusyNejlepsiClick(int starts);
  // "Načíst výsledky...": the results in `folder` of a job file's lines become lines of "Pokusy".
  void PokusyVysledkyClick(const QString &folder);

  // A file dropped on the window: a network file (.ini) is loaded as "Načíst" loads it, any
  // other file becomes the data source "file=<path>". A drop is taken only while the command
  // it stands for (ActionLoad or ActionData) is enabled.
  void FileDropped(const QString &path);
  QAction *DropCommand(const QString &path) const;

signals:
  // The window's work has ended: every command may run again.
  void Idle();

protected:
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  DataTableModel *TableModel;
  bool FiniteBeforeRun = true; // the network held no nan or inf when the run began
  // The "Diagnostika" tab's pictures are not of the evaluation as it stands.
  bool DiagnosticsStale = true;
  // Where a long run's answers go in the table; made at its first refresh.
  std::unique_ptr<ANSWER_COLUMNS> RunAnswerColumns;
  // Steps chained to a job: the run that waits for the evaluation of its new test rows, and
  // what a loaded network file has to say once its data is shown.
  std::optional<RUN_PLAN> RunAfterAnswers;
  // A series of runs has begun: its next run brings the curve's point before its first step.
  bool SeriesStartDue = false;
  std::string LoadWarning;
  // What the progress label showed before the jobs in progress; shown again after them.
  std::optional<QString> ProgressBeforeJobs;
  // The cycles and seconds of training of the learning curve's runs before the one in progress.
  double CurveCycles = 0, CurveSeconds = 0;
  bool SweepKeepsBest = false; // the sweep in progress is "Nejlepší z N startů"

  void CreateControls();
  void CreateCommands();
  void CreateChart();
  void StartRun();
  void BeginRun(const RUN_PLAN &plan);
  void RunFinished(RUN_END &end);
  void RunFailed();
  void StartJob(const QString &progress);
  void ShowJobEnd(const std::string &message, bool cancelled);
  void DataMade(DATA_JOB_DONE &done);
  void NetworkLoaded(LOADED &loaded);
  void Answered(ANSWERS &answers);
  void JobFailed(std::exception_ptr failure);
  void WorkEnded();
  void ShowBusy(bool busy);
  void ShowStopCommand();
  void ForgetLastRun();
  void AskForAnswers();
  void ShowAnswers(const RUN_ANSWERS &answers);
  void ShowSynapseCount();
  void ShowSeed();
  void ShowEvaluation();
  void ShowTableTitle();
  void ShowNetwork();
  void MakeDiagnostics();
  void FitProgress();
  void DiagnosticsMade(DIAGNOSTICS_POINTS &points);
  void CreateExperimentControls();
  void ShowSettings(const EXPERIMENT_TEXTS &texts);
  void ApplyPresetClick(PRESET preset);
  void ShowMethodBoxes();
  void CreateLearningChoices();
  void ShowOverlays();
  void NewCurve();
  void AddCurvePoint(const CURVE_POINT &point);
  void LoadNetwork(const QString &fileName);
  void ShowProgress(double done, const QString &text);
  bool ReadSweep(SWEEP &sweep);
  void StartSweep(SWEEP sweep, const QString &title, bool keepBest);
  void SweepSeriesDone(std::vector<SERIES_RESULT> &results);
  void SweepFinished(SWEEP_END &end);
  void TakeBestOfStarts(std::vector<SERIES_RESULT> &results);
  void ResultsRead(RESULTS_READ &read);
  bool MayClose();
};

// The bench: the program's one network, the table and its source, the settings, the test rows,
// the last seed and the network file; constructed before the application object.
extern NILO_BENCH Bench;
// The bench's network and the last loaded network file's "Name" and "Type" (Windows-1250).
extern NILO_NETWORK &Net;
extern std::string &IniName;
extern std::string &IniType;
// The main window; null until it is created and after it is gone.
extern TFormBase *FormBase;
// The executable's folder, without a trailing separator (Windows-1250).
extern std::string ExeDir;
// The window's size at creation, its smallest size.
extern int MinWidth;
extern int MinHeight;
