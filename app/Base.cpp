#include "Base.h"

#include "Axes.h"
#include "BenchWorker.h"
#include "ChartExplorer.h"
#include "ChartTips.h"
#include "Commands.h"
#include "DataChart.h"
#include "DataTableModel.h"
#include "DiagnosticsView.h"
#include "ElidedLabel.h"
#include "Encoding.h"
#include "Evaluation.h"
#include "Experiment.h"
#include "ExperimentLog.h"
#include "FileDrop.h"
#include "FormPlaces.h"
#include "Generation.h"
#include "JobFile.h"
#include "LearningCurve.h"
#include "NetFile.h"
#include "NetworkView.h"
#include "Pictures.h"
#include "RefreshRows.h"
#include "SafeFile.h"
#include "Sweep.h"
#include "SweepDialog.h"
#include "SweepRun.h"
#include "TableExplorer.h"
#include "Training.h"
#include "TrainingRun.h"
#include "WindowFont.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <array>
#include <qcustomplot.h>
#include <random>
#include <stdexcept>
#include <string_view>

// Constructed in this order before the application object, destroyed in reverse after it.
NILO_BENCH Bench;
NILO_NETWORK &Net = Bench.Net;
std::string &IniName = Bench.IniName;
std::string &IniType = Bench.IniType;
std::string ExeDir;
TFormBase *FormBase = nullptr;
int MinWidth = 0;
int MinHeight = 0;

namespace
{
QAction *MakeCommand(QWidget *form, const QString &text, const QKeySequence &keys = {},
                     const QIcon &icon = {})
{
  auto *command = new QAction(icon, text, form);
  command->setShortcut(keys);
  command->setToolTip(keys.isEmpty() ? text
                                     : QStringLiteral("%1 (%2)").arg(
                                           text, keys.toString(QKeySequence::NativeText)));
  form->addAction(command); // its keys work anywhere in the window
  return command;
}

// The source edits take a typed comma as a point.
class CommaAsPoint : public QObject
{
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (event->type() != QEvent::KeyPress)
      return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->text() != QLatin1String(","))
      return false;
    QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                    key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(watched, &point);
    return true;
  }
};

// The data rows of each set, those held out when there are any: "Řádky: trénovací 38, validační
// 13, testovací 13".
QString RowCountsText(const DATA_TABLE &table, const TEST_ROWS &testRows)
{
  const int rows = TableHasData(table) ? table.RowCount() - 1 : 0;
  const auto count = [&](char set) {
    return int(std::count(testRows.begin(), testRows.end(), set));
  };
  const int validation = count(ValidationRow), test = count(TestRow);
  QString text = QStringLiteral("Řádky: trénovací %1").arg(rows - validation - test);
  if (validation > 0)
    text += QStringLiteral(", validační %1").arg(validation);
  if (test > 0)
    text += QStringLiteral(", testovací %1").arg(test);
  return text;
}
} // namespace

TFormBase::TFormBase(QWidget *parent) : QWidget(parent)
{
  FormBase = this;
  setObjectName(QStringLiteral("FormBase"));
  setWindowTitle(QStringLiteral("NiloFce"));
  setWindowIcon(NiloIcon());
  setFont(WindowFont());
  resize(DesignWidth, DesignHeight);
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  CreateControls();
  FormCreate();
}

TFormBase::~TFormBase()
{
  // The workers end with the window, before the views they report to.
  delete Run;
  delete Sweep;
  delete Worker;
  if (FormBase == this)
    FormBase = nullptr;
}

void TFormBase::CreateControls()
{
  Label1 = PlaceLabel(this, "Label1",
                      QStringLiteral("Tvar neuronové sítě (např.: 1-5-1, 1 vstup x a 1 výstup y)"));
  LabelSynapse = PlaceLabel(this, "LabelSynapse", QStringLiteral("Synapse 0"));
  EditNet = PlaceEdit(this, "EditNet", QString());
  // A button's caption, tooltip and state come from the command it stands for (ShowCommand).
  ButtonBuild = Place<QPushButton>(this, "ButtonBuild");

  Label4 = PlaceLabel(this, "Label4",
                      QStringLiteral("Funkce (např.: y=sin(x), y=sqrt(x), y=x/2 apod. nebo "
                                     "file=<cesta k souboru> - X a Y oddělené TAB na "
                                     "jednotlivých řádcích)"));
  EditFce = PlaceEdit(this, "EditFce", QStringLiteral("y=sin(x)"));
  ButtonData = Place<QPushButton>(this, "ButtonData");

  Label5 = PlaceLabel(this, "Label5", QStringLiteral("X od"));
  EditOd = PlaceEdit(this, "EditOd", QStringLiteral("0"));
  Label6 = PlaceLabel(this, "Label6", QStringLiteral("X do"));
  EditDo = PlaceEdit(this, "EditDo", QStringLiteral("6.3"));
  Label7 = PlaceLabel(this, "Label7", QStringLiteral("X po"));
  EditPo = PlaceEdit(this, "EditPo", QStringLiteral("0.1"));
  ButtonSoubor = Place<QPushButton>(this, "ButtonSoubor");

  CheckBoxStart = PlaceCheckBox(this, "CheckBoxStart", QStringLiteral("Start"));
  Label9 = PlaceLabel(this, "Label9", QStringLiteral("Provést cyklů"));
  EditPocet = PlaceEdit(this, "EditPocet", QStringLiteral("1000"));
  EditPocet->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,10}")), EditPocet));
  ProgressBar = Place<QProgressBar>(this, "ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);

  Label3 = PlaceLabel(this, "Label3", QStringLiteral("Celkem vzorů"));
  LabelCelkem = PlaceLabel(this, "LabelCelkem", QStringLiteral("0"));
  ButtonNaucit = Place<QPushButton>(this, "ButtonNaucit");
  CheckBoxAuto = PlaceCheckBox(this, "CheckBoxAuto", QStringLiteral("Auto"));
  ButtonVypocet = Place<QPushButton>(this, "ButtonVypocet");

  BitBtnLoad = Place<QPushButton>(this, "BitBtnLoad");
  BitBtnSave = Place<QPushButton>(this, "BitBtnSave");
  ButtonKod = Place<QPushButton>(this, "ButtonKod");
  ImageIkona = Place<QLabel>(this, "ImageIkona");
  ImageIkona->setPixmap(NiloPicture());
  ImageIkona->setToolTip(QStringLiteral("Nilo"));

  Label8 = PlaceLabel(this, "Label8", QStringLiteral("Data (použitá lineární normalizace)"));
  LabelRadky = PlaceLabel(this, "LabelRadky", QString());
  LabelRadky->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  StringGridData = Place<QTableView>(this, "StringGridData");
  TableModel = new DataTableModel(Bench.Table, this);
  StringGridData->setModel(TableModel);
  StringGridData->setItemDelegate(new DataCellDelegate(StringGridData));
  StringGridData->verticalHeader()->hide();
  // Uniform fixed rows: a table of a million rows opens and scrolls without measuring them.
  StringGridData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGridData->verticalHeader()->setMinimumSectionSize(1);
  StringGridData->verticalHeader()->setDefaultSectionSize(GridRowHeight);
  StringGridData->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGridData->horizontalHeader()->setDefaultSectionSize(GridColWidth);
  StringGridData->horizontalHeader()->setFixedHeight(GridRowHeight);
  StringGridData->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGridData->horizontalHeader()->setHighlightSections(false);
  StringGridData->setSelectionMode(QAbstractItemView::ExtendedSelection);
  StringGridData->setSelectionBehavior(QAbstractItemView::SelectItems);
  StringGridData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGridData->setWordWrap(false);
  new TableExplorer(StringGridData, Bench.Table, Bench.TestRows, EditFce);

  LabelChybaNW = PlaceLabel(this, "LabelChybaNW", QStringLiteral("Chyba"));
  LabelChyba = PlaceLabel(this, "LabelChyba", QStringLiteral("Chyba"));
  LabelFit = PlaceLabel(this, "LabelFit", QString());
  LabelFitHeldOut = PlaceLabel(this, "LabelFitHeldOut", QString());
  CreateChart();
  CreateExperimentControls();
  CreateLearningChoices();

  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(100);
  Timer->start();

  OpenDialog.Filter = QStringLiteral("Soubory INI (*.ini)");
  SaveDialog.Filter = QStringLiteral("Soubory INI (*.ini)");
  SaveDialog.Save = true;
  CodeDialog.Filter = QStringLiteral("Zdrojový kód C (*.c);;Skript Python (*.py)");
  CodeDialog.Save = true;
  OpenDialogData.Filter = QStringLiteral("Datové soubory (*.txt);;Všechny soubory (*)");

  // Tab order as the form numbers it; the progress bar and the chart take no focus.
  QWidget *const tabOrder[] = {
      EditNet,       ComboBoxSkryte, ComboBoxVystup, ComboBoxVahy,  ButtonBuild,
      BitBtnSave,    BitBtnLoad,     ButtonKod,      CheckBoxStart, CheckBoxStejnyStart,
      EditSeed,      EditFce,        EditOd,         EditDo,        EditPo,
      ButtonSoubor,  ButtonData,     StringGridData, ButtonNaucit,  EditPocet,
      ProgressBar,   ButtonVypocet,  ChartTabs,      CheckBoxAuto,  EditTestovaci,
      EditValidacni, ComboBoxMetoda, ComboBoxPoradi, EditDavka,     ButtonPredvolby,
      EditRychlost,  EditMoment,     EditCilova,     EditMaxSelhani};
  QWidget *previous = nullptr;
  for (QWidget *control : tabOrder) {
    if (!(control->focusPolicy() & Qt::TabFocus))
      continue;
    if (previous)
      setTabOrder(previous, control);
    previous = control;
  }

  CreateCommands();
}

