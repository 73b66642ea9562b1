#include "Base.h"

#include "Axes.h"
#include "Busy.h"
#include "ChartTips.h"
#include "ChartView.h"
#include "Generation.h"
#include "Experiment.h"
#include "Evaluation.h"
#include "Training.h"
#include "DataTableModel.h"
#include "Encoding.h"
#include "ExperimentLog.h"
#include "FileDrop.h"
#include "LearningCurve.h"
#include "NetFile.h"
#include "NetworkView.h"
#include "Pictures.h"
#include "SafeFile.h"
#include "TableView.h"
#include "TrainingRun.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <qcustomplot.h>
#include <random>
#include <stdexcept>

// Constructed in this order before the application object, destroyed in reverse after it.
NILO_NETWORK Net;
std::string IniName;
std::string IniType;
std::string ExeDir;
TFormBase *FormBase = nullptr;
int MinWidth = 0;
int MinHeight = 0;

namespace
{
// The client area as the form lays it out; anchored controls follow the difference.
constexpr int DesignWidth = 720;
constexpr int DesignHeight = 786;
constexpr int SynapseRightEdge = 616;       // LabelSynapse grows to the left from here
constexpr int ChybaRightMargin = 720 - 710; // LabelChyba keeps this gap to the right edge
constexpr int GridRowHeight = 18;           // the string grid's default sizes
constexpr int GridColWidth = 96;
// On a screen lower than the form the chart gives way down to this height, then the table down
// to a header and four rows, then the chart again.
constexpr int SmallestChartHeight = 200;
constexpr int SmallestGridHeight = 5 * GridRowHeight + 2;
// A window manager's title bar and borders, while the window has none yet to measure.
const QSize FrameAllowance(16, 48);

QFont WindowFont(bool bold = false)
{
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setBold(bold);
  return font;
}

template <class Control>
Control *Place(QWidget *form, const char *name, int left, int top, int width, int height)
{
  auto *control = new Control(form);
  control->setObjectName(QLatin1String(name));
  control->setGeometry(left, top, width, height);
  return control;
}

QLabel *PlaceLabel(QWidget *form, const char *name, int left, int top, const QString &caption)
{
  auto *label = new QLabel(caption, form);
  label->setObjectName(QLatin1String(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

QLineEdit *PlaceEdit(QWidget *form, const char *name, int left, int top, int width,
                     const QString &text)
{
  auto *edit = Place<QLineEdit>(form, name, left, top, width, 21);
  edit->setFont(WindowFont(true));
  edit->setText(text);
  return edit;
}

// A button's caption, tooltip and state come from the command it stands for (ShowCommand).
QPushButton *PlaceButton(QWidget *form, const char *name, int left, int top, int width)
{
  return Place<QPushButton>(form, name, left, top, width, 21);
}

QCheckBox *PlaceCheckBox(QWidget *form, const char *name, int left, int top, int width,
                         const QString &caption)
{
  auto *box = Place<QCheckBox>(form, name, left, top, width, 17);
  box->setText(caption);
  return box;
}

void SetLabel(QLabel *label, const QString &text)
{
  label->setText(text);
  label->adjustSize();
}

// A right-justified label: it grows to the left, its right edge stays in place.
void SetLabelRight(QLabel *label, int rightEdge)
{
  label->adjustSize();
  label->move(rightEdge - label->width(), label->y());
}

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

// `button` stands for `command`: it shows the command's text (or icon), tooltip and enabled
// state, and a click triggers it. A button stands for one command at a time.
void ShowCommand(QPushButton *button, QAction *command)
{
  QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
  for (QAction *shown : button->actions()) {
    QObject::disconnect(shown, nullptr, button, nullptr);
    button->removeAction(shown);
  }
  button->addAction(command);
  const auto show = [button, command] {
    if (command->icon().isNull())
      button->setText(command->text());
    else
      button->setIcon(command->icon());
    button->setToolTip(command->toolTip());
    button->setEnabled(command->isEnabled());
  };
  show();
  QObject::connect(command, &QAction::changed, button, show);
  QObject::connect(button, &QPushButton::clicked, command, &QAction::trigger);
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

// An evaluation of more rows times weights than this says so while it lasts (about 0.1 s).
constexpr double LongEvaluation = 2e7;

std::vector<int> LayerSizes(const NILO_NETWORK &net)
{
  std::vector<int> sizes;
  for (const NILO_LAYER &layer : net.Layers)
    sizes.push_back(layer.NeuronCount);
  return sizes;
}

QString ShapeText(const std::vector<int> &sizes)
{
  QStringList parts;
  for (int size : sizes)
    parts << QString::number(size);
  return parts.join(QLatin1Char('-'));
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
  delete Run; // its worker reads Table and trains Net: it ends first
  // The controls outlive Table (QWidget deletes them after the members are gone): the view must
  // not read it on the way out.
  StringGridData->setModel(nullptr);
  if (FormBase == this)
    FormBase = nullptr;
}

void TFormBase::CreateControls()
{
  Label1 = PlaceLabel(this, "Label1", 8, 8,
                      QStringLiteral("Tvar neuronové sítě (např.: 1-5-1, 1 vstup x a 1 výstup y)"));
  LabelSynapse = PlaceLabel(this, "LabelSynapse", 566, 8, QStringLiteral("Synapse 0"));
  SetLabelRight(LabelSynapse, SynapseRightEdge);
  EditNet = PlaceEdit(this, "EditNet", 8, 24, 609, QString());
  ButtonBuild = PlaceButton(this, "ButtonBuild", 624, 24, 89);

  Label4 = PlaceLabel(this, "Label4", 8, 48,
                      QStringLiteral("Funkce (např.: y=sin(x), y=sqrt(x), y=x/2 apod. nebo "
                                     "file=<cesta k souboru> - X a Y oddělené TAB na "
                                     "jednotlivých řádcích)"));
  EditFce = PlaceEdit(this, "EditFce", 8, 64, 609, QStringLiteral("y=sin(x)"));
  ButtonData = PlaceButton(this, "ButtonData", 624, 64, 89);

  Label5 = PlaceLabel(this, "Label5", 8, 92, QStringLiteral("X od"));
  EditOd = PlaceEdit(this, "EditOd", 40, 88, 105, QStringLiteral("0"));
  Label6 = PlaceLabel(this, "Label6", 8, 116, QStringLiteral("X do"));
  EditDo = PlaceEdit(this, "EditDo", 40, 112, 105, QStringLiteral("6.3"));
  Label7 = PlaceLabel(this, "Label7", 8, 140, QStringLiteral("X po"));
  EditPo = PlaceEdit(this, "EditPo", 40, 136, 105, QStringLiteral("0.1"));
  ButtonSoubor = PlaceButton(this, "ButtonSoubor", 151, 88, 154);

  CheckBoxStart = PlaceCheckBox(this, "CheckBoxStart", 320, 100, 45, QStringLiteral("Start"));
  Label9 = PlaceLabel(this, "Label9", 320, 120, QStringLiteral("Provést cyklů"));
  EditPocet = PlaceEdit(this, "EditPocet", 320, 136, 89, QStringLiteral("1000"));
  EditPocet->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,10}")), EditPocet));
  ProgressBar = Place<QProgressBar>(this, "ProgressBar", 320, 156, 89, 6);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);

  Label3 = PlaceLabel(this, "Label3", 424, 96, QStringLiteral("Celkem vzorů"));
  LabelCelkem = PlaceLabel(this, "LabelCelkem", 504, 96, QStringLiteral("0"));
  ButtonNaucit = PlaceButton(this, "ButtonNaucit", 423, 136, 90);
  CheckBoxAuto = PlaceCheckBox(this, "CheckBoxAuto", 424, 160, 49, QStringLiteral("Auto"));
  ButtonVypocet = PlaceButton(this, "ButtonVypocet", 528, 136, 89);

  BitBtnLoad = PlaceButton(this, "BitBtnLoad", 624, 96, 41);
  BitBtnSave = PlaceButton(this, "BitBtnSave", 672, 96, 41);
  ImageIkona = Place<QLabel>(this, "ImageIkona", 680, 128, 33, 33);
  ImageIkona->setPixmap(NiloPicture());
  ImageIkona->setToolTip(QStringLiteral("Nilo"));

  Label8 =
      PlaceLabel(this, "Label8", 8, 168, QStringLiteral("Data (použitá lineární normalizace)"));
  StringGridData = Place<QTableView>(this, "StringGridData", 8, 184, 705, 185);
  TableModel = new DataTableModel(Table, this);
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
  new TableExplorer(StringGridData, Table, EditFce);

  LabelChybaNW = PlaceLabel(this, "LabelChybaNW", 8, 376, QStringLiteral("Chyba"));
  LabelChyba = PlaceLabel(this, "LabelChyba", 680, 376, QStringLiteral("Chyba"));
  CreateChart();
  CreateExperimentControls();
  PlaceRightJustifiedLabels();

  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(100);
  Timer->start();

  OpenDialog.Filter = QStringLiteral("Soubory INI (*.ini)");
  SaveDialog.Filter = QStringLiteral("Soubory INI (*.ini)");
  SaveDialog.Save = true;
  OpenDialogData.Filter = QStringLiteral("Datové soubory (*.txt);;Všechny soubory (*)");

  // Tab order as the form numbers it; the progress bar and the chart take no focus.
  QWidget *const tabOrder[] = {
      EditNet,        ButtonBuild,  BitBtnSave, BitBtnLoad,    CheckBoxStart, CheckBoxStejnyStart,
      EditFce,        EditOd,       EditDo,     EditPo,        ButtonSoubor,  ButtonData,
      StringGridData, ButtonNaucit, EditPocet,  ProgressBar,   ButtonVypocet, ChartTabs,
      CheckBoxAuto,   EditRychlost, EditMoment, EditTestovaci, EditCilova};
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
  ActionZastavit->setEnabled(false);

  connect(ActionBuild, &QAction::triggered, this, &TFormBase::ButtonBuildClick);
  connect(ActionData, &QAction::triggered, this, &TFormBase::ButtonDataClick);
  connect(ActionSoubor, &QAction::triggered, this, &TFormBase::ButtonSouborClick);
  connect(ActionNaucit, &QAction::triggered, this, &TFormBase::ButtonNaucitClick);
  connect(ActionZastavit, &QAction::triggered, this, &TFormBase::ButtonZastavitClick);
  connect(ActionVypocet, &QAction::triggered, this, &TFormBase::ButtonVypocetClick);
  connect(ActionSave, &QAction::triggered, this, &TFormBase::BitBtnSaveClick);
  connect(ActionLoad, &QAction::triggered, this, &TFormBase::BitBtnLoadClick);
  connect(Timer, &QTimer::timeout, this, &TFormBase::TimerTimer);

  ShowCommand(ButtonBuild, ActionBuild);
  ShowCommand(ButtonData, ActionData);
  ShowCommand(ButtonSoubor, ActionSoubor);
  ShowCommand(ButtonNaucit, ActionNaucit);
  ShowCommand(ButtonVypocet, ActionVypocet);
  ShowCommand(BitBtnSave, ActionSave);
  ShowCommand(BitBtnLoad, ActionLoad);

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
  for (QLineEdit *edit : {EditRychlost, EditMoment, EditTestovaci, EditCilova})
    connect(edit, &QLineEdit::returnPressed, ActionNaucit, &QAction::trigger);
  EditNet->setToolTip(QStringLiteral("Enter: Vytvořit síť"));
  EditFce->setToolTip(QStringLiteral("Vzorec y pro x, nebo file=<soubor>; Enter: Nová data"));
  for (QLineEdit *edit : {EditOd, EditDo, EditPo})
    edit->setToolTip(QStringLiteral("Rozsah X; Enter: Nová data"));
  ActionData->setToolTip(QStringLiteral("Nová data (Enter ve vzorci nebo v rozsahu X)"));
  EditPocet->setToolTip(QStringLiteral("Enter: Naučit"));
  EditRychlost->setToolTip(QStringLiteral("Rychlost učení, větší než 0; Enter: Naučit"));
  EditMoment->setToolTip(QStringLiteral("Moment, od 0 do méně než 1; Enter: Naučit"));
  auto *commaAsPoint = new CommaAsPoint(this);
  for (QLineEdit *edit : {EditOd, EditDo, EditPo, EditFce})
    edit->installEventFilter(commaAsPoint);

  AcceptFileDrops(
      this, [this](const QString &path) { return DropCommand(path)->isEnabled(); },
      [this](const QString &path) { FileDropped(path); });

  Run = new TrainingRun(this);
  connect(Run, &TrainingRun::Progress, this, [this](int cyclesDone, const QString &text) {
    ProgressBar->setValue(cyclesDone);
    LabelPrubeh->setText(text);
  });
  connect(Run, &TrainingRun::CurvePoint, this,
          [this](double sampleCount, double error, double testError) {
            Curve->Add(sampleCount, error, testError);
            Pokusy->AddPoint(sampleCount, error, testError);
          });
  connect(Pokusy, &ExperimentLog::TickedChanged, this, &TFormBase::ShowOverlays);
  connect(Run, &TrainingRun::RefreshDue, this, &TFormBase::AskForAnswers);
  connect(Run, &TrainingRun::Answered, this, &TFormBase::ShowAnswers);
  connect(Run, &TrainingRun::Finished, this, &TFormBase::RunFinished);
}

void TFormBase::CreateChart()
{
  ChartTabs = Place<QTabWidget>(this, "ChartTabs", 0, 392, 721, 401);
  ChartTabs->setDocumentMode(true);
  // The run's progress in the tab row's free width, its right edge at the table's: room for
  // counts of nine digits and the time left, clear of every other control.
  LabelPrubeh = new QLabel(ChartTabs);
  LabelPrubeh->setObjectName(QStringLiteral("LabelPrubeh"));
  LabelPrubeh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelPrubeh->setContentsMargins(0, 0, 721 - (8 + 705), 0);
  LabelPrubeh->setFixedWidth(480);
  ChartTabs->setCornerWidget(LabelPrubeh, Qt::TopRightCorner);
  Chart = new QCustomPlot;
  Chart->setObjectName(QStringLiteral("Chart"));
  ChartTabs->addTab(Chart, QStringLiteral("Data"));
  Curve = new LearningCurve;
  ChartTabs->addTab(Curve, QStringLiteral("Učení"));
  Pokusy = new ExperimentLog;
  ChartTabs->addTab(Pokusy, QStringLiteral("Pokusy"));
  NetView = new NetworkView;
  ChartTabs->addTab(NetView, QStringLiteral("Síť"));
  NetView->MarkedInput = [this](double &x, double &xNorm) {
    const int row = ChartTips->MarkedRow();
    x = Table.Number(Table.FindHeader("X"), row);
    xNorm = Table.Number(Table.FindHeader("X norm"), row);
    return row > 0;
  };
  connect(ChartTabs, &QTabWidget::currentChanged, this, [this] {
    if (!Run->Running()) // a run's network is the worker's: its next refresh brings a copy
      ShowNetwork();
  });
  for (QCustomPlot *plot : {Chart, static_cast<QCustomPlot *>(Curve)})
    WriteNumbersAsTable(plot);
  AddNearestPointTips(Curve, QStringLiteral("Celkem vzorů"), QStringLiteral("Chyba"));
  Chart->setBackground(Qt::white);
  // Line segments drawn one by one: a stroked polyline of a million points (thinned to a few
  // per pixel column, but each of them steep) takes seconds to draw with its joins.
  Chart->setPlottingHint(QCP::phFastPolylines, true);
  // Nothing is drawn on the overlay layer (no selection rectangle): drawn with the others into
  // one paint buffer, each replot clears and composites one window-sized buffer instead of two.
  Chart->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

  QFont titleFont(QStringLiteral("Liberation Sans"));
  titleFont.setStyleHint(QFont::SansSerif);
  titleFont.setPixelSize(11);
  titleFont.setBold(true);
  const std::pair<QCPAxis *, QString> titles[] = {{Chart->xAxis, QStringLiteral("X")},
                                                  {Chart->yAxis, QStringLiteral("Y a Y out")},
                                                  {Chart->yAxis2, QStringLiteral("Chyba")}};
  for (const auto &[axis, title] : titles) {
    axis->setLabel(title);
    axis->setLabelFont(titleFont);
    axis->setLabelColor(Qt::black);
  }
  Chart->yAxis2->setVisible(true);
  Chart->yAxis2->grid()->setVisible(true);
  Chart->yAxis2->grid()->setPen(QPen(QColor(255, 128, 128), 0, Qt::DashDotDotLine));

  // Index 0 "Y", 1 "Y out", 2 "Chyba": the order in which the evaluation fills them.
  const struct {
    QCPGraph *&graph;
    QString title;
    QColor colour;
    int width;
    QCPAxis *valueAxis;
  } series[] = {{Series1, QStringLiteral("Y"), Qt::yellow, 4, Chart->yAxis},
                {Series2, QStringLiteral("Y out"), QColor(0, 128, 255), 2, Chart->yAxis},
                {Series3, QStringLiteral("Chyba"), Qt::red, 1, Chart->yAxis2}};
  for (const auto &s : series) {
    s.graph = Chart->addGraph(Chart->xAxis, s.valueAxis);
    s.graph->setName(s.title);
    s.graph->setPen(QPen(s.colour, s.width));
    s.graph->setLineStyle(QCPGraph::lsLine);
    s.graph->setScatterStyle(QCPScatterStyle::ssNone);
    s.graph->setAdaptiveSampling(true);
  }
  // The error of a million noisy points is a solid band: drawn behind "Y" and "Y out", it hides
  // neither of them.
  Chart->addLayer(QStringLiteral("errors"), Chart->layer(QStringLiteral("main")),
                  QCustomPlot::limBelow);
  Series3->setLayer(QStringLiteral("errors"));

  // The legend in a row of its own below the axes, as wide as its entries, centred between
  // two empty cells.
  Chart->legend->setVisible(true);
  Chart->legend->setIconSize(30, 10);
  Chart->legend->setFont(font());
  Chart->legend->setFillOrder(QCPLegend::foColumnsFirst);
  auto *legendRow = new QCPLayoutGrid;
  Chart->plotLayout()->addElement(1, 0, legendRow);
  Chart->plotLayout()->setRowStretchFactor(1, 0.001);
  // The chart reaches 7 pixels below the client area: the bottom margin keeps the legend in view.
  legendRow->setMargins(QMargins(5, 0, 5, 12));
  legendRow->addElement(0, 0, new QCPLayoutElement(Chart));
  legendRow->addElement(0, 1, Chart->legend);
  legendRow->addElement(0, 2, new QCPLayoutElement(Chart));
  Chart->legend->setMaximumSize(Chart->legend->minimumOuterSizeHint());
  ChartView = new ChartExplorer(Chart, [this] { FitDataChart(Chart); });
  ChartTips = new DataChartTips(Chart, Table);
}

// The settings in the free space of the form, none of its controls moved: rate and momentum
// left of "Start" and the cycle count, "Stejný start" above "Start", the test share and the goal
// in the row above the table.
void TFormBase::CreateExperimentControls()
{
  CheckBoxStejnyStart =
      PlaceCheckBox(this, "CheckBoxStejnyStart", 320, 84, 100, QStringLiteral("Stejný start"));
  CheckBoxStejnyStart->resize(100, 16);
  CheckBoxStejnyStart->setToolTip(
      QStringLiteral("Další start znovu vylosuje tytéž váhy jako minulý (při stejném tvaru sítě)"));
  LabelRychlost = PlaceLabel(this, "LabelRychlost", 151, 116, QStringLiteral("Rychlost učení"));
  EditRychlost = PlaceEdit(this, "EditRychlost", 232, 112, 73, QStringLiteral("0.1"));
  LabelMoment = PlaceLabel(this, "LabelMoment", 151, 140, QStringLiteral("Moment"));
  EditMoment = PlaceEdit(this, "EditMoment", 232, 136, 73, QStringLiteral("0.5"));
  LabelTestovaci = PlaceLabel(this, "LabelTestovaci", 200, 168, QStringLiteral("Testovací data %"));
  EditTestovaci = PlaceEdit(this, "EditTestovaci", 292, 164, 40, QStringLiteral("0"));
  EditTestovaci->resize(40, 19);
  LabelTestRows = PlaceLabel(
      this, "LabelTestRows", 338, 168,
      QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> "
                     "testovací řádky")
          .arg(DataTableModel::TestRowColour.name()));
  LabelTestRows->hide();
  LabelCilova = PlaceLabel(this, "LabelCilova", 480, 168, QStringLiteral("Cílová chyba"));
  EditCilova = PlaceEdit(this, "EditCilova", 548, 164, 69, QString());
  EditCilova->resize(69, 19);
  EditCilova->setToolTip(
      QStringLiteral("Běh skončí, jakmile průměrná chyba Y norm out trénovacích řádků za cyklus "
                     "klesne na tuto hodnotu; prázdné = bez cíle; Enter: Naučit"));
  EditTestovaci->setToolTip(
      QStringLiteral("Tolik procent řádků se neučí; jejich chyba ukazuje, jak síť zobecňuje; "
                     "Enter: Naučit"));
  LabelChybaTest = PlaceLabel(this, "LabelChybaTest", 196, 376, QString());
  LabelChybaTest->hide();
  TableModel->ShowTestRows(&TestRows);
}

void TFormBase::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  const int grow = width() - DesignWidth, growDown = height() - DesignHeight;
  const int chartGives = std::clamp(-growDown, 0, 401 - SmallestChartHeight);
  const int gridGives = std::clamp(-growDown - chartGives, 0, 185 - SmallestGridHeight);
  StringGridData->setGeometry(8, 184, 705 + grow, 185 - gridGives);
  LabelChybaNW->move(8, 376 - gridGives);
  LabelChyba->move(LabelChyba->x(), 376 - gridGives);
  ChartTabs->setGeometry(0, 392 - gridGives, 721 + grow, 401 + growDown + gridGives);
  PlaceRightJustifiedLabels();
}

void TFormBase::PlaceRightJustifiedLabels()
{
  SetLabelRight(LabelSynapse, SynapseRightEdge);
  SetLabelRight(LabelChyba, width() - ChybaRightMargin);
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
}

void TFormBase::ButtonBuildClick()
{
  // A shape that makes no network that learns is refused: the network the user had stays, and
  // the box shows its shape again.
  const std::string shape = FromQt(EditNet->text());
  if (const std::string problem = ShapeProblem(shape); !problem.empty()) {
    ShowMessage(this, ToQt(problem));
    EditNet->setText(ToQt(Net.Shape));
    return;
  }
  Net.Build(shape);
  NetworkFile.clear(); // a new network: saving it over any file asks first
  CheckBoxStart->setChecked(true);
  ShowSynapseCount();
  SetLabel(LabelCelkem, QStringLiteral("0"));
  Curve->Clear();
  Pokusy->EndSeries();
  ButtonDataClick();
}

void TFormBase::ShowSynapseCount()
{
  LabelSynapse->setText(QStringLiteral("Synapse %1").arg(Net.SynapseCount));
  SetLabelRight(LabelSynapse, SynapseRightEdge);
  ShowNetwork();
}

// The drawing follows the network while its tab is in view: a copy of a large one costs.
void TFormBase::ShowNetwork()
{
  if (ChartTabs->currentWidget() == NetView)
    NetView->Show(Net);
}

void TFormBase::ButtonDataClick()
{
  GENERATION_RESULT result;
  {
    const BusyScope busy;
    TableModel->BeginReset();
    const auto endReset = qScopeGuard([this] { TableModel->EndReset(); });
    // The file is named by the edit's own text, not by its Windows-1250 form: a name with
    // other characters (a picked or dropped "данные.txt", or one typed) opens as it reads.
    const QString formula = EditFce->text();
    const auto fileName = [&formula](const std::string &) { return ToFileSystem(formula.mid(5)); };
    result = GenerateData(
        Table,
        {FromQt(formula), FromQt(EditOd->text()), FromQt(EditDo->text()), FromQt(EditPo->text())},
        fileName);
  }
  if (!result.Message.empty())
    ShowMessage(this, ToQt(result.Message));
  if (result.TableKept) // an unreadable data file: the window goes on showing what it showed
    return;
  ChartView->ForgetUserView(); // the new data may lie outside the part the user zoomed to
  ChartTips->Forget();
  // After a failed generation too: the rows made before the error are normalised and evaluated,
  // so that the chart and the labels show the table as it stands.
  const BusyScope busy;
  ChooseTestRows();
  NormalizeTable(Table);
  ButtonVypocetClick();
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
  const BusyScope busy;
  // A long evaluation says so in the progress label while it lasts.
  const QString progress = LabelPrubeh->text();
  if (double(Table.RowCount()) * (Net.SynapseCount + 100.0) > LongEvaluation) {
    LabelPrubeh->setText(QStringLiteral("Vyhodnocuji…"));
    LabelPrubeh->repaint();
  }
  const EVALUATION_RESULT result = EvaluateTable(Net, Table, TestRows);
  NormalisedErrorShown = result.NormalisedError;
  TestErrorShown = TestRows.empty() ? NAN : result.TestNormalisedError;
  TableModel->CellsChanged();
  LabelChyba->setText(ToQt(result.LabelChyba));
  PlaceRightJustifiedLabels();
  SetLabel(LabelChybaNW, ToQt(result.LabelChybaNW));
  SetLabel(LabelChybaTest, ToQt(result.LabelTest));
  LabelChybaTest->setVisible(!TestRows.empty());
  ShowChart();
  ShowNetwork();
  LabelPrubeh->setText(progress);
}

void TFormBase::ShowChart()
{
  const CHART_SERIES series = ChartSeriesFromTable(Table);
  double CHART_POINT::*const values[] = {&CHART_POINT::Y, &CHART_POINT::YOut, &CHART_POINT::Error};
  for (int graph = 0; graph < 3; ++graph) {
    const auto container = Chart->graph(graph)->data();
    const double CHART_POINT::*value = values[graph];
    // Sorted by X already, equal X in table order: the graph must not sort again (its sort
    // is not stable). The same number of points is written over the graph's own ones (each
    // evaluation of unchanged data), sparing a fresh allocation of megabytes.
    if (container->size() == int(series.size())) {
      auto point = container->begin();
      for (const CHART_POINT &source : series)
        *point++ = QCPGraphData(source.X, source.*value);
      continue;
    }
    QVector<QCPGraphData> points;
    points.reserve(qsizetype(series.size()));
    for (const CHART_POINT &source : series)
      points.append(QCPGraphData(source.X, source.*value));
    Chart->graph(graph)->data()->set(points, true); // shared with the graph, not copied
  }
  if (SeriesTest) {
    QVector<QCPGraphData> testPoints;
    const int xCol = Table.FindHeader("X"), yCol = Table.FindHeader("Y");
    for (int row = 1; row < int(TestRows.size()); ++row)
      if (TestRows[row])
        testPoints.append(QCPGraphData(Table.Number(xCol, row), Table.Number(yCol, row)));
    SeriesTest->data()->set(testPoints);
  }
  ChartView->Refresh();
}

// The rows the applied share holds out of the table as it stands; the table, the Data chart's
// legend and the tint's legend follow.
void TFormBase::ChooseTestRows()
{
  TestRows = ::ChooseTestRows(Table.RowCount(), Experiment.TestShare);
  const bool shown = !TestRows.empty();
  LabelTestRows->setVisible(shown);
  if (shown == (SeriesTest != nullptr))
    return;
  // The test rows as points over "Y", a graph (and a legend entry) only while there are any.
  if (shown) {
    SeriesTest = Chart->addGraph(Chart->xAxis, Chart->yAxis);
    SeriesTest->setName(QStringLiteral("Test"));
    SeriesTest->setLineStyle(QCPGraph::lsNone);
    SeriesTest->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle,
                                                QPen(QColor(230, 120, 0), 1.5),
                                                QBrush(DataTableModel::TestRowColour), 6));
  } else {
    Chart->removeGraph(SeriesTest);
    SeriesTest = nullptr;
  }
  Chart->legend->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  Chart->legend->setMaximumSize(Chart->legend->minimumOuterSizeHint());
}

