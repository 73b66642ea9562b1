/*
 * Keeps the list of experiments and shows it as a table that can be sorted, ticked, copied, saved
 * and loaded. ExperimentModel owns the lines, LineSorter orders them for the view, and
 * ExperimentLog holds the buttons and sends signals for work done elsewhere. A series starts with
 * StartSeries, which makes its line the current one; AddPoint and RunEnded then write into that
 * line until another series starts or the line is removed. Line numbers here are places in the
 * model, while rows of the table follow the sorting, so LineInRow must translate between them.
 */
#include "ExperimentLog.h"

#include "Commands.h"
#include "Encoding.h"
#include "Numbers.h"
#include "RunLog.h"
#include "SafeFile.h"
#include "Sweep.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QClipboard>
#include <QCollator>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace
{
// The learning settings after the results: the columns before them stay where other programs
// read them, and the results stay in view at the window's start size.
const QStringList Headers = {
    QStringLiteral("Tvar"),         QStringLiteral("Rychlost učení"), QStringLiteral("Moment"),
    QStringLiteral("Test %"),       QStringLiteral("Data"),           QStringLiteral("Seed"),
    QStringLiteral("Celkem vzorů"), QStringLiteral("Chyba"),          QStringLiteral("Chyba test"),
    QStringLiteral("Čas s"),        QStringLiteral("Metoda"),         QStringLiteral("Skryté"),
    QStringLiteral("Výstup"),       QStringLiteral("Váhy"),           QStringLiteral("Pořadí"),
    QStringLiteral("Dávka"),        QStringLiteral("Validace %")};

// Both constants are places in Headers, counted from 0. Cells and the cases of SortKey use the
// same places, so a column put in or moved must be changed in all of them together.
constexpr int DataColumn = 4; // the free text: the column that gives way to the others
constexpr int ValidationShareColumn = 16;

// What a column sorts by: a number (none for an empty cell) or, for the shape and the data,
// the text.
constexpr int SortRole = Qt::UserRole;

// The table's header of a column: a header longer than its numbers breaks into lines at its
// spaces, so that every column fits the log's width at the window's start size.
QString TableLabel(const QString &header)
{
  // "Celkem vzorů" has 12 characters and breaks into two lines; "Test %" has 6 and stays on one.
  // Only the table uses this form: the copied and saved text takes Headers as they are, since a
  // line break would split its header line.
  return header.size() > 8 ? QString(header).replace(QLatin1Char(' '), QLatin1Char('\n')) : header;
}

QString Number(double value)
{
  // NaN stands for a value that is not there, and shows as an empty cell.
  return std::isnan(value) ? QString() : ToQt(FormatReal(value));
}

// A cell's text on one line of its own: a TAB or a line break (in a data file's name, say)
// would split the column or the line, so each shows as its control picture (U+2409 and on).
QString OnOneLine(QString text)
{
  for (const auto &[control, picture] :
       {std::pair{u'\t', u'\u2409'}, std::pair{u'\n', u'\u240A'}, std::pair{u'\r', u'\u240D'}})
    text.replace(QChar(control), QChar(picture));
  return text;
}

// The window's label of the line's value of `choice`.
QString Label(const EXPERIMENT_LINE &line, CHOICE choice)
{
  return ToQt(ChoiceValueOf(line.Learning, choice).Label);
}

// The cells of a line as the table and the text show them.
QStringList Cells(const EXPERIMENT_LINE &line)
{
  // One text for each entry of Headers, in the same order. data() picks a cell by its column from
  // this list and Text() joins the whole of it, so the table and the exported text cannot differ.
  return {
      line.Shape,
      Number(line.Rate),
      Number(line.Momentum),
      Number(line.TestShare),
      OnOneLine(line.Continued ? QStringLiteral("pokračování: ") + line.Source() : line.Source()),
      line.Seed ? QString::number(*line.Seed) : QString(),
      QString::number(line.Samples, 'f', 0),
      Number(line.Error),
      Number(line.TestError),
      std::isnan(line.Seconds) ? QString() : QString::number(line.Seconds, 'f', 1),
      Label(line, CHOICE::Method),
      Label(line, CHOICE::HiddenActivation),
      Label(line, CHOICE::OutputActivation),
      Label(line, CHOICE::InitialWeights),
      Label(line, CHOICE::Order),
      ToQt(line.Learning.AdamBatch),
      Number(line.ValidationShare)};
}

QVariant SortKey(const EXPERIMENT_LINE &line, int column)
{
  // Numbers go out as doubles and missing ones as an invalid QVariant; lessThan tells by these
  // types how to compare. Sorting by the shown texts instead would put "10" before "9".
  const auto number = [](double value) { return std::isnan(value) ? QVariant() : value; };
  switch (column) {
  case 0:
    return line.Shape;
  case 1:
    return number(line.Rate);
  case 2:
    return number(line.Momentum);
  case 3:
    return number(line.TestShare);
  case DataColumn:
    return Cells(line)[DataColumn];
  case 5:
    return line.Seed ? QVariant(double(*line.Seed)) : QVariant();
  case 6:
    return number(line.Samples);
  case 7:
    return number(line.Error);
  case 8:
    return number(line.TestError);
  case 9:
    return number(line.Seconds);
  case ValidationShareColumn:
    return number(line.ValidationShare);
  default: // the learning choices and the batch: by their texts, numbers in them as numbers
    return Cells(line)[column];
  }
}

// Numbers sort as numbers and texts with the numbers in them as numbers ("1-8-1" before
// "1-16-1"); an empty cell comes after the others. The header of the column sorted by ends in
// an arrow, which widens that column alone: the header's own sort indicator would take room
// in every one.
class LineSorter : public QSortFilterProxyModel
{
public:
  explicit LineSorter(QObject *parent) : QSortFilterProxyModel(parent)
  {
    Collator.setNumericMode(true);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override
  {
    const QVariant header = QSortFilterProxyModel::headerData(section, orientation, role);
    // Only the shown text of the sorted column gets the arrow. With no sorting the sort column is
    // -1, which matches no section, so no arrow appears.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section != sortColumn())
      return header;
    return header.toString() + (sortOrder() == Qt::AscendingOrder ? QStringLiteral(" \u25B2")
                                                                  : QStringLiteral(" \u25BC"));
  }

  void sort(int column, Qt::SortOrder order) override
  {
    QSortFilterProxyModel::sort(column, order);
    // The header texts depend on the sort column and order, which have just changed: the old
    // column must lose its arrow and the new one gain it. All columns are announced, as either may
    // be anywhere.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  }

protected:
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
  {
    const QVariant a = left.data(SortRole), b = right.data(SortRole);
    // An empty cell is less than nothing, and a filled one is less than an empty one. Two empty
    // cells are equal, since neither is less, as a sort needs.
    if (!a.isValid() || !b.isValid())
      return a.isValid() && !b.isValid();
    if (a.typeId() == QMetaType::Double)
      return a.toDouble() < b.toDouble();
    // Shapes layer by layer: a collator may skip the dashes and read "1-16-1" as 1161.
    const std::vector<int> shapeA = LayerSizesOf(a.toString()), shapeB = LayerSizesOf(b.toString());
    // Vectors compare element by element: {1, 8, 1} comes before {1, 16, 1} because 8 < 16. A
    // plain number such as a batch size reads as a shape of one layer and so sorts by its value
    // too.
    if (!shapeA.empty() && !shapeB.empty())
      return shapeA < shapeB;
    return Collator.compare(a.toString(), b.toString()) < 0;
  }

  // The layer sizes of a shape such as "1-8-1"; empty for any other text.
  static std::vector<int> LayerSizesOf(const QString &text)
  {
    std::vector<int> sizes;
    for (const QString &part : text.split(QLatin1Char('-'))) {
      bool number = false;
      sizes.push_back(part.toInt(&number));
      // One part that is no whole number rejects the whole text, an empty part included, so an
      // empty text gives no sizes and is left to the collator.
      if (!number)
        return {};
    }
    return sizes;
  }

private:
  QCollator Collator;
};
} // namespace

// The log's lines, as the table shows them: their texts, the ticks of the first column, the
// best starts in bold.
class ExperimentModel : public QAbstractTableModel
{
public:
  using QAbstractTableModel::QAbstractTableModel;

  // Lines, Ticks and Best run in parallel: element i of each belongs to the same line. Append and
  // Remove change their lengths together; code that writes into a line directly must call Changed
  // for the table to show it.
  QList<EXPERIMENT_LINE> Lines;
  QList<bool> Ticks;
  std::vector<char> Best; // BestOfEachSetting of Lines

  int rowCount(const QModelIndex &parent = {}) const override
  {
    // A table has no rows below a cell, so a valid parent gets 0, as Qt's models expect.
    return parent.isValid() ? 0 : int(Lines.size());
  }
  int columnCount(const QModelIndex &parent = {}) const override
  {
    return parent.isValid() ? 0 : int(Headers.size());
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override
  {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
      return TableLabel(Headers.value(section));
    return QAbstractTableModel::headerData(section, orientation, role);
  }

  QVariant data(const QModelIndex &index, int role) const override
  {
    const EXPERIMENT_LINE &line = Lines[index.row()];
    const bool best = Best[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
      return Cells(line)[index.column()];
    case SortRole:
      return SortKey(line, index.column());
    case Qt::CheckStateRole:
      // An invalid value for the other columns means no check box at all, whereas Qt::Unchecked
      // would draw an empty one.
      return index.column() == 0 ? QVariant(Ticks[index.row()] ? Qt::Checked : Qt::Unchecked)
                                 : QVariant();
    case Qt::FontRole:
      if (best) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::ToolTipRole: {
      // The data column's whole text, which its width may cut.
      QStringList tip;
      if (index.column() == DataColumn)
        tip << Cells(line)[DataColumn];
      if (best)
        tip << QStringLiteral("Nejlepší start tohoto nastavení: nejnižší Chyba z jeho startů");
      return tip.isEmpty() ? QVariant() : tip.join(QLatin1Char('\n'));
    }
    default:
      return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override
  {
    // The first column takes the tick and is not selectable; the selection of a row rests on the
    // other columns.
    return index.column() == 0 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                               : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }

  bool setData(const QModelIndex &index, const QVariant &value, int role) override
  {
    if (role != Qt::CheckStateRole || index.column() != 0)
      return false;
    // Naming the role matters: ExperimentLog sends TickedChanged only for changes that list
    // Qt::CheckStateRole.
    Ticks[index.row()] = value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }

  void Append(const QList<EXPERIMENT_LINE> &lines)
  {
    if (lines.isEmpty())
      return;
    // The last place is included, hence the -1: two lines added to three take places 3 to 4. An
    // empty list would give a range that ends before it starts, which is why it returns earlier.
    beginInsertRows({}, int(Lines.size()), int(Lines.size() + lines.size()) - 1);
    Lines.append(lines);
    Ticks.resize(Lines.size(), false);
    Best.resize(size_t(Lines.size()), 0);
    endInsertRows();
    // Runs after the insertion is closed, as it sends dataChanged for rows that the views must
    // already know. A new line can also take the mark from an old one.
    MarkBest();
  }

  // From the last, so that the places of the others hold.
  void Remove(const QList<int> &lines)
  {
    for (int line : lines) {
      beginRemoveRows({}, line, line);
      Lines.removeAt(line);
      Ticks.removeAt(line);
      Best.erase(Best.begin() + line);
      endRemoveRows();
    }
    MarkBest();
  }

  void Changed(int line)
  {
    // Without roles the signal means that anything may have changed, so the sorter reads the line
    // again. It lists no check role, and therefore does not count as a change of ticks.
    emit dataChanged(index(line, 0), index(line, columnCount() - 1));
    MarkBest();
  }

private:
  void MarkBest()
  {
    // Judges all lines anew, because one new or changed result can move the mark between other
    // lines. Only lines whose mark differs are announced, and just with the roles that show it, so
    // the ticks are not reported as changed.
    std::vector<RUN_LOG_LINE> lines;
    lines.reserve(size_t(Lines.size()));
    for (const EXPERIMENT_LINE &line : Lines)
      lines.push_back(LogLine(line));
    const std::vector<char> best = BestOfEachSetting(lines);
    for (int line = 0; line < int(best.size()); ++line)
      if (best[size_t(line)] != Best[size_t(line)]) {
        Best[size_t(line)] = best[size_t(line)];
        emit dataChanged(index(line, 0), index(line, columnCount() - 1),
                         {Qt::FontRole, Qt::ToolTipRole});
      }
  }
};

QString EXPERIMENT_LINE::Name() const
{
  // The settings the method uses, and the choices that are not the defaults.
  const EXPERIMENT_TEXTS defaults;
  // Compares with a default-constructed set of texts, so a choice appears in the name only where
  // it departs from the defaults.
  const auto chosen = [&](CHOICE choice) {
    return ChoiceText(Learning, choice) != ChoiceText(defaults, choice);
  };
  QString name = Shape;
  int index = 0;
  ChoiceIn(CHOICE::Method, Learning.Method, index);
  const auto method = TRAINING_METHOD(index);
  const bool online = method == TRAINING_METHOD::Online, adam = method == TRAINING_METHOD::Adam;
  // The rate and momentum are named for the online method, the rate and batch for Adam; for the
  // other methods only the label says what was used, as these numbers would suggest an influence
  // they are not given here.
  if (online)
    name += QStringLiteral(", %1/%2").arg(Number(Rate), Number(Momentum));
  else if (adam)
    name += QStringLiteral(", Adam %1, dávka %2").arg(Number(Rate), ToQt(Learning.AdamBatch));
  else
    name += QStringLiteral(", ") + Label(*this, CHOICE::Method);
  if (chosen(CHOICE::HiddenActivation) || chosen(CHOICE::OutputActivation))
    name += QStringLiteral(", %1/%2").arg(Label(*this, CHOICE::HiddenActivation),
                                          Label(*this, CHOICE::OutputActivation));
  if (chosen(CHOICE::InitialWeights))
    name += QStringLiteral(", ") + Label(*this, CHOICE::InitialWeights);
  // The order is left out for methods other than these two even when it is not the default.
  if (chosen(CHOICE::Order) && (online || adam))
    name += QStringLiteral(", ") + Label(*this, CHOICE::Order);
  if (TestShare > 0)
    name += QStringLiteral(", test %1 %").arg(Number(TestShare));
  if (ValidationShare > 0)
    name += QStringLiteral(", validace %1 %").arg(Number(ValidationShare));
  // The optional parts come last in a fixed order: a continued series with seed 7 ends in ", seed
  // 7, pokračování".
  if (Seed)
    name += QStringLiteral(", seed %1").arg(*Seed);
  if (Continued)
    name += QStringLiteral(", pokračování");
  return name;
}

QString EXPERIMENT_LINE::Source() const
{
  // A formula "sin(x)" from 0 to 6 by 0.1 gives "sin(x); 0..6/0.1". A source that starts with
  // "file=" stands alone, as the range is no part of it. All four texts go into one arg() call, so
  // a "%1" inside the formula is not replaced in turn.
  return Formula.startsWith(QLatin1String("file="))
             ? Formula
             : QStringLiteral("%1; %2..%3/%4").arg(Formula, From, To, Step);
}

// The counterpart of ExperimentLine: a field added to the line must be copied in both, or it is
// lost when the log is saved and loaded. MarkBest also judges the lines in this form. The texts
// become Windows-1250 here.
RUN_LOG_LINE LogLine(const EXPERIMENT_LINE &line)
{
  RUN_LOG_LINE log;
  log.Shape = FromQt(line.Shape);
  log.Source = {FromQt(line.Formula), FromQt(line.From), FromQt(line.To), FromQt(line.Step)};
  log.Rate = line.Rate;
  log.Momentum = line.Momentum;
  log.TestShare = line.TestShare;
  log.Seed = line.Seed;
  log.Continued = line.Continued;
  log.Samples = line.Samples;
  log.Error = line.Error;
  log.TestError = line.TestError;
  log.Seconds = line.Seconds;
  log.ValidationShare = line.ValidationShare;
  log.Learning = line.Learning;
  log.Curve.assign(line.Curve.begin(), line.Curve.end());
  return log;
}

EXPERIMENT_LINE ExperimentLine(const RUN_LOG_LINE &log)
{
  // The texts come back from Windows-1250 to Unicode; the numbers, the learning settings and the
  // curve are taken over unchanged.
  EXPERIMENT_LINE line;
  line.Shape = ToQt(log.Shape);
  line.Formula = ToQt(log.Source.Formula);
  line.From = ToQt(log.Source.From);
  line.To = ToQt(log.Source.To);
  line.Step = ToQt(log.Source.Step);
  line.Rate = log.Rate;
  line.Momentum = log.Momentum;
  line.TestShare = log.TestShare;
  line.Seed = log.Seed;
  line.Continued = log.Continued;
  line.Samples = log.Samples;
  line.Error = log.Error;
  line.TestError = log.TestError;
  line.Seconds = log.Seconds;
  line.ValidationShare = log.ValidationShare;
  line.Learning = log.Learning;
  line.Curve = QList<CURVE_POINT>(log.Curve.begin(), log.Curve.end());
  return line;
}

ExperimentLog::ExperimentLog(QWidget *parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("Pokusy"));
  Model = new ExperimentModel(this);
  Sorted = new LineSorter(this);
  // The table sees the model only through the sorter, so a row number from the view must pass
  // through LineInRow before it is used on the model's lines.
  Sorted->setSourceModel(Model);
  Table = new QTableView(this);
  Table->setObjectName(QStringLiteral("TablePokusy"));
  Table->setModel(Sorted);
  Table->verticalHeader()->hide();
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Table->setWordWrap(false);
  // Every column as wide as its contents; the data source takes the width that is left (its
  // whole text in the tooltip), so that the last columns stay in view.
  QHeaderView *header = Table->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(DataColumn, QHeaderView::Stretch);
  header->setStretchLastSection(false);
  // A click on a header sorts by its column, a second one the other way, a third one puts the
  // lines back in the order they came.
  header->setSortIndicatorClearable(true);
  // Must come before sorting is switched on, since that sorts at once by the header's present
  // section; -1 keeps the order of arrival.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  Table->setSortingEnabled(true);
  // Switching sorting on also shows the header's indicator, so it can be hidden only afterwards.
  // The arrow in the header's text takes its place.
  header->setSortIndicatorShown(false);
  // The model also reports new results and best marks through dataChanged; the test of the role
  // lets only ticks through.
  connect(Model, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
            if (roles.contains(Qt::CheckStateRole))
              emit TickedChanged();
          });

  auto *copy = new QPushButton(QStringLiteral("Kopírovat"), this);
  copy->setObjectName(QStringLiteral("ButtonPokusyKopirovat"));
  copy->setToolTip(QStringLiteral("Zkopíruje řádky pokusů jako řádky oddělené TAB"));
  connect(copy, &QPushButton::clicked, this, &ExperimentLog::CopyClick);
  auto *save = new QPushButton(QStringLiteral("Uložit pokusy jako..."), this);
  save->setObjectName(QStringLiteral("ButtonPokusyUlozit"));
  save->setToolTip(QStringLiteral("Uloží řádky pokusů do textového souboru"));
  connect(save, &QPushButton::clicked, this, &ExperimentLog::SaveAsClick);
  Remove = new QPushButton(QStringLiteral("Odstranit"), this);
  Remove->setObjectName(QStringLiteral("ButtonPokusyOdstranit"));
  Remove->setToolTip(QStringLiteral("Odstraní vybrané řádky pokusů"));
  connect(Remove, &QPushButton::clicked, this, &ExperimentLog::RemoveClick);
  ClearAll = new QPushButton(QStringLiteral("Vymazat vše"), this);
  ClearAll->setObjectName(QStringLiteral("ButtonPokusyVymazat"));
  ClearAll->setToolTip(QStringLiteral("Odstraní všechny řádky pokusů"));
  connect(ClearAll, &QPushButton::clicked, this, &ExperimentLog::ClearAllClick);
  RestartAction = new QAction(QStringLiteral("Začít znovu z tohoto pokusu"), this);
  RestartAction->setToolTip(
      QStringLiteral("Vytvoří síť tvaru vybraného pokusu, vrátí jeho data, nastavení a seed: "
                     "další Naučit se Start jej zopakuje"));
  connect(RestartAction, &QAction::triggered, this, &ExperimentLog::RestartClick);
  Table->addAction(RestartAction);
  Table->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto *restart = new QPushButton(this);
  restart->setObjectName(QStringLiteral("ButtonPokusyZnovu"));
  ShowCommand(restart, RestartAction);
  // The selection model exists only once setModel has been called on the table; setting another
  // model later would leave this connection on the old one.
  connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ExperimentLog::EnableButtons);

  // The sweeps and the files that keep the log or bring lines into it.
  SweepAction = new QAction(QStringLiteral("Série pokusů..."), this);
  SweepAction->setToolTip(QStringLiteral(
      "Pokusy se všemi kombinacemi zadaných hodnot tvaru a nastavení, každá z několika startů, "
      "na všech jádrech; každý hotový pokus přibude jako řádek"));
  connect(SweepAction, &QAction::triggered, this, &ExperimentLog::SweepAsked);
  auto *sweep = new QPushButton(this);
  sweep->setObjectName(QStringLiteral("ButtonPokusySerie"));
  ShowCommand(sweep, SweepAction);
  BestOfStarts = new QSpinBox(this);
  BestOfStarts->setObjectName(QStringLiteral("SpinPokusyStarty"));
  BestOfStarts->setRange(2, 100000);
  BestOfStarts->setValue(10);
  BestOfStarts->setToolTip(QStringLiteral("Počet startů N; Enter: Nejlepší z N startů"));
  // The editor is a child widget of its own and fills most of the spin box, so it gets the same
  // tooltip.
  BestOfStarts->findChild<QLineEdit *>()->setToolTip(BestOfStarts->toolTip());
  BestOfAction = new QAction(this);
  BestOfAction->setToolTip(QStringLiteral(
      "Naučí N startů současných nastavení na všech jádrech (Provést cyklů každý) a ponechá "
      "síť s nejnižší Chybou i s jejím seedem: Stejný start ji zopakuje"));
  const auto showStarts = [this](int starts) {
    BestOfAction->setText(QStringLiteral("Nejlepší z %1 startů").arg(starts));
  };
  // Called once by hand, because the value was set before the connection and its signal has
  // passed; without it the action would have no text at the start.
  showStarts(BestOfStarts->value());
  connect(BestOfStarts, &QSpinBox::valueChanged, this, showStarts);
  connect(BestOfAction, &QAction::triggered, this,
          [this] { emit BestOfAsked(BestOfStarts->value()); });
  // Enter in the editor goes through the action and not straight to the signal, so it does nothing
  // while AllowWork has the action disabled.
  connect(BestOfStarts->findChild<QLineEdit *>(), &QLineEdit::returnPressed, BestOfAction,
          &QAction::trigger);
  auto *bestOf = new QPushButton(this);
  bestOf->setObjectName(QStringLiteral("ButtonPokusyNejlepsi"));
  ShowCommand(bestOf, BestOfAction);
  ResultsAction = new QAction(QStringLiteral("Načíst výsledky..."), this);
  ResultsAction->setToolTip(
      QStringLiteral("Přidá pokusy ze složky výsledků úloh nilofce-train (křivky *.curve a sítě "
                     "*.ini vedle nich)"));
  connect(ResultsAction, &QAction::triggered, this, &ExperimentLog::ResultsClick);
  auto *results = new QPushButton(this);
  results->setObjectName(QStringLiteral("ButtonPokusyVysledky"));
  ShowCommand(results, ResultsAction);
  auto *saveLog = new QPushButton(QStringLiteral("Uložit pokusy..."), this);
  saveLog->setObjectName(QStringLiteral("ButtonPokusyUlozitVse"));
  saveLog->setToolTip(
      QStringLiteral("Uloží pokusy i s křivkami učení do souboru, který Načíst pokusy vrátí"));
  connect(saveLog, &QPushButton::clicked, this, &ExperimentLog::SaveLogClick);
  auto *loadLog = new QPushButton(QStringLiteral("Načíst pokusy..."), this);
  loadLog->setObjectName(QStringLiteral("ButtonPokusyNacist"));
  loadLog->setToolTip(QStringLiteral("Přidá pokusy i s křivkami ze souboru Uložit pokusy"));
  connect(loadLog, &QPushButton::clicked, this, &ExperimentLog::LoadLogClick);
  // Needs Remove, ClearAll and RestartAction to exist, so it comes after they are made.
  EnableButtons();

  auto *lines = new QHBoxLayout;
  lines->addWidget(restart);
  lines->addWidget(copy);
  lines->addWidget(save);
  lines->addWidget(Remove);
  lines->addWidget(ClearAll);
  lines->addStretch();
  auto *more = new QHBoxLayout;
  more->addWidget(sweep);
  more->addWidget(bestOf);
  more->addWidget(BestOfStarts);
  more->addWidget(results);
  more->addWidget(saveLog);
  more->addWidget(loadLog);
  more->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(Table);
  layout->addLayout(lines);
  layout->addLayout(more);

  SaveDialog.Save = true;
  SaveDialog.Filter = QStringLiteral("Textové soubory (*.txt);;Všechny soubory (*)");
  // LogDialog serves both saving and loading, so its Save is set at each use; that way both start
  // from the file used last.
  LogDialog.Filter = QStringLiteral("Pokusy (*.pokusy);;Všechny soubory (*)");
  ResultsDialog.Folder = true;
}

const QList<EXPERIMENT_LINE> &ExperimentLog::Lines() const
{
  return Model->Lines;
}

void ExperimentLog::StartSeries(const EXPERIMENT_LINE &line)
{
  // Taken before the append, the present size is the place the new line will get: with three lines
  // there, it is 3.
  Current = int(Model->Lines.size());
  Model->Append({line});
  EnableButtons();
}

void ExperimentLog::AddLines(const QList<EXPERIMENT_LINE> &lines)
{
  // Lines go to the end and Current is left alone, so a series under way keeps its place and goes
  // on receiving its results.
  Model->Append(lines);
  EnableButtons();
}

void ExperimentLog::RemoveLines(const QList<int> &lines)
{
  QList<int> removed = lines;
  std::sort(removed.begin(), removed.end(), std::greater<>());
  for (int line : removed) {
    // The runs after a removed current series start a line of their own.
    if (line == Current)
      Current = -1;
    else if (line < Current)
      --Current;
  }
  Model->Remove(removed);
  EnableButtons();
  emit TickedChanged(); // a removed line's curve goes too
}

void ExperimentLog::RemoveClick()
{
  QList<int> selected;
  // All rows are translated to places in the model before anything is removed, since each removal
  // shifts the rows of the table.
  for (const QModelIndex &row : Table->selectionModel()->selectedRows())
    selected << LineInRow(row.row());
  RemoveLines(selected);
}

void ExperimentLog::ClearAllClick()
{
  QList<int> all;
  for (int line = 0; line < Model->Lines.size(); ++line)
    all << line;
  RemoveLines(all);
}

int ExperimentLog::LineInRow(int row) const
{
  // Returns -1 for a row outside the table, as an invalid index maps to an invalid one.
  return Sorted->mapToSource(Sorted->index(row, 0)).row();
}

int ExperimentLog::SelectedLine() const
{
  const QModelIndexList rows = Table->selectionModel()->selectedRows();
  // Exactly one selected row counts; none or several give -1, and then there is no experiment to
  // start again from.
  return rows.size() == 1 ? LineInRow(rows.first().row()) : -1;
}

void ExperimentLog::EnableButtons()
{
  Remove->setEnabled(Table->selectionModel()->hasSelection());
  ClearAll->setEnabled(!Model->Lines.isEmpty());
  const int line = SelectedLine();
  // Starting again needs permission to work, one selected line and a seed, without which the start
  // could not be repeated. The bounds are checked before the line is read.
  RestartAction->setEnabled(WorkAllowed && line >= 0 && line < Model->Lines.size() &&
                            Model->Lines[line].Seed);
}

void ExperimentLog::AllowWork(bool allowed)
{
  WorkAllowed = allowed;
  // Only the commands that start work or bring in its results are switched here; the restart also
  // depends on the selection, so EnableButtons decides on it.
  for (QAction *command : {SweepAction, BestOfAction, ResultsAction})
    command->setEnabled(allowed);
  EnableButtons();
}

void ExperimentLog::RestartClick()
{
  // The enabled state stands for a valid SelectedLine(), so this test also protects the index into
  // Lines.
  if (RestartAction->isEnabled())
    emit RestartAsked(EXPERIMENT_LINE(Model->Lines[SelectedLine()])); // a copy: the log may change
}

void ExperimentLog::ResultsClick()
{
  // The test of the action comes first, so no folder dialog opens while work is not allowed.
  if (ResultsAction->isEnabled() && ResultsDialog.Execute(this))
    emit ResultsAsked(ResultsDialog.FileName);
}

void ExperimentLog::RunEnded(double samples, double error, double testError, double seconds)
{
  // There is no current line before the first series or after it was removed; the results then go
  // nowhere.
  if (Current < 0)
    return;
  EXPERIMENT_LINE &line = Model->Lines[Current];
  line.Samples = samples;
  line.Error = error;
  line.TestError = testError;
  // The time adds up over the runs of a series, while the samples and errors are replaced by the
  // latest: runs of 2 and 3 seconds add 5 to the line's time.
  line.Seconds += seconds;
  Model->Changed(Current);
}

void ExperimentLog::AddPoint(const CURVE_POINT &point)
{
  // No change is announced, as no cell of the table shows the curve.
  if (Current >= 0)
    Model->Lines[Current].Curve.append(point);
}

QList<EXPERIMENT_LINE> ExperimentLog::Ticked() const
{
  QList<EXPERIMENT_LINE> ticked;
  for (int line = 0; line < Model->Lines.size(); ++line)
    if (line != Current && Model->Ticks[line])
      ticked.append(Model->Lines[line]);
  return ticked;
}

void ExperimentLog::SetTicked(int line, bool ticked)
{
  // Goes through setData as a click does, so TickedChanged is sent here too. A line out of range
  // gives an invalid index, which setData refuses.
  Model->setData(Model->index(line, 0), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

bool ExperimentLog::IsBest(int line) const
{
  // `line` must be a valid place in Lines; it is not checked.
  return Model->Best[size_t(line)];
}

QString ExperimentLog::Text() const
{
  QString text = Headers.join(QLatin1Char('\t')) + QLatin1Char('\n');
  // Follows the rows of the table, so the text has the order the user sorted by. Each line, the
  // last included, ends in a line break.
  for (int row = 0; row < Sorted->rowCount(); ++row)
    text += Cells(Model->Lines[LineInRow(row)]).join(QLatin1Char('\t')) + QLatin1Char('\n');
  return text;
}

void ExperimentLog::CopyClick()
{
  QGuiApplication::clipboard()->setText(Text());
}

// The log is a report for other programs, never read back here: UTF-8 as the copy gives it, so
// that a name outside Windows-1250 stays whole.
void ExperimentLog::SaveAsClick()
{
  SaveAs(this, SaveDialog,
         {.Write =
              [this](const QString &fileName) {
                return WriteFileSafely(ToFileSystem(fileName), Text().toUtf8().toStdString());
              },
          .FileToWrite = [](const QString &chosen) { return WithExtension(chosen, ".txt"); }});
}

void ExperimentLog::SaveLogClick()
{
  LogDialog.Save = true;
  // Writes the lines in the order they came, whatever the sorting of the table, and with their
  // curves, which the text of SaveAsClick leaves out. SaveRunLog returns a problem's text, so an
  // empty one means success.
  SaveAs(this, LogDialog,
         {.Write =
              [this](const QString &fileName) {
                std::vector<RUN_LOG_LINE> lines;
                for (const EXPERIMENT_LINE &line : Model->Lines)
                  lines.push_back(LogLine(line));
                return SaveRunLog(ToFileSystem(fileName), FromQt(fileName), lines).empty();
              },
          .FileToWrite = [](const QString &chosen) { return WithExtension(chosen, ".pokusy"); }});
}

void ExperimentLog::LoadLogClick()
{
  LogDialog.Save = false;
  if (!LogDialog.Execute(this))
    return;
  std::vector<RUN_LOG_LINE> lines;
  // The name goes in twice: in the file system's encoding to open the file, and in Windows-1250 as
  // the other texts are. On a problem its text is shown and the log stays as it was.
  if (const std::string problem =
          LoadRunLog(ToFileSystem(LogDialog.FileName), FromQt(LogDialog.FileName), lines);
      !problem.empty()) {
    ShowMessage(this, ToQt(problem));
    return;
  }
  QList<EXPERIMENT_LINE> loaded;
  for (const RUN_LOG_LINE &line : lines)
    loaded.append(ExperimentLine(line));
  // Loaded lines join those already there and replace none, so loading the same file twice lists
  // its experiments twice. They arrive unticked.
  AddLines(loaded);
}