void TFormBase::CreateCommands()
{
  ActionBuild = MakeCommand(this, QStringLiteral("Vytvořit síť"));
  ActionData = MakeCommand(this, QStringLiteral("Nová data"));
  ActionSoubor = MakeCommand(this, QStringLiteral("Načíst data ze souboru..."));
  ActionNaucit = MakeCommand(this, QStringLiteral("Naučit"), QKeySequence(Qt::Key_F5));
  ActionZastavit = MakeCommand(this, QStringLiteral("Zastavit"), QKeySequence(Qt::Key_Escape));
  ActionVypocet = MakeCommand(this, QStringLiteral("Výpočet"), QKeySequence(Qt::Key_F9));
  ActionSave = MakeCommand(this, QStringLiteral("Uložit"), QKeySequence::Save,
                           style()->standardIcon(QStyle::SP_DialogSaveButton));
  ActionLoad = MakeCommand(this, QStringLiteral("Načíst"), QKeySequence::Open,
                           style()->standardIcon(QStyle::SP_DialogOpenButton));
  ActionKod = MakeCommand(this, QStringLiteral("Exportovat síť jako kód..."), {}, CodeIcon());
  ActionZastavit->setEnabled(false);

  connect(ActionBuild, &QAction::triggered, this, &TFormBase::ButtonBuildClick);
  connect(ActionData, &QAction::triggered, this, &TFormBase::ButtonDataClick);
  connect(ActionSoubor, &QAction::triggered, this, &TFormBase::ButtonSouborClick);
  connect(ActionNaucit, &QAction::triggered, this, &TFormBase::ButtonNaucitClick);
  connect(ActionZastavit, &QAction::triggered, this, &TFormBase::ButtonZastavitClick);
  connect(ActionVypocet, &QAction::triggered, this, &TFormBase::ButtonVypocetClick);
  connect(ActionSave, &QAction::triggered, this, &TFormBase::BitBtnSaveClick);
  connect(ActionLoad, &QAction::triggered, this, &TFormBase::BitBtnLoadClick);
  connect(ActionKod, &QAction::triggered, this, &TFormBase::ButtonKodClick);
  connect(Timer, &QTimer::timeout, this, &TFormBase::TimerTimer);

  ShowCommand(ButtonBuild, ActionBuild);
  ShowCommand(ButtonData, ActionData);
  ShowCommand(ButtonSoubor, ActionSoubor);
  ShowCommand(ButtonNaucit, ActionNaucit);
  ShowCommand(ButtonVypocet, ActionVypocet);
  ShowCommand(BitBtnSave, ActionSave);
  ShowCommand(BitBtnLoad, ActionLoad);
  ShowCommand(ButtonKod, ActionKod);
  NetView->Menu->addSeparator();
  NetView->Menu->addAction(ActionKod);

  // Enter in an edit runs the command it feeds; an edit takes input while its command may run.
  const std::pair<QLineEdit *, QAction *> feeds[] = {
      {EditNet, ActionBuild}, {EditFce, ActionData}, {EditOd, ActionData},
      {EditDo, ActionData},   {EditPo, ActionData},  {EditPocet, ActionNaucit}};
  for (const auto &[edit, command] : feeds) {
    connect(edit, &QLineEdit::returnPressed, command, &QAction::trigger);
    connect(command, &QAction::enabledChanged, edit, &QWidget::setEnabled);
  }
  connect(ActionNaucit, &QAction::enabledChanged, CheckBoxStart, &QWidget::setEnabled);
  // The learning settings are read when a run starts: they stay open during a run, so that a
  // change under Auto takes the next one.
  for (QLineEdit *edit : {EditRychlost, EditMoment, EditDavka, EditTestovaci, EditValidacni,
                          EditCilova, EditMaxSelhani, EditSeed})
    connect(edit, &QLineEdit::returnPressed, ActionNaucit, &QAction::trigger);
  EditNet->setToolTip(QStringLiteral("Enter: Vytvořit síť"));
  EditFce->setToolTip(QStringLiteral(
      "Vzorec y pro x, nebo file=<soubor>. Příkazy se oddělují ';': a=2;y=a*x^2\n"
      "Operátory: + - * / ^ (mocnina), \\ (zbytek), @ (na násobek), % (a%b = a·b/100),\n"
      "{ } (menší, větší z obou), = <> < > <= >= & | (1 nebo 0), a¤n (a na n desetinných míst)\n"
      "Funkce (úhly v radiánech): sin cos tan cotg sinh cosh tanh cotgh asin acos atan,\n"
      "acotg = 1/atan, exp ln log (desítkový), sqr = sqrt (odmocnina), abs, int (dolů),\n"
      "pi(a) = a·π, rnd(n) = náhodné celé číslo od 0 do n-1\n"
      "Enter: Nová data"));
  for (QLineEdit *edit : {EditOd, EditDo, EditPo})
    edit->setToolTip(QStringLiteral("Rozsah X; Enter: Nová data"));
  ActionData->setToolTip(QStringLiteral("Nová data (Enter ve vzorci nebo v rozsahu X)"));
  EditPocet->setToolTip(QStringLiteral("Enter: Naučit"));
  EditRychlost->setToolTip(QStringLiteral(
      "Rychlost učení, větší než 0 (u metody Adam délka jejího kroku); Enter: Naučit"));
  EditMoment->setToolTip(QStringLiteral("Moment, od 0 do méně než 1; Enter: Naučit"));
  auto *commaAsPoint = new CommaAsPoint(this);
  for (QLineEdit *edit : {EditOd, EditDo, EditPo, EditFce})
    edit->installEventFilter(commaAsPoint);

  AcceptFileDrops(
      this, [this](const QString &path) { return DropCommand(path)->isEnabled(); },
      [this](const QString &path) { FileDropped(path); });

  Worker = new BenchWorker(this);
  connect(Worker, &BenchWorker::DataMade, this, &TFormBase::DataMade);
  connect(Worker, &BenchWorker::Loaded, this, &TFormBase::NetworkLoaded);
  connect(Worker, &BenchWorker::Answered, this, &TFormBase::Answered);
  connect(Worker, &BenchWorker::DiagnosticsMade, this, &TFormBase::DiagnosticsMade);
  connect(Worker, &BenchWorker::Failed, this, &TFormBase::JobFailed);
  connect(Worker, &BenchWorker::ResultsRead, this, &TFormBase::ResultsRead);
  Chart->Drawn = [this] { WorkEnded(); }; // a data job's work ends with its chart drawn
  Run = new TrainingRun(this);
  connect(Run, &TrainingRun::Progress, this, [this](double done, const QString &text) {
    ShowProgress(done, text);
    SetLabel(LabelCelkem, ToQt(FormatSampleCount(Run->SampleCount())));
  });
  Sweep = new SweepRun(this);
  connect(Sweep, &SweepRun::Progress, this, &TFormBase::ShowProgress);
  connect(Sweep, &SweepRun::SeriesDone, this, &TFormBase::SweepSeriesDone);
  connect(Sweep, &SweepRun::Finished, this, &TFormBase::SweepFinished);
  DialogSerie = new SweepDialog(this);
  connect(DialogSerie, &SweepDialog::RunAsked, this, &TFormBase::SerieSpustitClick);
  connect(DialogSerie, &SweepDialog::SaveJobsAsked, this, &TFormBase::SerieUlohyClick);
  JobsDialog.Save = true;
  JobsDialog.Filter = QStringLiteral("Soubory úloh (*.txt);;Všechny soubory (*)");
  connect(CheckBoxAuto, &QCheckBox::toggled, this, &TFormBase::ShowStopCommand);
  connect(Run, &TrainingRun::CurvePoint, this,
          [this](double sampleCount, int cycles, double seconds, double error, double testError,
                 double validationError) {
            AddCurvePoint({.Samples = sampleCount,
                           .Error = error,
                           .TestError = testError,
                           .ValidationError = validationError,
                           .Cycles = CurveCycles + cycles,
                           .Seconds = CurveSeconds + seconds});
          });
  connect(Pokusy, &ExperimentLog::TickedChanged, this, &TFormBase::ShowOverlays);
  // A restart builds a network and makes data: it waits, as "Vytvořit síť" does.
  connect(Pokusy, &ExperimentLog::RestartAsked, this, &TFormBase::PokusyRestartClick);
  // So do the sweeps, and reading results, which takes the worker.
  connect(ActionBuild, &QAction::enabledChanged, Pokusy, &ExperimentLog::AllowWork);
  connect(Pokusy, &ExperimentLog::SweepAsked, this, &TFormBase::PokusySerieClick);
  connect(Pokusy, &ExperimentLog::BestOfAsked, this, &TFormBase::PokusyNejlepsiClick);
  connect(Pokusy, &ExperimentLog::ResultsAsked, this, &TFormBase::PokusyVysledkyClick);
  connect(Run, &TrainingRun::RefreshDue, this, &TFormBase::AskForAnswers);
  connect(Run, &TrainingRun::Answered, this, &TFormBase::ShowAnswers);
  connect(Run, &TrainingRun::Finished, this, &TFormBase::RunFinished);
}