// The settings from their boxes; a box that holds no valid value is named in a message, and the
// run does not start (nor does Auto start another).
bool TFormBase::ReadSettings()
{
  const std::string problem =
      ReadExperiment({FromQt(EditRychlost->text()), FromQt(EditMoment->text()),
                      FromQt(EditTestovaci->text()), FromQt(EditCilova->text())},
                     Net, Experiment);
  if (problem.empty())
    return true;
  CheckBoxAuto->setChecked(false);
  ShowMessage(this, ToQt(problem));
  return false;
}

void TFormBase::ShowOverlays()
{
  QList<LearningCurve::OVERLAY> overlays;
  for (const EXPERIMENT_LINE &line : Pokusy->Ticked())
    overlays.append({line.Name(), line.Curve, line.TestCurve});
  Curve->SetOverlays(overlays);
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
  if (!ReadSettings())
    return;
  // A count or a table that cannot make a run is said before any step, and Auto stops asking.
  int cycles = 0;
  const char *refusal = !CycleCountIn(FromQt(EditPocet->text()), cycles) ? BadCycleCountMessage
                        : !TableHasData(Table)                           ? NoDataMessage
                                                                         : nullptr;
  if (refusal) {
    CheckBoxAuto->setChecked(false);
    ShowMessage(this, ToQt(refusal));
    return;
  }
  ProgressBar->setValue(0);
  // Qt shows a bar of range 0..0 as busy; a run of no cycles shows an empty bar instead.
  ProgressBar->setMaximum(std::max(cycles, 1));
  const bool start = CheckBoxStart->isChecked();
  const bool startOver = start && cycles > 0;
  if (const TEST_ROWS before = TestRows; ChooseTestRows(), TestRows != before) {
    TableModel->CellsChanged();
    ButtonVypocetClick(); // the labels and the chart show the new split before the run
  }
  TRAINING_SETTINGS settings{Experiment.Goal, {}};
  if (startOver) {
    // A start-over draws from a seed of its own, recorded; "Stejný start" draws the last one
    // again for the same layer sizes.
    const std::vector<int> sizes = LayerSizes(Net);
    if (!CheckBoxStejnyStart->isChecked() || !LastSeed || sizes != LastSeedSizes)
      LastSeed = std::random_device()();
    LastSeedSizes = sizes;
    settings.Seed = LastSeed;
    Curve->Clear(); // the run starts over
  }
  if (startOver || !Pokusy->HasSeries()) {
    EXPERIMENT_LINE line;
    line.Shape = ShapeText(LayerSizes(Net));
    line.Source = EditFce->text().startsWith(QLatin1String("file="))
                      ? EditFce->text()
                      : QStringLiteral("%1; %2..%3/%4")
                            .arg(EditFce->text(), EditOd->text(), EditDo->text(), EditPo->text());
    line.Rate = Net.LearningRate;
    line.Momentum = Net.Momentum;
    line.TestShare = Experiment.TestShare;
    line.Seed = settings.Seed;
    Pokusy->StartSeries(line);
    Curve->SetName(line.Name());
  }
  FiniteBeforeRun = NetworkIsFinite(Net);
  RunAnswerColumns.reset();
  ShowRunning(true);
  Run->Start(Net, TrainingData(Table, TestRows), cycles, start, settings);
}

