#include "Base.h"

#include "Axes.h"
#include "Busy.h"
#include "ChartExplorer.h"
#include "ChartTips.h"
#include "DataChart.h"
#include "DataTableModel.h"
#include "Encoding.h"
#include "Evaluation.h"
#include "Experiment.h"
#include "ExperimentLog.h"
#include "FileDrop.h"
#include "Generation.h"
#include "LearningCurve.h"
#include "NetFile.h"
#include "NetworkView.h"
#include "Pictures.h"
#include "RefreshRows.h"
#include "SafeFile.h"
#include "TableExplorer.h"
#include "Training.h"
#include "TrainingRun.h"
#include "WindowFont.h"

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
#include <string_view>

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
constexpr int GridRowHeight = 18; // the string grid's default sizes
constexpr int GridColWidth = 96;
// On a screen lower than the form the tabs give way down to this height, then the table down
// to a header and four rows, then the tabs again.
constexpr int SmallestTabsHeight = 200;
constexpr int SmallestGridHeight = 5 * GridRowHeight + 2;

// How a control follows the size of the client area.
enum class FOLLOWS {
  Nothing,        // stays where the form puts it
  Grid,           // the table: wider with the window, lower once the tabs have given way
  UnderGrid,      // a label under the table: keeps its distance to it
  UnderGridRight, // the same, and its distance to the right edge
  Tabs,           // wider with the window, from under those labels to the window's bottom edge
};
// How a control is sized: by its rectangle, or a label to its text from the rectangle's top
// left corner or, right-justified, growing to the left from its top right one.
enum class SIZED { Rect, Text, TextLeftward };
struct FORM_PLACE {
  const char *Name; // the control's objectName
  QRect Rect;       // in the client area of the form's size
  SIZED Sized = SIZED::Rect;
  FOLLOWS Follows = FOLLOWS::Nothing;
};

// Every control of the form, where the form puts it: read when the controls are made and
// whenever the window's size changes.
constexpr FORM_PLACE FormPlaces[] = {
    {"Label1", {8, 8, 0, 0}, SIZED::Text},
    {"LabelSynapse", {566, 8, 50, 13}, SIZED::TextLeftward},
    {"EditNet", {8, 24, 609, 21}},
    {"ButtonBuild", {624, 24, 89, 21}},
    {"Label4", {8, 48, 0, 0}, SIZED::Text},
    {"EditFce", {8, 64, 609, 21}},
    {"ButtonData", {624, 64, 89, 21}},
    {"Label5", {8, 92, 0, 0}, SIZED::Text},
    {"EditOd", {40, 88, 105, 21}},
    {"Label6", {8, 116, 0, 0}, SIZED::Text},
    {"EditDo", {40, 112, 105, 21}},
    {"Label7", {8, 140, 0, 0}, SIZED::Text},
    {"EditPo", {40, 136, 105, 21}},
    {"ButtonSoubor", {151, 88, 154, 21}},
    // The learning settings in the free space left of "Start" and the cycle count.
    {"LabelRychlost", {151, 116, 0, 0}, SIZED::Text},
    {"EditRychlost", {232, 112, 73, 21}},
    {"LabelMoment", {151, 140, 0, 0}, SIZED::Text},
    {"EditMoment", {232, 136, 73, 21}},
    {"CheckBoxStejnyStart", {320, 85, 100, 15}}, // under EditFce, not over its lowest row
    {"CheckBoxStart", {320, 100, 45, 17}},
    {"Label9", {320, 120, 0, 0}, SIZED::Text},
    {"EditPocet", {320, 136, 89, 21}},
    {"ProgressBar", {320, 157, 89, 6}}, // under EditPocet, not over its lowest pixel row
    {"Label3", {424, 96, 0, 0}, SIZED::Text},
    {"LabelCelkem", {504, 96, 0, 0}, SIZED::Text},
    {"ButtonNaucit", {423, 136, 90, 21}},
    {"CheckBoxAuto", {424, 160, 49, 17}},
    {"ButtonVypocet", {528, 136, 89, 21}},
    {"BitBtnLoad", {624, 96, 41, 21}},
    {"BitBtnSave", {672, 96, 41, 21}},
    {"ImageIkona", {680, 128, 33, 33}},
    // The row above the table: its title, the test share, the goal and the test rows' tint.
    {"Label8", {8, 168, 0, 0}, SIZED::Text},
    {"LabelTestovaci", {200, 168, 0, 0}, SIZED::Text},
    {"EditTestovaci", {292, 164, 40, 19}},
    {"LabelCilova", {480, 168, 0, 0}, SIZED::Text},
    {"EditCilova", {548, 164, 69, 19}},
    {"LabelTestRows", {623, 168, 90, 13}, SIZED::TextLeftward}, // at the table's right edge
    {"StringGridData", {8, 184, 705, 185}, SIZED::Rect, FOLLOWS::Grid},
    {"LabelChybaNW", {8, 376, 0, 0}, SIZED::Text, FOLLOWS::UnderGrid},
    {"LabelChybaTest", {196, 376, 0, 0}, SIZED::Text, FOLLOWS::UnderGrid},
    {"LabelChyba", {680, 376, 30, 13}, SIZED::TextLeftward, FOLLOWS::UnderGridRight},
    {"ChartTabs", {0, 392, 720, 394}, SIZED::Rect, FOLLOWS::Tabs},
};