void TFormBase::CreateChart()
{
  ChartTabs = Place<QTabWidget>(this, "ChartTabs");
  ChartTabs->setDocumentMode(true);
  // The run's progress in the tab row's free width, its right edge at the table's; cut short,
  // the whole text in its tooltip, where the width (FitProgress) is too small for it.
  LabelPrubeh = new ElidedLabel(ChartTabs);
  LabelPrubeh->setObjectName(QStringLiteral("LabelPrubeh"));
  LabelPrubeh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelPrubeh->setContentsMargins(0, 0, TabsPlace.width() - (GridPlace.left() + GridPlace.width()),
                                  0);
  LabelPrubeh->setToolTip(
      QStringLiteral("Chyba posledních kroků: průměr |Y norm − odpověď| kroků učení od minulého "
                     "zobrazení, každá odpověď před svým krokem. Chyba sítě je Chyba Y norm out "
                     "vyhodnocení po běhu."));
  ChartTabs->setCornerWidget(LabelPrubeh, Qt::TopRightCorner);
  FitProgress();
  Chart = new DataChart(Bench.Table, Bench.TestRows, ChartTabs);
  ChartTabs->addTab(Chart, QStringLiteral("Data"));
  Curve = new LearningCurve;
  ChartTabs->addTab(Curve, QStringLiteral("Učení"));
  Pokusy = new ExperimentLog;
  ChartTabs->addTab(Pokusy, QStringLiteral("Pokusy"));
  NetView = new NetworkView(Bench.Table);
  Diagnostics = new DiagnosticsView;
  ChartTabs->addTab(Diagnostics, QStringLiteral("Diagnostika"));
  ChartTabs->addTab(NetView, QStringLiteral("Síť"));
  NetView->MarkedInput = [this](double &x, double &xNorm) {
    const int row = Chart->Tips->MarkedRow();
    x = Bench.Table.Number(Bench.Table.FindHeader("X"), row);
    xNorm = Bench.Table.Number(Bench.Table.FindHeader("X norm"), row);
    return row > 0;
  };
  connect(ChartTabs, &QTabWidget::currentChanged, this, &TFormBase::ShowNetwork);
  connect(ChartTabs, &QTabWidget::currentChanged, this, &TFormBase::MakeDiagnostics);
  WriteNumbersAsTable(Curve);
  AddNearestPointTips(Curve, QStringLiteral("Chyba"));
}

// The settings in the free space of the form, none of its controls moved: the test and
// validation shares left of "Start" and the cycle count, "Stejný start" above "Start", rate,
// momentum, the goal and the validation stop's maximum of failures in the row above the table.
void TFormBase::CreateExperimentControls()
{
  CheckBoxStejnyStart = PlaceCheckBox(this, "CheckBoxStejnyStart", QStringLiteral("Stejný start"));
  CheckBoxStejnyStart->setToolTip(
      QStringLiteral("Se zaškrtnutým Start vylosuje další Naučit tytéž váhy jako minulý start "
                     "(při stejném tvaru sítě); bez Start se současná síť učí dál"));
  EditSeed = PlaceEdit(this, "EditSeed", QString());
  EditSeed->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), EditSeed));
  EditSeed->setPlaceholderText(QStringLiteral("seed"));
  EditSeed->setToolTip(
      QStringLiteral("Seed, z něhož start vylosoval váhy; napsaný seed vylosuje další Naučit se "
                     "Start (celé číslo od 0 do 4294967295); Enter: Naučit"));
  LabelRychlost = PlaceLabel(this, "LabelRychlost", QStringLiteral("Rychlost učení"));
  EditRychlost = PlaceEdit(this, "EditRychlost", QStringLiteral("0.1"));
  LabelMoment = PlaceLabel(this, "LabelMoment", QStringLiteral("Moment"));
  EditMoment = PlaceEdit(this, "EditMoment", QStringLiteral("0.5"));
  LabelTestovaci = PlaceLabel(this, "LabelTestovaci", QStringLiteral("Testovací data %"));
  EditTestovaci = PlaceEdit(this, "EditTestovaci", QStringLiteral("0"));
  LabelTestRows = PlaceSwatch(this, "LabelTestRows", DataTableModel::TestRowColour,
                              QStringLiteral("testovací řádky"));
  LabelValidacni = PlaceLabel(this, "LabelValidacni", QStringLiteral("Validační data %"));
  EditValidacni = PlaceEdit(this, "EditValidacni", QStringLiteral("0"));
  LabelValidationRows =
      PlaceSwatch(this, "LabelValidationRows", DataTableModel::ValidationRowColour,
                  QStringLiteral("validační řádky"));
  LabelCilova = PlaceLabel(this, "LabelCilova", QStringLiteral("Cílová chyba"));
  EditCilova = PlaceEdit(this, "EditCilova", QString());
  EditCilova->setToolTip(
      QStringLiteral("Běh skončí po cyklu, po kterém je chyba Y norm out trénovacích řádků "
                     "(vyhodnocených po každém cyklu) nejvýše tato hodnota; prázdné = bez cíle; "
                     "Enter: Naučit"));
  LabelMaxSelhani = PlaceLabel(this, "LabelMaxSelhani", QStringLiteral("Max. selhání"));
  EditMaxSelhani = PlaceEdit(this, "EditMaxSelhani", QString::number(DefaultMaxFails));
  EditMaxSelhani->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,10}")), EditMaxSelhani));
  EditMaxSelhani->setToolTip(
      QStringLiteral("S validačními řádky (vyhodnocenými po každém cyklu) běh skončí po tolika "
                     "cyklech po sobě bez nové nejmenší chyby Y norm out validačních řádků a síť "
                     "je pak ta z nejlepšího cyklu (celé číslo od 1); Enter: Naučit"));
  EditTestovaci->setToolTip(
      QStringLiteral("Tolik procent řádků se neučí; jejich chyba ukazuje, jak síť zobecňuje; "
                     "Enter: Naučit"));
  EditValidacni->setToolTip(
      QStringLiteral("Tolik procent řádků (ze zbylých po testovacích) se neučí; když se jejich "
                     "chyba nezlepší po Max. selhání cyklů, běh skončí s vahami nejlepšího cyklu; "
                     "Enter: Naučit"));
  LabelChybaTest = PlaceLabel(this, "LabelChybaTest", QString());
  LabelChybaTest->hide();
  TableModel->ShowTestRows(&Bench.TestRows);
}

