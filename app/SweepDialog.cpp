/*
 * Builds the form of a sweep, with one text list per row of SweepSettings() and the cycles, runs,
 * starts and seed below them. Open stores the caller's texts in Boxes and refreshes the lists;
 * Read later joins Boxes and the fields into a SWEEP. Lists and SweepSettings() are matched by
 * index, so their order must stay the same. ShowSize counts the grid again whenever a list or the
 * number of starts changes. The buttons for running and saving just emit signals, and the receiver
 * does the work.
 */
#include "SweepDialog.h"

#include "Encoding.h"
#include "Experiment.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstring>

namespace
{
// The label of each setting, as its box in the window has it; a setting without one here shows
// its option's name.
struct SETTING_LABEL {
  const char *Option, *Label;
};
const SETTING_LABEL SettingLabels[] = {
    {"--shape", "Tvar neuronové sítě"}, {"--rate", "Rychlost učení"},
    {"--momentum", "Moment"},           {"--test-share", "Testovací data %"},
    {"--goal", "Cílová chyba"},         {"--validation-share", "Validační data %"},
    {"--max-fails", "Max. selhání"},    {"--method", "Metoda učení"},
    {"--hidden-activation", "Skryté"},  {"--output-activation", "Výstup"},
    {"--initial-weights", "Váhy"},      {"--order", "Pořadí"},
    {"--adam-batch", "Dávka"},
};

// Searches SettingLabels by the option's text. The labels hold Czech letters and are decoded as
// UTF-8; an option's own name is read as Latin-1.
QString LabelOf(const SWEEP_SETTING &setting)
{
  for (const SETTING_LABEL &label : SettingLabels)
    if (std::strcmp(label.Option, setting.Option) == 0)
      return QString::fromUtf8(label.Label);
  return QString::fromLatin1(setting.Option);
}

// The validator lets through an empty field and numbers beyond 32 bits, such as 9999999999, so
// Read still has to check the text.
QLineEdit *DigitsEdit(QWidget *parent)
{
  auto *edit = new QLineEdit(parent);
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), edit));
  return edit;
}
} // namespace

SweepDialog::SweepDialog(QWidget *parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("DialogSerie"));
  setWindowTitle(QStringLiteral("Série pokusů"));
  auto *form = new QFormLayout;
  for (const SWEEP_SETTING &setting : SweepSettings()) {
    auto *list = new QLineEdit(this);
    // The name joins "Serie" and the option, as in "Serie--rate"; List finds the field by the same
    // name, so the two must change together.
    list->setObjectName(QStringLiteral("Serie") + QLatin1String(setting.Option));
    list->setToolTip(QStringLiteral("Hodnoty oddělené ; nebo mezerou, např. 0.05 0.1 0.2; "
                                    "každá se zkusí se všemi hodnotami ostatních řádků; "
                                    "Enter: Spustit"));
    list->setMinimumWidth(360); // room for a list of several values
    connect(list, &QLineEdit::textChanged, this, &SweepDialog::ShowSize);
    form->addRow(LabelOf(setting), list);
    Lists << list;
  }
  EditCykly = DigitsEdit(this);
  EditCykly->setObjectName(QStringLiteral("SerieCykly"));
  EditCykly->setToolTip(QStringLiteral("Cykly každého běhu; Enter: Spustit"));
  form->addRow(QStringLiteral("Provést cyklů"), EditCykly);
  Runs = new QSpinBox(this);
  Runs->setObjectName(QStringLiteral("SerieBehy"));
  Runs->setRange(1, 100000);
  Runs->setToolTip(QStringLiteral("Kolikrát pokus provede zadané cykly; každý běh skončí "
                                  "vyhodnocením, bodem křivky učení; Enter: Spustit"));
  form->addRow(QStringLiteral("Běhů"), Runs);
  Starts = new QSpinBox(this);
  Starts->setObjectName(QStringLiteral("SerieStarty"));
  Starts->setRange(1, 100000);
  Starts->setValue(5);
  Starts->setToolTip(QStringLiteral("Každé nastavení se učí z tolika startů, každý z vah "
                                    "svého seedu; Enter: Spustit"));
  // Connected after setValue(5) on purpose: ShowSize writes to LabelSize, which is not created
  // until further down.
  connect(Starts, &QSpinBox::valueChanged, this, &SweepDialog::ShowSize);
  form->addRow(QStringLiteral("Startů"), Starts);
  EditSeed = DigitsEdit(this);
  EditSeed->setObjectName(QStringLiteral("SerieSeed"));
  EditSeed->setText(QString::number(NewSweepSeed()));
  EditSeed->setToolTip(QStringLiteral("Z tohoto seedu se vylosují seedy startů: stejný seed "
                                      "série dá tytéž starty; Enter: Spustit"));
  ButtonNewSeed = new QPushButton(QStringLiteral("Nový"), this);
  ButtonNewSeed->setObjectName(QStringLiteral("SerieNovySeed"));
  ButtonNewSeed->setToolTip(QStringLiteral("Vylosuje nový seed série"));
  connect(ButtonNewSeed, &QPushButton::clicked, this,
          [this] { EditSeed->setText(QString::number(NewSweepSeed())); });
  auto *seedRow = new QHBoxLayout;
  seedRow->addWidget(EditSeed);
  seedRow->addWidget(ButtonNewSeed);
  form->addRow(QStringLiteral("Seed série"), seedRow);
  // The line edit inside a spin box is a widget of its own and gets a copy of the tooltip. The
  // copy is made once, so a later change has to be made to both.
  for (QSpinBox *spin : {Runs, Starts})
    spin->findChild<QLineEdit *>()->setToolTip(spin->toolTip());
  LabelSize = new QLabel(this);
  LabelSize->setObjectName(QStringLiteral("SerieVelikost"));
  form->addRow(LabelSize);

  auto *buttons = new QDialogButtonBox(this);
  ButtonSpustit = buttons->addButton(QStringLiteral("Spustit"), QDialogButtonBox::AcceptRole);
  ButtonSpustit->setObjectName(QStringLiteral("SerieSpustit"));
  ButtonSpustit->setToolTip(
      QStringLiteral("Spustí pokusy na všech jádrech; každý hotový přibude jako řádek Pokusů"));
  // A button with ActionRole triggers neither accepted nor rejected of the button box, so its own
  // clicked signal is connected below.
  ButtonUlohy = buttons->addButton(QStringLiteral("Uložit sérii jako úlohy..."),
                                   QDialogButtonBox::ActionRole);
  ButtonUlohy->setObjectName(QStringLiteral("SerieUlohy"));
  ButtonUlohy->setToolTip(QStringLiteral(
      "Uloží pokusy jako řádky nilofce-train pro GNU parallel, Slurm nebo nilofce-train --jobs; "
      "výsledky půjdou do složky <název>-výsledky vedle souboru"));
  QPushButton *close = buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("SerieZavrit"));
  close->setToolTip(QStringLiteral("Zavře sérii bez spuštění; seznamy zůstanou (Esc)"));
  // "Spustit" asks the window, which closes the dialog once the sweep has started.
  connect(buttons, &QDialogButtonBox::accepted, this, &SweepDialog::RunAsked);
  connect(ButtonUlohy, &QPushButton::clicked, this, &SweepDialog::SaveJobsAsked);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *hint = new QLabel(QStringLiteral("Hodnoty oddělte ; nebo mezerou. Série zkusí všechny "
                                         "kombinace hodnot, každou z daného počtu startů."),
                          this);
  hint->setWordWrap(true);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(hint);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Fills the size label for the first time, now that all the fields it reads exist.
  ShowSize();
}