constexpr const FORM_PLACE &PlaceOf(std::string_view name)
{
  for (const FORM_PLACE &place : FormPlaces)
    if (name == place.Name)
      return place;
  throw std::logic_error("a control without a place in the form");
}

constexpr QRect GridPlace = PlaceOf("StringGridData").Rect;
constexpr QRect TabsPlace = PlaceOf("ChartTabs").Rect;
// The tabs fill the client area's width and reach its bottom edge, no further.
static_assert(TabsPlace.left() == 0 && TabsPlace.width() == DesignWidth &&
              TabsPlace.top() + TabsPlace.height() == DesignHeight);

// The control's rectangle in a client area of `client` size (for a label sized to its text, the
// corner that it keeps).
QRect FormRect(const FORM_PLACE &place, QSize client)
{
  const int wider = client.width() - DesignWidth, shortBy = DesignHeight - client.height();
  const int tabsGive = std::clamp(shortBy, 0, TabsPlace.height() - SmallestTabsHeight);
  const int gridGives = std::clamp(shortBy - tabsGive, 0, GridPlace.height() - SmallestGridHeight);
  const QRect &rect = place.Rect;
  switch (place.Follows) {
  case FOLLOWS::Nothing:
    break;
  case FOLLOWS::Grid:
    return rect.adjusted(0, 0, wider, -gridGives);
  case FOLLOWS::UnderGrid:
    return rect.translated(0, -gridGives);
  case FOLLOWS::UnderGridRight:
    return rect.translated(wider, -gridGives);
  case FOLLOWS::Tabs: {
    const int top = rect.top() - gridGives;
    return QRect(rect.left(), top, rect.width() + wider, client.height() - top);
  }
  }
  return rect;
}

// Puts `control` where the form's table says, for a client area of `client` size.
void Put(QWidget *control, QSize client)
{
  const FORM_PLACE &place = PlaceOf(control->objectName().toStdString());
  const QRect rect = FormRect(place, client);
  if (place.Sized == SIZED::Rect) {
    control->setGeometry(rect);
    return;
  }
  control->adjustSize();
  control->move(place.Sized == SIZED::Text ? rect.left()
                                           : rect.left() + rect.width() - control->width(),
                rect.top());
}

// A window manager's title bar and borders, while the window has none yet to measure.
const QSize FrameAllowance(16, 48);

// A control of the form, at its place in the form's table.
template <class Control> Control *Place(QWidget *form, const char *name)
{
  auto *control = new Control(form);
  control->setObjectName(QLatin1String(name));
  Put(control, form->size());
  return control;
}

QLabel *PlaceLabel(QWidget *form, const char *name, const QString &caption)
{
  auto *label = new QLabel(caption, form);
  label->setObjectName(QLatin1String(name));
  Put(label, form->size());
  return label;
}