// The learning choices in the shape's row and in a row of their own under rate and momentum,
// with the presets at its right edge.
void TFormBase::CreateLearningChoices()
{
  LabelSkryte = PlaceLabel(this, "LabelSkryte", QStringLiteral("Skryté"));
  ComboBoxSkryte = PlaceChoice(this, "ComboBoxSkryte", CHOICE::HiddenActivation);
  ComboBoxSkryte->setToolTip(QStringLiteral("Aktivace neuronů skrytých vrstev"));
  LabelVystup = PlaceLabel(this, "LabelVystup", QStringLiteral("Výstup"));
  ComboBoxVystup = PlaceChoice(this, "ComboBoxVystup", CHOICE::OutputActivation);
  ComboBoxVystup->setToolTip(
      QStringLiteral("Aktivace výstupní vrstvy: logistická dává 0 až 1, lineární jakékoli číslo"));
  LabelVahy = PlaceLabel(this, "LabelVahy", QStringLiteral("Váhy"));
  ComboBoxVahy = PlaceChoice(this, "ComboBoxVahy", CHOICE::InitialWeights);
  ComboBoxVahy->setToolTip(
      QStringLiteral("Jak start (Naučit se Start) vylosuje váhy: každou náhodně od −1 do 1, nebo "
                     "skryté vrstvy podle Nguyena a Widrowa"));
  LabelMetoda = PlaceLabel(this, "LabelMetoda", QStringLiteral("Metoda učení"));
  ComboBoxMetoda = PlaceChoice(this, "ComboBoxMetoda", CHOICE::Method);
  ComboBoxMetoda->setToolTip(
      QStringLiteral(
          "On-line BP: zpětné šíření po řádcích s rychlostí učení a momentem\n"
          "RPROP: jedna změna za cyklus ze sklonu chyby přes všechny řádky, bez rychlosti\n"
          "Adam: změna po každé dávce řádků, rychlost učení je délka kroku\n"
          "Levenberg–Marquardt: jedna změna za cyklus z Jacobiho matice všech řádků; nejrychlejší "
          "pro malé sítě (nejvýše %1 vah)")
          .arg(NILO_TRAINER::MaxLevenbergMarquardtWeights));
  LabelPoradi = PlaceLabel(this, "LabelPoradi", QStringLiteral("Pořadí"));
  ComboBoxPoradi = PlaceChoice(this, "ComboBoxPoradi", CHOICE::Order);
  ComboBoxPoradi->setToolTip(
      QStringLiteral("Pořadí řádků v cyklu (On-line BP a Adam): tabulky, nebo v každém cyklu "
                     "nové zamíchané ze seedu startu"));
  LabelDavka = PlaceLabel(this, "LabelDavka", QStringLiteral("Dávka"));
  EditDavka = PlaceEdit(this, "EditDavka", ToQt(EXPERIMENT_TEXTS().AdamBatch));
  EditDavka->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,10}")), EditDavka));
  EditDavka->setToolTip(
      QStringLiteral("Řádků v jedné dávce metody Adam, celé číslo od 1; Enter: Naučit"));

  ButtonPredvolby = Place<QPushButton>(this, "ButtonPredvolby");
  ButtonPredvolby->setText(QStringLiteral("Předvolby"));
  auto *presets = new QMenu(ButtonPredvolby);
  ActionAproximace = presets->addAction(QStringLiteral("Aproximace funkce"), this, [this] {
    ApplyPresetClick(PRESET::FunctionApproximation);
  });
  ActionAproximace->setToolTip(QStringLiteral(
      "Skryté tanh, výstup lineární, váhy Nguyen–Widrow, metoda Levenberg–Marquardt"));
  ActionVychozi = presets->addAction(QStringLiteral("Výchozí nastavení"), this,
                                     [this] { ApplyPresetClick(PRESET::Defaults); });
  ActionVychozi->setToolTip(
      QStringLiteral("Metoda, rychlost učení, moment, aktivace, váhy, pořadí a dávka zpět na "
                     "výchozí hodnoty"));
  presets->setToolTipsVisible(true);
  ButtonPredvolby->setMenu(presets);
  ButtonPredvolby->setToolTip(
      QStringLiteral("Nastaví učení jedním klepnutím; platí od dalšího Naučit (váhy od startu)"));
  connect(ComboBoxMetoda, &QComboBox::currentIndexChanged, this, &TFormBase::ShowMethodBoxes);
  ShowMethodBoxes();
}

QComboBox *TFormBase::ChoiceBox(CHOICE choice) const
{
  QComboBox *const boxes[] = {ComboBoxMetoda, ComboBoxSkryte, ComboBoxVystup, ComboBoxVahy,
                              ComboBoxPoradi};
  return boxes[static_cast<int>(choice)];
}

// The boxes the chosen method uses are open, the others disabled: rate and momentum are
// on-line back-propagation's (the rate Adam's step too), the batch Adam's, and the order matters
// only to the methods that take the rows one by one or in batches.
void TFormBase::ShowMethodBoxes()
{
  const auto method = TRAINING_METHOD(ComboBoxMetoda->currentIndex());
  const bool online = method == TRAINING_METHOD::Online, adam = method == TRAINING_METHOD::Adam;
  const std::pair<std::array<QWidget *, 2>, bool> boxes[] = {
      {{LabelRychlost, EditRychlost}, online || adam},
      {{LabelMoment, EditMoment}, online},
      {{LabelPoradi, ComboBoxPoradi}, online || adam},
      {{LabelDavka, EditDavka}, adam}};
  for (const auto &[controls, used] : boxes)
    for (QWidget *control : controls)
      control->setEnabled(used);
}

void TFormBase::ApplyPresetClick(PRESET preset)
{
  EXPERIMENT_TEXTS texts = SettingsTexts();
  ApplyPreset(preset, texts);
  ShowSettings(texts);
}

void TFormBase::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  for (const FORM_PLACE &place : FormPlaces)
    if (place.Follows != FOLLOWS::Nothing)
      Put(findChild<QWidget *>(QLatin1String(place.Name), Qt::FindDirectChildrenOnly), size());
  FitProgress();
}

// The progress takes the tab row's width that the tabs' titles leave, as far from the last title
// as the table is from the window's left edge.
void TFormBase::FitProgress()
{
  LabelPrubeh->setFixedWidth(
      std::max(ChartTabs->width() - ChartTabs->tabBar()->sizeHint().width() - GridPlace.left(), 0));
}

void TFormBase::FormCanResize(int &NewWidth, int &NewHeight, [[maybe_unused]] bool &Resize)
{
  if (NewWidth < MinWidth)
    NewWidth = MinWidth;
  if (NewHeight < MinHeight)
    NewHeight = MinHeight;
}

void TFormBase::FormCreate()
{
  // The form's size is the smallest, unless the screen's free area is smaller: then the window
  // fits it, frame and all, and the table and the chart give way (resizeEvent).
  MinWidth = width();
  MinHeight = height();
  if (const QScreen *screen = this->screen()) {
    const QRect room = screen->availableGeometry();
    const QSize frame =
        frameGeometry().size() == size() ? FrameAllowance : frameGeometry().size() - size();
    MinWidth = std::min(MinWidth, room.width() - frame.width());
    MinHeight = std::min(MinHeight, room.height() - frame.height());
    if (MinWidth < width() || MinHeight < height()) {
      resize(MinWidth, MinHeight);
      move(room.topLeft() + QPoint(room.width() - width() - frame.width(),
                                   room.height() - height() - frame.height()) /
                                2);
    }
  }
  int smallestWidth = 0, smallestHeight = 0;
  bool resize = true;
  FormCanResize(smallestWidth, smallestHeight, resize);
  setMinimumSize(smallestWidth, smallestHeight);

  SeedRandomWeightsFromClock();
  const QString exeDir = QCoreApplication::applicationDirPath();
  ExeDir = FromQt(exeDir);
  // Where nothing can be saved (an installed program's folder) the dialogs start in the user's
  // documents; afterwards they offer the file last used.
  OpenDialog.InitialDir = FirstFolderForFiles(exeDir);
  SaveDialog.InitialDir = OpenDialog.InitialDir;
  EditNet->setText(QStringLiteral("1-8-1"));
  ButtonBuildClick();
  Bench.NetworkChanged = false; // the program's own start-up network: closing loses nothing
}