void SweepDialog::Open(const SERIES_TEXTS &boxes, const QString &cycles)
{
  // Set before the loop, because each setting's Text reads its value from Boxes.
  Boxes = boxes;
  // A list holding "0.1" is overwritten with the box's value, while "0.1 0.2" stays.
  for (qsizetype i = 0; i < Lists.size(); ++i)
    if (SweepValues(FromQt(Lists[i]->text())).size() < 2)
      Lists[i]->setText(ToQt(SweepSettings()[size_t(i)].Text(Boxes)));
  EditCykly->setText(cycles);
  // Enter in one of the fields then presses this button.
  ButtonSpustit->setDefault(true);
  open();
}

// Gives null for an option that has no list, as findChild does when no child has the name.
QLineEdit *SweepDialog::List(const char *option) const
{
  return findChild<QLineEdit *>(QStringLiteral("Serie") + QLatin1String(option));
}

// Collects everything in a local SWEEP and moves it out at the very end, which is how an early
// return leaves the caller's sweep alone. The cycles are checked before the seed, so when both are
// bad the message is about the cycles.
std::string SweepDialog::Read(SWEEP &sweep) const
{
  SWEEP read;
  read.Texts = Boxes;
  // The axis holds a pointer to the setting, so the rows of SweepSettings() have to outlive the
  // sweep.
  for (qsizetype i = 0; i < Lists.size(); ++i)
    read.Axes.push_back({&SweepSettings()[size_t(i)], SweepValues(FromQt(Lists[i]->text()))});
  read.Starts = Starts->value();
  read.Runs = Runs->value();
  if (!CycleCountIn(FromQt(EditCykly->text()), read.Cycles))
    return BadCycleCountMessage;
  if (!SeedIn(FromQt(EditSeed->text()), read.Seed))
    return BadSeedMessage;
  sweep = std::move(read);
  return {};
}

void SweepDialog::ShowSize()
{
  SWEEP grid;
  // The setting is left null: this grid serves for counting and must not be run.
  for (QLineEdit *list : Lists)
    grid.Axes.push_back({nullptr, SweepValues(FromQt(list->text()))});
  // SweepSize is asked twice over the same axes, here before Starts is taken from its field, for
  // the number of settings, and again afterwards for the number of series. Setting Starts earlier
  // would make both numbers the same.
  const int64_t settings = SweepSize(grid);
  grid.Starts = Starts->value();
  const int64_t series = SweepSize(grid);
  LabelSize->setText(series > MaxSweepSeries
                         ? QStringLiteral("Pokusů: více než %1").arg(MaxSweepSeries)
                         : QStringLiteral("Pokusů: %1 (nastavení: %2, startů: %3)")
                               .arg(series)
                               .arg(settings)
                               .arg(grid.Starts));
}