QLineEdit *PlaceEdit(QWidget *form, const char *name, const QString &text)
{
  auto *edit = Place<QLineEdit>(form, name);
  edit->setFont(WindowFont(true));
  edit->setText(text);
  return edit;
}

QCheckBox *PlaceCheckBox(QWidget *form, const char *name, const QString &caption)
{
  auto *box = Place<QCheckBox>(form, name);
  box->setText(caption);
  return box;
}

// A label of the form shows `text`, sized to it where the form's table puts it.
void SetLabel(QLabel *label, const QString &text)
{
  label->setText(text);
  Put(label, label->parentWidget()->size());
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
  ImageIkona = Place<QLabel>(this, "ImageIkona");
  ImageIkona->setPixmap(NiloPicture());
  ImageIkona->setToolTip(QStringLiteral("Nilo"));

  Label8 = PlaceLabel(this, "Label8", QStringLiteral("Data (použitá lineární normalizace)"));
  StringGridData = Place<QTableView>(this, "StringGridData");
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

  LabelChybaNW = PlaceLabel(this, "LabelChybaNW", QStringLiteral("Chyba"));
  LabelChyba = PlaceLabel(this, "LabelChyba", QStringLiteral("Chyba"));
  CreateChart();
  CreateExperimentControls();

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
  ChartTabs = Place<QTabWidget>(this, "ChartTabs");
  ChartTabs->setDocumentMode(true);
  // The run's progress in the tab row's free width, its right edge at the table's: room for
  // counts of nine digits and the time left, clear of every other control.
  LabelPrubeh = new QLabel(ChartTabs);
  LabelPrubeh->setObjectName(QStringLiteral("LabelPrubeh"));
  LabelPrubeh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelPrubeh->setContentsMargins(0, 0, TabsPlace.width() - (GridPlace.left() + GridPlace.width()),
                                  0);
  LabelPrubeh->setFixedWidth(480);
  ChartTabs->setCornerWidget(LabelPrubeh, Qt::TopRightCorner);
  Chart = new DataChart(Table, TestRows, ChartTabs);
  ChartTabs->addTab(Chart, QStringLiteral("Data"));
  Curve = new LearningCurve;
  ChartTabs->addTab(Curve, QStringLiteral("Učení"));
  Pokusy = new ExperimentLog;
  ChartTabs->addTab(Pokusy, QStringLiteral("Pokusy"));
  NetView = new NetworkView;
  ChartTabs->addTab(NetView, QStringLiteral("Síť"));
  NetView->MarkedInput = [this](double &x, double &xNorm) {
    const int row = Chart->Tips->MarkedRow();
    x = Table.Number(Table.FindHeader("X"), row);
    xNorm = Table.Number(Table.FindHeader("X norm"), row);
    return row > 0;
  };
  connect(ChartTabs, &QTabWidget::currentChanged, this, [this] {
    if (!Run->Running()) // a run's network is the worker's: its next refresh brings a copy
      ShowNetwork();
  });
  WriteNumbersAsTable(Curve);
  AddNearestPointTips(Curve, QStringLiteral("Celkem vzorů"), QStringLiteral("Chyba"));
}