void TFormBase::ButtonZastavitClick()
{
  CheckBoxAuto->setChecked(false); // or the next tick would start the next run
  Run->Stop();
}

// The one rule of a run: the commands that could change the network, the data or the run wait
// until it has ended (and the edits that feed them with them); "Naučit" becomes "Zastavit".
void TFormBase::ShowRunning(bool running)
{
  for (QAction *command :
       {ActionBuild, ActionData, ActionSoubor, ActionNaucit, ActionVypocet, ActionSave, ActionLoad})
    command->setEnabled(!running);
  ActionZastavit->setEnabled(running);
  ShowCommand(ButtonNaucit, running ? ActionZastavit : ActionNaucit);
}

void TFormBase::RunFinished()
{
  ShowRunning(false);
  try {
    if (Run->Failure())
      std::rethrow_exception(Run->Failure());
    CheckBoxStart->setChecked(Run->StartLeft());
    if (Run->GoalReached())
      CheckBoxAuto->setChecked(false);
    SetLabel(LabelCelkem, ToQt(FormatSampleCount(Net.SampleCount)));
    ButtonVypocetClick();
    Curve->Add(Net.SampleCount, NormalisedErrorShown, TestErrorShown);
    Pokusy->AddPoint(Net.SampleCount, NormalisedErrorShown, TestErrorShown);
    Pokusy->RunEnded(Net.SampleCount, NormalisedErrorShown, TestErrorShown, Run->Seconds());
    // Said once, when the learning has overflowed: the next runs keep the numbers as they are.
    if (FiniteBeforeRun && !NetworkIsFinite(Net))
      ShowMessage(this, QStringLiteral("Síť po učení obsahuje neplatná čísla (nan, inf)."));
  } catch (...) {
    RunFailed();
  }
}