void TFormBase::ButtonBuildClick()
{
  // A shape that makes no network that learns is refused: the network the user had stays, and
  // the box shows its shape again.
  if (const std::string problem = Bench.Build(FromQt(EditNet->text())); !problem.empty()) {
    ShowMessage(this, ToQt(problem));
    EditNet->setText(ToQt(Net.Shape));
    return;
  }
  CheckBoxStart->setChecked(true);
  ShowSynapseCount();
  SetLabel(LabelCelkem, ToQt(Bench.SampleCountText()));
  NewCurve();
  Pokusy->EndSeries();
  ForgetLastRun();
  ButtonDataClick();
}

// The seed box shows the last seed as a seed not typed: the next start-over draws as
// "Stejný start" says.
void TFormBase::ShowSeed()
{
  EditSeed->setText(Bench.LastSeed ? QString::number(*Bench.LastSeed) : QString());
}

void TFormBase::PokusyRestartClick(const EXPERIMENT_LINE &line)
{
  if (!line.Seed || !ActionBuild->isEnabled())
    return;
  // The settings as texts that read back as the very numbers the line's runs used.
  const auto number = [](double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
  };
  EXPERIMENT_TEXTS texts = line.Learning;
  texts.Rate = FromQt(number(line.Rate));
  texts.Momentum = FromQt(number(line.Momentum));
  texts.TestShare = FromQt(number(line.TestShare));
  texts.ValidationShare = FromQt(number(line.ValidationShare));
  // The goal and the maximum of failures are no settings of the line's steps.
  texts.Goal = FromQt(EditCilova->text());
  texts.MaxFails = FromQt(EditMaxSelhani->text());
  ShowSettings(texts);
  EditFce->setText(line.Formula);
  EditOd->setText(line.From);
  EditDo->setText(line.To);
  EditPo->setText(line.Step);
  EditNet->setText(line.Shape);
  ButtonBuildClick(); // the shape, "Start" ticked, the data made
  // Put back as if typed: the next start-over draws it whatever "Stejný start" says.
  EditSeed->setText(QString::number(*line.Seed));
  EditSeed->setModified(true);
}

void TFormBase::ShowSynapseCount()
{
  SetLabel(LabelSynapse, QStringLiteral("Synapse %1").arg(Net.SynapseCount));
  ShowNetwork();
}

// The drawing follows the network while its tab is in view: a copy of a large one costs. During
// a run it shows the network the run started from until the run's next refresh brings a copy.
void TFormBase::ShowNetwork()
{
  if (ChartTabs->currentWidget() == NetView)
    NetView->Show(Net);
}

namespace
{
// The data file that "file=<name>" in the formula box names, as the file functions take it: by
// the box's own text, not by its Windows-1250 form, so that a name with other characters (a
// picked or dropped "данные.txt", or one typed) opens as it reads.
FILE_NAMER FileNamer(const QString &formula)
{
  return [formula](const std::string &name) {
    if (formula.startsWith(QLatin1String("file=")) && FromQt(formula.mid(5)) == name)
      return ToFileSystem(formula.mid(5));
    return FileSystemName(name);
  };
}
} // namespace

void TFormBase::ButtonDataClick()
{
  const DATA_SOURCE source{FromQt(EditFce->text()), FromQt(EditOd->text()), FromQt(EditDo->text()),
                           FromQt(EditPo->text())};
  StartJob(source.NamesFile() ? QStringLiteral("Načítám data…") : QStringLiteral("Vytvářím data…"));
  // The graphs let go of their points while new data is made beside the table shown (with a
  // million rows, the old table, the new one and the old points would take past 200 MB:
  // window_bench's peak_rss_mb line); they are made again of the table taken or kept.
  Chart->LetGoOfPoints();
  Worker->MakeData(Bench.DataJob(source, FileNamer(EditFce->text()), FromQt(EditTestovaci->text()),
                                 FromQt(EditValidacni->text())));
}

void TFormBase::DataMade(DATA_JOB_DONE &done)
{
  DATA_MADE &made = done.Made;
  ShowJobEnd(made.Message, made.Cancelled);
  // An unreadable data file or a cancelled job: the window goes on showing what it showed (the
  // chart its table's points again), but for a new network's data that could not be made: the
  // network evaluates the table before it, and the title says whose table it is. After a failed
  // generation, the rows made before the error are shown as they stand.
  if (made.Kept) {
    const bool evaluate = Bench.TakeData(std::move(made)).Evaluate;
    ShowTableTitle();
    Chart->ShowPoints();
    if (evaluate) {
      ButtonVypocetClick();
      return;
    }
  } else {
    TableModel->BeginReset();
    const std::string note = Bench.TakeData(std::move(made)).Note;
    TableModel->EndReset();
    Chart->NewData(std::move(done.ChartOrder));
    Chart->ShowPoints();
    Diagnostics->NewData();
    ShowEvaluation();
    ForgetLastRun();
    if (!note.empty())
      ShowMessage(this, ToQt(note));
  }
  WorkEnded();
}

void TFormBase::ButtonSouborClick()
{
  if (!OpenDialogData.Execute(this))
    return;
  // The formula box names the file without its folder: that folder becomes the current one,
  // so that the name opens the file picked.
  const QFileInfo file(OpenDialogData.FileName);
  QDir::setCurrent(file.absolutePath());
  EditFce->setText(QStringLiteral("file=") + file.fileName());
  ButtonDataClick();
}

void TFormBase::ButtonVypocetClick()
{
  StartJob(QStringLiteral("Vyhodnocuji…"));
  Worker->Answer(Bench.AnswerJob());
}

void TFormBase::Answered(ANSWERS &answers)
{
  ShowJobEnd({}, answers.Cancelled);
  if (answers.Cancelled) {
    RunAfterAnswers.reset();
  } else {
    Bench.TakeAnswers(std::move(answers));
    TableModel->CellsChanged();
    Chart->ShowAnswers();
    ShowEvaluation();
  }
  if (RunAfterAnswers)
    BeginRun(*std::exchange(RunAfterAnswers, std::nullopt));
  WorkEnded();
}

// The labels and the drawing show the bench's evaluation of its table (and the chart, which the
// callers fill, its points).
void TFormBase::ShowEvaluation()
{
  const EVALUATION_RESULT &result = Bench.Evaluation;
  SetLabel(LabelChyba, ToQt(result.LabelChyba));
  SetLabel(LabelChybaNW, ToQt(result.LabelChybaNW));
  SetLabel(LabelChybaTest, ToQt(result.LabelTest));
  SetLabel(LabelFit, ToQt(result.LabelFit));
  SetLabel(LabelFitHeldOut, ToQt(result.LabelFitHeldOut));
  const bool test = HasRowsOf(Bench.TestRows, TestRow);
  LabelChybaTest->setVisible(test);
  LabelTestRows->setVisible(test);
  LabelValidationRows->setVisible(HasRowsOf(Bench.TestRows, ValidationRow));
  ShowTableTitle();
  SetLabel(LabelRadky, RowCountsText(Bench.Table, Bench.TestRows));
  ShowNetwork();
  DiagnosticsStale = true; // made when the work that showed it has ended (WorkEnded)
}

// The pictures of the fit follow the evaluation while their tab is in view, made on the worker
// once it is free: made from the whole table, they would cost every evaluation of a large one,
// and made here they would keep the window from answering for a tenth of a second.
void TFormBase::MakeDiagnostics()
{
  if (!DiagnosticsStale || ChartTabs->currentWidget() != Diagnostics || Worker->Busy())
    return;
  DiagnosticsStale = false;
  ShowBusy(true);
  Worker->MakeDiagnostics(DiagnosticsView::Columns(Bench.Table, Bench.TestRows));
}

void TFormBase::DiagnosticsMade(DIAGNOSTICS_POINTS &points)
{
  // A run that ended meanwhile has evaluated the table anew: its pictures follow.
  if (!DiagnosticsStale)
    Diagnostics->Show(points, Bench.Evaluation.Fits);
  WorkEnded();
}