// The settings in the free space of the form, none of its controls moved: rate and momentum
// left of "Start" and the cycle count, "Stejný start" above "Start", the test share and the goal
// in the row above the table.
void TFormBase::CreateExperimentControls()
{
  CheckBoxStejnyStart = PlaceCheckBox(this, "CheckBoxStejnyStart", QStringLiteral("Stejný start"));
  CheckBoxStejnyStart->setToolTip(
      QStringLiteral("Další start znovu vylosuje tytéž váhy jako minulý (při stejném tvaru sítě)"));
  LabelRychlost = PlaceLabel(this, "LabelRychlost", QStringLiteral("Rychlost učení"));
  EditRychlost = PlaceEdit(this, "EditRychlost", QStringLiteral("0.1"));
  LabelMoment = PlaceLabel(this, "LabelMoment", QStringLiteral("Moment"));
  EditMoment = PlaceEdit(this, "EditMoment", QStringLiteral("0.5"));
  LabelTestovaci = PlaceLabel(this, "LabelTestovaci", QStringLiteral("Testovací data %"));
  EditTestovaci = PlaceEdit(this, "EditTestovaci", QStringLiteral("0"));
  LabelTestRows = PlaceLabel(
      this, "LabelTestRows",
      QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> "
                     "testovací řádky")
          .arg(DataTableModel::TestRowColour.name()));
  LabelTestRows->hide();
  LabelCilova = PlaceLabel(this, "LabelCilova", QStringLiteral("Cílová chyba"));
  EditCilova = PlaceEdit(this, "EditCilova", QString());
  EditCilova->setToolTip(
      QStringLiteral("Běh skončí, jakmile průměrná chyba Y norm out trénovacích řádků za cyklus "
                     "klesne na tuto hodnotu; prázdné = bez cíle; Enter: Naučit"));
  EditTestovaci->setToolTip(
      QStringLiteral("Tolik procent řádků se neučí; jejich chyba ukazuje, jak síť zobecňuje; "
                     "Enter: Naučit"));
  LabelChybaTest = PlaceLabel(this, "LabelChybaTest", QString());
  LabelChybaTest->hide();
  TableModel->ShowTestRows(&TestRows);
}

void TFormBase::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  for (const FORM_PLACE &place : FormPlaces)
    if (place.Follows != FOLLOWS::Nothing)
      Put(findChild<QWidget *>(QLatin1String(place.Name), Qt::FindDirectChildrenOnly), size());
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
  SetLabel(LabelSynapse, QStringLiteral("Synapse %1").arg(Net.SynapseCount));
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
    result = GenerateData(Table, FromQt(formula), FromQt(EditOd->text()), FromQt(EditDo->text()),
                          FromQt(EditPo->text()), fileName);
  }
  if (!result.Message.empty())
    ShowMessage(this, ToQt(result.Message));
  if (result.TableKept) // an unreadable data file: the window goes on showing what it showed
    return;
  Chart->NewData();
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
  SetLabel(LabelChyba, ToQt(result.LabelChyba));
  SetLabel(LabelChybaNW, ToQt(result.LabelChybaNW));
  SetLabel(LabelChybaTest, ToQt(result.LabelTest));
  LabelChybaTest->setVisible(!TestRows.empty());
  Chart->ShowTable();
  ShowNetwork();
  LabelPrubeh->setText(progress);
}

// The rows the applied share holds out of the table as it stands; the tint's legend follows at
// once, the table's tint and the Data chart's test points with the evaluation after.
void TFormBase::ChooseTestRows()
{
  TestRows = ::ChooseTestRows(Table.RowCount(), Experiment.TestShare);
  LabelTestRows->setVisible(!TestRows.empty());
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
  TRAINING_SETTINGS settings{&TestRows, Experiment.Goal, {}};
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
  Run->Start(Net, Table, cycles, start, settings);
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
  // The table's rows in view, as data rows: to the last one when the view reaches below it.
  int firstInView = StringGridData->rowAt(0) + 1, lastInView = 0;
  if (firstInView > 0) {
    const int lastShown = StringGridData->rowAt(StringGridData->viewport()->height() - 1);
    lastInView = lastShown < 0 ? dataRows : lastShown + 1;
  }
  // The marked row among them: its tooltip stays live.
  std::vector<int> rows = RefreshRows(Chart->Tips->MarkedRow(), firstInView, lastInView, dataRows,
                                      Chart->axisRect()->width());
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

  Chart->ShowRows(answers.Rows);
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
  const std::string name = NetworkNameText(FromQt(formula), FromQt(EditOd->text()),
                                           FromQt(EditDo->text()), FromQt(EditPo->text()));
  const int saved = SaveToIni(Net, fileName, name, "", stored);
  if (saved == -2) {
    ShowMessage(this, ToQt(NotFiniteSaveMessage));
    return;
  }
  if (saved != 0)
    throw std::runtime_error(CannotSaveText(FromQt(SaveDialog.FileName)));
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
  const std::string dataFolder = DataFolderBesideNetworkFile(
      source.Formula, ToFileSystem(OpenDialog.FileName), FileSystemName);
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