// A failed run is shown here rather than by the application object, so that Auto is unticked
// before: every later tick would fail again at once.
void TFormBase::RunFailed()
{
  CheckBoxAuto->setChecked(false);
  ShowCurrentException();
}

void TFormBase::TimerTimer()
{
  // Auto runs "Naučit" whenever it may run: not during a run, nor while other work keeps the
  // window busy, nor while a dialog waits (its handler goes on with the network afterwards).
  if (CheckBoxAuto->isChecked() && ActionNaucit->isEnabled() && !BusyScope::Active() &&
      !QApplication::activeModalWidget())
    ActionNaucit->trigger();
}

// A long run shows the network as it stands: the answers for the rows in view, and for at most
// one row per pixel column of the chart.
void TFormBase::AskForAnswers()
{
  const int dataRows = Table.RowCount() - 1;
  std::vector<int> rows;
  if (const int marked = ChartTips->MarkedRow(); marked > 0) // its tooltip stays live
    rows.push_back(marked);
  const int firstShown = StringGridData->rowAt(0);
  if (firstShown >= 0) {
    int lastShown = StringGridData->rowAt(StringGridData->viewport()->height() - 1);
    if (lastShown < 0)
      lastShown = dataRows - 1;
    for (int row = firstShown; row <= lastShown; ++row)
      rows.push_back(row + 1);
  }
  const int columns = std::max(Chart->axisRect()->width(), 1);
  if (dataRows <= columns) {
    for (int row = 1; row <= dataRows; ++row)
      rows.push_back(row);
  } else {
    for (int column = 0; column < columns; ++column)
      rows.push_back(1 + int(double(column) * dataRows / columns));
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

  const int xNormCol = Table.FindHeader("X norm");
  std::vector<double> inputs;
  inputs.reserve(rows.size());
  for (int row : rows)
    inputs.push_back(Table.Number(xNormCol, row));
  Run->Ask(std::move(rows), std::move(inputs), ChartTabs->currentWidget() == NetView);
}

// The answers go into the table as the evaluation writes them; the chart's "Y out" and "Chyba"
// show those rows until the evaluation that ends the run shows them all.
void TFormBase::ShowAnswers(const RUN_ANSWERS &answers)
{
  if (!RunAnswerColumns)
    RunAnswerColumns = std::make_unique<ANSWER_COLUMNS>(Table);
  for (size_t i = 0; i < answers.Rows.size(); ++i)
    WriteAnswer(Table, *RunAnswerColumns, answers.Rows[i], answers.Answers[i]);
  TableModel->CellsChanged();

  const CHART_SERIES points = ChartSeriesFromTable(Table, answers.Rows);
  for (int graph : {1, 2}) {
    QVector<QCPGraphData> data;
    data.reserve(qsizetype(points.size()));
    for (const CHART_POINT &point : points)
      data.append(QCPGraphData(point.X, graph == 1 ? point.YOut : point.Error));
    Chart->graph(graph)->data()->set(data, true);
  }
  ChartView->Refresh();
  if (answers.Network)
    NetView->Show(*answers.Network);
}

void TFormBase::closeEvent(QCloseEvent *event)
{
  ButtonZastavitClick(); // a run ends with the window, and Auto starts none after it
  QWidget::closeEvent(event);
}

void TFormBase::BitBtnSaveClick()
{
  if (!SaveDialog.Execute(this))
    return;
  // The file keeps the settings in the boxes; the seed when the same start is asked for.
  if (!ReadSettings())
    return;
  EXPERIMENT stored = Experiment;
  stored.Seed = CheckBoxStejnyStart->isChecked() ? LastSeed : std::nullopt;
  const std::string fileName = ChangeFileExt(ToFileSystem(SaveDialog.FileName), ".ini");
  SaveDialog.FileName = FromFileSystem(fileName);
  // Another file is replaced only when the user agrees; the network's own file is saved again.
  const bool networksOwnFile =
      !NetworkFile.isEmpty() && IsSameFile(ToFileSystem(NetworkFile), fileName);
  if (!networksOwnFile && !ConfirmReplace(this, SaveDialog.FileName))
    return;
  // A data file is named from the network file's folder: the network finds it from anywhere.
  QString formula = EditFce->text();
  if (formula.startsWith(QLatin1String("file=")))
    formula = QStringLiteral("file=") +
              FromFileSystem(DataPathForNetworkFile(ToFileSystem(formula.mid(5)), fileName));
  const std::string name = NetworkNameText(
      {FromQt(formula), FromQt(EditOd->text()), FromQt(EditDo->text()), FromQt(EditPo->text())});
  const int saved = SaveToIni(Net, fileName, name, "", stored);
  if (saved == -2) {
    ShowMessage(this, ToQt(NotFiniteSaveMessage));
    return;
  }
  if (saved != 0)
    throw std::runtime_error(
        FromQt(QStringLiteral("Nelze uložit soubor '%1'").arg(SaveDialog.FileName)));
  OpenDialog.FileName = SaveDialog.FileName;
  NetworkFile = SaveDialog.FileName;
}

void TFormBase::BitBtnLoadClick()
{
  if (OpenDialog.Execute(this))
    LoadNetwork(OpenDialog.FileName);
}

void TFormBase::LoadNetwork(const QString &fileName)
{
  OpenDialog.FileName = fileName;
  // A file that does not load changes nothing: the network, the edits, the table and labels stay.
  std::string shape;
  LOAD_RESULT loaded;
  if (!LoadFromIni(Net, ToFileSystem(OpenDialog.FileName), IniName, IniType, shape, &loaded)) {
    ShowMessage(this, ToQt(LoadFailureText(loaded.Status, FromQt(OpenDialog.FileName))));
    return;
  }
  const DATA_SOURCE source = DataSourceFromName(IniName);
  EditFce->setText(ToQt(source.Formula));
  EditOd->setText(ToQt(source.From));
  EditDo->setText(ToQt(source.To));
  EditPo->setText(ToQt(source.Step));
  SaveDialog.FileName = OpenDialog.FileName;
  NetworkFile = OpenDialog.FileName;
  EditNet->setText(ToQt(shape));
  ShowSynapseCount();
  SetLabel(LabelCelkem, QStringLiteral("?"));
  Curve->Clear();
  Pokusy->EndSeries();
  CheckBoxStart->setChecked(false);
  CheckBoxAuto->setChecked(false);
  // The stored settings back in their boxes; a stored seed is the next same start's.
  Experiment = loaded.Experiment;
  const EXPERIMENT_TEXTS texts = ExperimentTexts(Net, Experiment);
  EditRychlost->setText(ToQt(texts.Rate));
  EditMoment->setText(ToQt(texts.Momentum));
  EditTestovaci->setText(ToQt(texts.TestShare));
  EditCilova->setText(ToQt(texts.Goal));
  CheckBoxStejnyStart->setChecked(Experiment.Seed.has_value());
  if (Experiment.Seed) {
    LastSeed = Experiment.Seed;
    LastSeedSizes = LayerSizes(Net);
  }
  // A data file found beside the network file opens by its stored name from there.
  const std::string dataFolder =
      DataFolderBesideNetworkFile(source, ToFileSystem(OpenDialog.FileName), FileSystemName);
  if (!dataFolder.empty())
    QDir::setCurrent(FromFileSystem(dataFolder));
  ButtonDataClick();
  if (loaded.IncompleteNeurons > 0)
    ShowMessage(this,
                ToQt(IncompleteNetworkText(FromQt(OpenDialog.FileName), loaded.IncompleteNeurons)));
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