// The table's title says when the table is not the network's data: the data of a network built
// or loaded could not be made, and the table is the one before it.
void TFormBase::ShowTableTitle()
{
  const bool before = Bench.TableBeforeNetwork;
  SetLabel(Label8, before ? QStringLiteral("Předchozí data (ne data sítě)")
                          : QStringLiteral("Data (použitá lineární normalizace)"));
  Label8->setToolTip(before ? QStringLiteral("Data sítě se nepodařilo vytvořit: tabulka je ta z "
                                             "doby před sítí. Nová data ji nahradí.")
                            : QString());
}

// "Rychlost učení", "Moment", "Testovací data %", "Cílová chyba", "Validační data %",
// "Max. selhání", the learning choices' names and "Dávka" as the boxes hold them.
EXPERIMENT_TEXTS TFormBase::SettingsTexts() const
{
  EXPERIMENT_TEXTS texts{FromQt(EditRychlost->text()),  FromQt(EditMoment->text()),
                         FromQt(EditTestovaci->text()), FromQt(EditCilova->text()),
                         FromQt(EditValidacni->text()), FromQt(EditMaxSelhani->text())};
  for (const CHOICE choice : AllChoices)
    ChoiceText(texts, choice) = FromQt(ChoiceBox(choice)->currentData().toString());
  texts.AdamBatch = FromQt(EditDavka->text());
  return texts;
}

// The boxes show `texts`; a choice shows the value they name.
void TFormBase::ShowSettings(const EXPERIMENT_TEXTS &texts)
{
  EditRychlost->setText(ToQt(texts.Rate));
  EditMoment->setText(ToQt(texts.Momentum));
  EditTestovaci->setText(ToQt(texts.TestShare));
  EditCilova->setText(ToQt(texts.Goal));
  EditValidacni->setText(ToQt(texts.ValidationShare));
  EditMaxSelhani->setText(ToQt(texts.MaxFails));
  for (const CHOICE choice : AllChoices)
    ChoiceBox(choice)->setCurrentIndex(
        ChoiceBox(choice)->findData(QString::fromLatin1(ChoiceValueOf(texts, choice).Name)));
  EditDavka->setText(ToQt(texts.AdamBatch));
}

void TFormBase::ShowOverlays()
{
  QList<LearningCurve::OVERLAY> overlays;
  for (const EXPERIMENT_LINE &line : Pokusy->Ticked())
    overlays.append({line.Name(), line.Curve});
  Curve->SetOverlays(overlays);
}

// A start-over, a build or a load: the curve starts again from no steps, cycles or seconds.
void TFormBase::NewCurve()
{
  Curve->Clear();
  CurveCycles = CurveSeconds = 0;
}

void TFormBase::AddCurvePoint(const CURVE_POINT &point)
{
  Curve->Add(point);
  Pokusy->AddPoint(point);
}

void TFormBase::ButtonNaucitClick()
{
  try {
    StartRun();
  } catch (...) {
    RunFailed();
  }
}

void TFormBase::StartRun()
{
  // A box, a count or a table that cannot make a run is said before any step, and Auto stops
  // asking.
  const RUN_PLAN plan = Bench.PlanRun(
      {FromQt(EditPocet->text()), SettingsTexts(), CheckBoxStart->isChecked(),
       CheckBoxStejnyStart->isChecked(),
       EditSeed->isModified() ? std::optional(FromQt(EditSeed->text())) : std::nullopt});
  if (!plan.Refusal.empty()) {
    CheckBoxAuto->setChecked(false);
    ShowMessage(this, ToQt(plan.Refusal));
    return;
  }
  if (plan.Start)
    ShowSeed(); // the seed drawn, a typed one taken
  ProgressBar->setValue(0);
  if (plan.Start)
    NewCurve(); // the run starts over
  // A new series in the log: also for runs that go on after its line was removed.
  if (plan.NewSeries || !Pokusy->HasSeries()) {
    EXPERIMENT_LINE line;
    line.Shape = ToQt(ShapeText(LayerSizes(Net)));
    line.Formula = EditFce->text();
    line.From = EditOd->text();
    line.To = EditDo->text();
    line.Step = EditPo->text();
    line.Rate = Net.LearningRate;
    line.Momentum = Net.Momentum;
    line.TestShare = Bench.Experiment.TestShare;
    line.ValidationShare = Bench.Experiment.ValidationShare;
    line.Learning = ExperimentTexts(Net, Bench.Experiment);
    line.Seed = plan.Settings.Seed;
    line.Continued = plan.Continues;
    Pokusy->StartSeries(line);
    Curve->SetName(line.Name());
    ShowOverlays(); // a ticked line that was the current one is an overlay now
    SeriesStartDue = true;
  }
  if (plan.TestRowsChanged) {
    // The labels and the chart show the new split before the run.
    TableModel->CellsChanged();
    RunAfterAnswers = plan;
    ButtonVypocetClick();
    return;
  }
  BeginRun(plan);
}

void TFormBase::BeginRun(const RUN_PLAN &plan)
{
  FiniteBeforeRun = NetworkIsFinite(Net);
  RunAnswerColumns.reset();
  ProgressBeforeJobs.reset(); // the run's progress is shown from now on
  ShowBusy(true);
  Run->Start(Bench.RunJob(plan), std::exchange(SeriesStartDue, false));
}

void TFormBase::ButtonZastavitClick()
{
  CheckBoxAuto->setChecked(false); // or the next tick would start the next run
  RunAfterAnswers.reset();
  Run->Stop();
  Sweep->Stop();
  Worker->Cancel();
}

// A job on the worker: the window shows `progress` while it lasts and waits as during a run.
void TFormBase::StartJob(const QString &progress)
{
  if (!ProgressBeforeJobs)
    ProgressBeforeJobs = LabelPrubeh->text();
  LabelPrubeh->setText(progress);
  ShowBusy(true);
}

// How every job's slot begins: the job's message, if any, and for a cancelled job "Zastaveno"
// in the progress label once the jobs are over, in place of what it showed before them.
void TFormBase::ShowJobEnd(const std::string &message, bool cancelled)
{
  if (!message.empty())
    ShowMessage(this, ToQt(message));
  if (cancelled)
    ProgressBeforeJobs = QStringLiteral("Zastaveno");
}

bool TFormBase::Busy() const
{
  return Run->Running() || Sweep->Running() || Worker->Busy() || Chart->DrawPending();
}

// After a run or a job has ended and the step chained to it, if any, has started.
void TFormBase::WorkEnded()
{
  MakeDiagnostics();
  if (Busy())
    return;
  if (ProgressBeforeJobs)
    LabelPrubeh->setText(*std::exchange(ProgressBeforeJobs, std::nullopt));
  ShowBusy(false);
  // A loaded network's warning comes once its data is shown, whichever way that went.
  if (!LoadWarning.empty())
    ShowMessage(this, ToQt(std::exchange(LoadWarning, {})));
  emit Idle();
}

// The one rule of a run and a job: the commands that could change the network, the data or the
// run wait until it has ended (and the edits that feed them with them); "Naučit" becomes
// "Zastavit".
void TFormBase::ShowBusy(bool busy)
{
  for (QAction *command : {ActionBuild, ActionData, ActionSoubor, ActionNaucit, ActionVypocet,
                           ActionSave, ActionLoad, ActionKod})
    command->setEnabled(!busy);
  ShowStopCommand();
}

// "Zastavit" (the button and Esc) during a run or a job and all the while Auto is ticked: between
// two runs the next one is about to start, and a click on "Naučit" there would start one more.
void TFormBase::ShowStopCommand()
{
  const bool stops = !ActionNaucit->isEnabled() || CheckBoxAuto->isChecked();
  ActionZastavit->setEnabled(stops);
  ShowCommand(ButtonNaucit, stops ? ActionZastavit : ActionNaucit);
}

// A new network or table: the last run's progress ("Cyklus 1000/1000", "Cílová chyba
// dosažena: ...") is not of them. Called with a job in progress or about to start: the label is
// empty once the jobs are over.
void TFormBase::ForgetLastRun()
{
  ProgressBar->setValue(0);
  ProgressBeforeJobs = QString();
}

