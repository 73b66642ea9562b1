#include "ExperimentLog.h"

#include "Encoding.h"
#include "Numbers.h"
#include "SafeFile.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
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

constexpr int DataColumn = 4; // the free text: the column that gives way to the others

// The table's header of a column: a header longer than its numbers breaks into lines at its
// spaces, so that every column fits the log's width at the window's start size.
QString TableLabel(const QString &header)
{
  return header.size() > 8 ? QString(header).replace(QLatin1Char(' '), QLatin1Char('\n')) : header;
}

QString Number(double value)
{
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
      QString::number(line.Seconds, 'f', 1),
      Label(line, CHOICE::Method),
      Label(line, CHOICE::HiddenActivation),
      Label(line, CHOICE::OutputActivation),
      Label(line, CHOICE::InitialWeights),
      Label(line, CHOICE::Order),
      ToQt(line.Learning.AdamBatch),
      Number(line.ValidationShare)};
}
} // namespace

QString EXPERIMENT_LINE::Name() const
{
  // The settings the method uses, and the choices that are not the defaults.
  const EXPERIMENT_TEXTS defaults;
  const auto chosen = [&](CHOICE choice) {
    return ChoiceText(Learning, choice) != ChoiceText(defaults, choice);
  };
  QString name = Shape;
  int index = 0;
  ChoiceIn(CHOICE::Method, Learning.Method, index);
  const auto method = TRAINING_METHOD(index);
  const bool online = method == TRAINING_METHOD::Online, adam = method == TRAINING_METHOD::Adam;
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
  if (chosen(CHOICE::Order) && (online || adam))
    name += QStringLiteral(", ") + Label(*this, CHOICE::Order);
  if (TestShare > 0)
    name += QStringLiteral(", test %1 %").arg(Number(TestShare));
  if (ValidationShare > 0)
    name += QStringLiteral(", validace %1 %").arg(Number(ValidationShare));
  if (Seed)
    name += QStringLiteral(", seed %1").arg(*Seed);
  if (Continued)
    name += QStringLiteral(", pokračování");
  return name;
}

QString EXPERIMENT_LINE::Source() const
{
  return Formula.startsWith(QLatin1String("file="))
             ? Formula
             : QStringLiteral("%1; %2..%3/%4").arg(Formula, From, To, Step);
}

ExperimentLog::ExperimentLog(QWidget *parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("Pokusy"));
  Table = new QTableWidget(0, int(Headers.size()), this);
  Table->setObjectName(QStringLiteral("TablePokusy"));
  QStringList labels;
  for (const QString &header : Headers)
    labels << TableLabel(header);
  Table->setHorizontalHeaderLabels(labels);
  Table->verticalHeader()->hide();
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Every column as wide as its contents; the data source takes the width that is left (its
  // whole text in the tooltip), so that the last columns stay in view.
  QHeaderView *header = Table->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  header->setSectionResizeMode(DataColumn, QHeaderView::Stretch);
  header->setStretchLastSection(false);
  connect(Table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
    if (item->column() == 0)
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
  Restart = new QPushButton(RestartAction->text(), this);
  Restart->setObjectName(QStringLiteral("ButtonPokusyZnovu"));
  Restart->setToolTip(RestartAction->toolTip());
  connect(Restart, &QPushButton::clicked, RestartAction, &QAction::trigger);
  connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &ExperimentLog::EnableButtons);
  EnableButtons();
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(Restart);
  buttons->addWidget(copy);
  buttons->addWidget(save);
  buttons->addWidget(Remove);
  buttons->addWidget(ClearAll);
  buttons->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(Table);
  layout->addLayout(buttons);

  SaveDialog.Save = true;
  SaveDialog.Filter = QStringLiteral("Textové soubory (*.txt);;Všechny soubory (*)");
}

void ExperimentLog::StartSeries(const EXPERIMENT_LINE &line)
{
  Entries.append(line);
  Current = int(Entries.size()) - 1;
  const QSignalBlocker quiet(Table); // a new line is not a tick
  Table->insertRow(Current);
  for (int col = 0; col < Table->columnCount(); ++col)
    Table->setItem(Current, col, new QTableWidgetItem);
  Table->item(Current, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  Table->item(Current, 0)->setCheckState(Qt::Unchecked);
  ShowLine(Current);
  EnableButtons();
}

void ExperimentLog::RemoveLines(const QList<int> &lines)
{
  // From the last, so that the indices of the others hold.
  QList<int> removed = lines;
  std::sort(removed.begin(), removed.end(), std::greater<>());
  for (int line : removed) {
    Entries.removeAt(line);
    Table->removeRow(line);
    // The runs after a removed current series start a line of their own.
    if (line == Current)
      Current = -1;
    else if (line < Current)
      --Current;
  }
  EnableButtons();
  emit TickedChanged(); // a removed line's curve goes too
}

void ExperimentLog::RemoveClick()
{
  QList<int> selected;
  for (const QModelIndex &row : Table->selectionModel()->selectedRows())
    selected << row.row();
  RemoveLines(selected);
}

void ExperimentLog::ClearAllClick()
{
  QList<int> all;
  for (int line = 0; line < Entries.size(); ++line)
    all << line;
  RemoveLines(all);
}

int ExperimentLog::SelectedLine() const
{
  const QModelIndexList rows = Table->selectionModel()->selectedRows();
  return rows.size() == 1 ? rows.first().row() : -1;
}

void ExperimentLog::EnableButtons()
{
  Remove->setEnabled(Table->selectionModel()->hasSelection());
  ClearAll->setEnabled(!Entries.isEmpty());
  const int line = SelectedLine();
  RestartAction->setEnabled(RestartAllowed && line >= 0 && line < Entries.size() &&
                            Entries[line].Seed);
  Restart->setEnabled(RestartAction->isEnabled());
}

void ExperimentLog::AllowRestart(bool allowed)
{
  RestartAllowed = allowed;
  EnableButtons();
}

void ExperimentLog::RestartClick()
{
  if (RestartAction->isEnabled())
    emit RestartAsked(EXPERIMENT_LINE(Entries[SelectedLine()])); // a copy: the log may change
}

void ExperimentLog::RunEnded(double samples, double error, double testError, double seconds)
{
  if (Current < 0)
    return;
  EXPERIMENT_LINE &line = Entries[Current];
  line.Samples = samples;
  line.Error = error;
  line.TestError = testError;
  line.Seconds += seconds;
  ShowLine(Current);
}

void ExperimentLog::AddPoint(const CURVE_POINT &point)
{
  if (Current >= 0)
    Entries[Current].Curve.append(point);
}

void ExperimentLog::ShowLine(int line)
{
  const QSignalBlocker quiet(Table);
  const QStringList cells = Cells(Entries[line]);
  for (int col = 0; col < cells.size(); ++col)
    Table->item(line, col)->setText(cells[col]);
  Table->item(line, DataColumn)->setToolTip(cells[DataColumn]);
}

QList<EXPERIMENT_LINE> ExperimentLog::Ticked() const
{
  QList<EXPERIMENT_LINE> ticked;
  for (int line = 0; line < Entries.size(); ++line)
    if (line != Current && Table->item(line, 0)->checkState() == Qt::Checked)
      ticked.append(Entries[line]);
  return ticked;
}

void ExperimentLog::SetTicked(int line, bool ticked)
{
  Table->item(line, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QString ExperimentLog::Text() const
{
  QString text = Headers.join(QLatin1Char('\t')) + QLatin1Char('\n');
  for (const EXPERIMENT_LINE &line : Entries)
    text += Cells(line).join(QLatin1Char('\t')) + QLatin1Char('\n');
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