void TFormBase::RunFinished(RUN_END &end)
{
  try {
    if (end.Failure)
      std::rethrow_exception(end.Failure);
    CheckBoxStart->setChecked(end.Done.StartLeft);
    if (end.Done.End == TRAINING_END::GoalReached ||
        end.Done.End == TRAINING_END::ValidationStopped)
      CheckBoxAuto->setChecked(false);
    Bench.TakeRun(std::move(end.Done));
    Bench.TakeAnswers(std::move(end.Answers));
    TableModel->CellsChanged();
    Chart->ShowAnswers();
    ShowEvaluation();
    SetLabel(LabelCelkem, ToQt(Bench.SampleCountText()));
    const double error = Bench.Evaluation.NormalisedError;
    const double testError =
        HasRowsOf(Bench.TestRows, TestRow) ? Bench.Evaluation.TestNormalisedError : NAN;
    CurveCycles += end.Cycles;
    CurveSeconds += end.Seconds;
    AddCurvePoint({.Samples = Net.SampleCount,
                   .Error = error,
                   .TestError = testError,
                   .ValidationError = Bench.Evaluation.ValidationNormalisedError,
                   .Cycles = CurveCycles,
                   .Seconds = CurveSeconds});
    Pokusy->RunEnded(Net.SampleCount, error, testError, Run->Seconds());
    // Said once, when the learning has overflowed: the next runs keep the numbers as they are.
    if (FiniteBeforeRun && !NetworkIsFinite(Net))
      ShowMessage(this, QStringLiteral("Síť po učení obsahuje neplatná čísla (nan, inf)."));
  } catch (...) {
    RunFailed();
  }
  WorkEnded();
}

// A failed run is shown here rather than by the application object, so that Auto is unticked
// before: every later tick would fail again at once.
void TFormBase::RunFailed()
{
  CheckBoxAuto->setChecked(false);
  ShowCurrentException();
}

// A job that failed (out of memory, say) changed nothing; the steps chained to it are dropped.
void TFormBase::JobFailed(std::exception_ptr failure)
{
  RunAfterAnswers.reset();
  LoadWarning.clear();
  try {
    std::rethrow_exception(failure);
  } catch (...) {
    RunFailed();
  }
  WorkEnded();
}

void TFormBase::TimerTimer()
{
  // Auto runs "Naučit" whenever it may run: not during a run or a job, nor while a dialog waits
  // (its handler goes on with the network afterwards).
  if (CheckBoxAuto->isChecked() && ActionNaucit->isEnabled() && !QApplication::activeModalWidget())
    ActionNaucit->trigger();
}

// A long run shows the network as it stands: the answers for the rows in view, and for at most
// one row per pixel column of the chart.
void TFormBase::AskForAnswers()
{
  const DATA_TABLE &table = Bench.Table;
  const int dataRows = table.RowCount() - 1;
  // The table's rows in view, as data rows: to the last one when the view reaches below it.
  int firstInView = StringGridData->rowAt(0) + 1, lastInView = 0;
  if (firstInView > 0) {
    const int lastShown = StringGridData->rowAt(StringGridData->viewport()->height() - 1);
    lastInView = lastShown < 0 ? dataRows : lastShown + 1;
  }
  // The marked row among them: its tooltip stays live.
  std::vector<int> rows = RefreshRows(Chart->Tips->MarkedRow(), firstInView, lastInView, dataRows,
                                      Chart->axisRect()->width());

  const int xNormCol = table.FindHeader("X norm");
  std::vector<double> inputs;
  inputs.reserve(rows.size());
  for (int row : rows)
    inputs.push_back(table.Number(xNormCol, row));
  Run->Ask(std::move(rows), std::move(inputs), ChartTabs->currentWidget() == NetView);
}

// The answers go into the table as the evaluation writes them; the chart's "Y out" and "Chyba"
// show those rows until the evaluation that ends the run shows them all.
void TFormBase::ShowAnswers(const RUN_ANSWERS &answers)
{
  if (!RunAnswerColumns)
    RunAnswerColumns = std::make_unique<ANSWER_COLUMNS>(Bench.Table);
  for (size_t i = 0; i < answers.Rows.size(); ++i)
    WriteAnswer(Bench.Table, *RunAnswerColumns, answers.Rows[i], answers.Answers[i]);
  TableModel->CellsChanged();

  Chart->ShowRows(answers.Rows);
  if (answers.Network)
    NetView->Show(*answers.Network);
}

void TFormBase::closeEvent(QCloseEvent *event)
{
  // A run or a job ends with the window, and Auto starts none after it; the window closes once
  // it has ended, so that the question and the save see the network as the run leaves it.
  ButtonZastavitClick();
  const auto closeAgain =
      static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
  if (Busy()) {
    connect(this, &TFormBase::Idle, this, &QWidget::close, closeAgain);
    event->ignore();
    return;
  }
  disconnect(this, &TFormBase::Idle, this, &QWidget::close);
  if (!MayClose()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

// A network changed since it was last saved or loaded is lost with the window, the log of runs
// with it: the user may save it first, or stay.
bool TFormBase::MayClose()
{
  if (!Bench.NetworkChanged)
    return true;
  switch (Dialogs().SaveQuestion(
      this, QStringLiteral("Síť se od posledního uložení nebo načtení změnila. Uložit ji před "
                           "zavřením okna?"))) {
  case SAVE_ANSWER::Save:
    try {
      return BitBtnSaveClick();
    } catch (...) {
      ShowCurrentException(); // shown here: escaping, it would let the window close
      return false;
    }
  case SAVE_ANSWER::DontSave:
    return true;
  case SAVE_ANSWER::Cancel:
    break;
  }
  return false;
}

bool TFormBase::BitBtnSaveClick()
{
  if (!SaveDialog.Execute(this))
    return false;
  // The file keeps the settings in the boxes; the seed when the same start is asked for.
  if (const std::string problem = ReadExperiment(SettingsTexts(), Net, Bench.Experiment);
      !problem.empty()) {
    ShowMessage(this, ToQt(problem));
    return false;
  }
  const std::string fileName = ChangeFileExt(ToFileSystem(SaveDialog.FileName), ".ini");
  SaveDialog.FileName = FromFileSystem(fileName);
  // Another file is replaced only when the user agrees; the network's own file is saved again.
  const bool networksOwnFile =
      !Bench.NetworkFile.empty() && IsSameFile(Bench.NetworkFile, fileName);
  if (!networksOwnFile && !ConfirmReplace(this, SaveDialog.FileName))
    return false;
  const auto storedFileName = [](const std::string &name) { return FromQt(FromFileSystem(name)); };
  if (const std::string problem =
          Bench.Save(fileName, FromQt(SaveDialog.FileName), CheckBoxStejnyStart->isChecked(),
                     FileNamer(EditFce->text()), storedFileName);
      !problem.empty()) {
    // A file that could not be written is shown as every save shows it; a network or a source
    // that a network file cannot keep is said in a message.
    if (problem == CannotSaveText(FromQt(SaveDialog.FileName)))
      throw std::runtime_error(problem);
    ShowMessage(this, ToQt(problem));
    return false;
  }
  OpenDialog.FileName = SaveDialog.FileName;
  return true;
}

void TFormBase::ButtonKodClick()
{
  // Said before a file is asked for: no code could write such numbers.
  if (!NetworkIsFinite(Net)) {
    ShowMessage(this, ToQt(NotFiniteSaveMessage));
    return;
  }
  SaveAs(this, CodeDialog,
         {.Write =
              [](const QString &fileName) {
                const CODE_LANGUAGE language = QFileInfo(fileName).suffix().compare(
                                                   QLatin1String("py"), Qt::CaseInsensitive) == 0
                                                   ? CODE_LANGUAGE::Python
                                                   : CODE_LANGUAGE::C;
                return Bench.ExportCode(ToFileSystem(fileName), FromQt(fileName), language).empty();
              },
          .FileToWrite =
              [this](const QString &chosen) {
                return WithExtension(chosen, CodeDialog.SelectedFilter,
                                     {QStringLiteral("c"), QStringLiteral("py")});
              }});
}

void TFormBase::BitBtnLoadClick()
{
  if (OpenDialog.Execute(this))
    LoadNetwork(OpenDialog.FileName);
}

void TFormBase::LoadNetwork(const QString &fileName)
{
  OpenDialog.FileName = fileName;
  StartJob(QStringLiteral("Načítám síť…"));
  Worker->Load(ToFileSystem(fileName), FromQt(fileName), FileSystemName);
}

// A file that does not load changes nothing: the network, the edits, the table and labels stay.
// One that loads brings its source, its settings and its data.
void TFormBase::NetworkLoaded(LOADED &loaded)
{
  ShowJobEnd(loaded.Message, loaded.Cancelled);
  if (!loaded.Loaded) {
    WorkEnded();
    return;
  }
  const DATA_SOURCE source = loaded.Source;
  const std::string dataFolder = loaded.DataFolder;
  LoadWarning = loaded.Warning;
  const bool sourceStored = loaded.SourceStored;
  Bench.TakeLoaded(std::move(loaded));
  // A file without a source leaves the boxes' one standing (its warning says so).
  if (sourceStored) {
    EditFce->setText(ToQt(source.Formula));
    EditOd->setText(ToQt(source.From));
    EditDo->setText(ToQt(source.To));
    EditPo->setText(ToQt(source.Step));
  }
  SaveDialog.FileName = OpenDialog.FileName;
  EditNet->setText(ToQt(Net.Shape));
  ShowSynapseCount();
  SetLabel(LabelCelkem, ToQt(Bench.SampleCountText()));
  NewCurve();
  Pokusy->EndSeries();
  ForgetLastRun();
  CheckBoxStart->setChecked(false);
  CheckBoxAuto->setChecked(false);
  // The stored settings back in their boxes.
  ShowSettings(ExperimentTexts(Net, Bench.Experiment));
  CheckBoxStejnyStart->setChecked(Bench.Experiment.Seed.has_value());
  ShowSeed();
  // A data file found beside the network file opens by its stored name from there.
  if (!dataFolder.empty())
    QDir::setCurrent(FromFileSystem(dataFolder));
  ButtonDataClick();
}

// A dropped network file is loaded, any other file becomes the data source: each only while
// its command may run.
QAction *TFormBase::DropCommand(const QString &path) const
{
  const bool network =
      QFileInfo(path).suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0;
  return network ? ActionLoad : ActionData;
}

void TFormBase::FileDropped(const QString &path)
{
  if (DropCommand(path) == ActionLoad) {
    LoadNetwork(path);
    return;
  }
  EditFce->setText(QStringLiteral("file=") + path);
  ButtonDataClick();
}

void TFormBase::ShowProgress(double done, const QString &text)
{
  ProgressBar->setValue(int(std::lround(done * ProgressBar->maximum())));
  LabelPrubeh->setText(text);
}

void TFormBase::PokusySerieClick()
{
  DialogSerie->Open({FromQt(EditNet->text()), SettingsTexts()}, EditPocet->text());
}

// The sweep of the dialog's fields, or false when a field or the sweep is refused: said over
// the dialog, which stays open.
bool TFormBase::ReadSweep(SWEEP &sweep)
{
  std::string problem = DialogSerie->Read(sweep);
  if (problem.empty())
    problem = SweepProblem(sweep, Bench);
  if (problem.empty())
    return true;
  ShowMessage(DialogSerie, ToQt(problem));
  return false;
}

void TFormBase::SerieSpustitClick()
{
  SWEEP sweep;
  if (Busy() || !ReadSweep(sweep))
    return;
  DialogSerie->accept();
  StartSweep(std::move(sweep), QStringLiteral("Série pokusů"), false);
}

void TFormBase::SerieUlohyClick()
{
  SWEEP sweep;
  if (!ReadSweep(sweep))
    return;
  // The lines take the texts in the encoding of the command line, which is the file system's.
  const FILE_NAMER commandLineText = [](const std::string &text) {
    return ToFileSystem(ToQt(text));
  };
  const char *const program = "nilofce-train";
  std::string text;
  if (const std::string problem =
          JobFileText(sweep, Bench.Source, {}, program, commandLineText, text);
      !problem.empty()) {
    ShowMessage(DialogSerie, ToQt(problem));
    return;
  }
  // The lines name the results folder, and a data file named without its folder, from the job
  // file's own folder, where they are run.
  SaveAs(DialogSerie, JobsDialog,
         {.Write =
              [&](const QString &fileName) {
                const QFileInfo file(fileName);
                const QString results = file.completeBaseName() + QStringLiteral("-výsledky");
                DATA_SOURCE source = Bench.Source;
                if (const QString data = ToQt(source.FileName());
                    source.NamesFile() && QFileInfo(data).isRelative())
                  source.Formula = "file=" + FromQt(file.absoluteDir().relativeFilePath(
                                                 QDir::current().absoluteFilePath(data)));
                return JobFileText(sweep, source, ToFileSystem(results), program, commandLineText,
                                   text)
                           .empty() &&
                       QDir(file.absolutePath()).mkpath(results) &&
                       WriteFileSafely(ToFileSystem(fileName), text);
              },
          .FileToWrite = [](const QString &chosen) { return WithExtension(chosen, ".txt"); }});
}

void TFormBase::PokusyNejlepsiClick(int starts)
{
  if (Busy())
    return;
  int cycles = 0;
  if (!CycleCountIn(FromQt(EditPocet->text()), cycles)) {
    ShowMessage(this, ToQt(BadCycleCountMessage));
    return;
  }
  SWEEP sweep = BestOfStartsSweep({FromQt(EditNet->text()), SettingsTexts()}, starts,
                                  NewSweepSeed(), cycles, 1);
  if (const std::string problem = SweepProblem(sweep, Bench); !problem.empty()) {
    ShowMessage(this, ToQt(problem));
    return;
  }
  StartSweep(std::move(sweep), QStringLiteral("Nejlepší z %1 startů").arg(starts), true);
}

// A sweep disables what a run disables and shows its progress where a run's goes.
void TFormBase::StartSweep(SWEEP sweep, const QString &title, bool keepBest)
{
  SweepKeepsBest = keepBest;
  ProgressBar->setValue(0);
  ProgressBeforeJobs.reset();
  ShowBusy(true);
  try {
    Sweep->Start(Bench, std::move(sweep), title);
  } catch (...) {
    RunFailed();
    WorkEnded();
  }
}

void TFormBase::SweepSeriesDone(std::vector<SERIES_RESULT> &results)
{
  QList<EXPERIMENT_LINE> lines;
  for (const SERIES_RESULT &result : results)
    lines.append(ExperimentLine(result.Line));
  Pokusy->AddLines(lines);
}

void TFormBase::SweepFinished(SWEEP_END &end)
{
  try {
    if (end.Failure)
      std::rethrow_exception(end.Failure);
    // A stopped "Nejlepší z N startů" keeps the best of the starts that finished.
    if (SweepKeepsBest && !end.Results.empty()) {
      TakeBestOfStarts(end.Results);
      return; // the evaluation goes on
    }
  } catch (...) {
    RunFailed();
  }
  WorkEnded();
}

// The best start becomes the network, as a build and its run would have left it: its shape in
// the box, its seed beside "Stejný start", its curve the current one; then the table, with the
// start's test rows, is evaluated by it.
void TFormBase::TakeBestOfStarts(std::vector<SERIES_RESULT> &results)
{
  SERIES_RESULT &best = results[size_t(BestStart(results))];
  const QString name = ExperimentLine(best.Line).Name();
  const std::vector<CURVE_POINT> curve = best.Line.Curve;
  TakeBestStart(Bench, std::move(best));
  EditNet->setText(ToQt(Net.Shape));
  ShowSynapseCount();
  ShowSeed();
  SetLabel(LabelCelkem, ToQt(FormatSampleCount(Net.SampleCount)));
  CheckBoxStart->setChecked(false); // the next run trains it on
  Curve->Clear();
  for (const CURVE_POINT &point : curve)
    Curve->Add(point);
  // The next run's points go on from the start's cycles and seconds.
  CurveCycles = curve.empty() ? 0 : curve.back().Cycles;
  CurveSeconds = curve.empty() ? 0 : curve.back().Seconds;
  Curve->SetName(name);
  Pokusy->EndSeries();
  TableModel->CellsChanged(); // the start's test rows
  ButtonVypocetClick();
}

void TFormBase::PokusyVysledkyClick(const QString &folder)
{
  if (Busy())
    return;
  StartJob(QStringLiteral("Načítám výsledky…"));
  Worker->ReadResults(ToFileSystem(folder),
                      [](const std::string &name) { return FromQt(FromFileSystem(name)); });
}

void TFormBase::ResultsRead(RESULTS_READ &read)
{
  if (!read.Message.empty())
    ShowMessage(this, ToQt(read.Message));
  QList<EXPERIMENT_LINE> lines;
  for (const SERIES_RESULT &result : read.Results)
    lines.append(ExperimentLine(result.Line));
  Pokusy->AddLines(lines);
  WorkEnded();
}
