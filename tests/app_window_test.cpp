// The window: start-up, building, key filters, data generation and evaluation as the user
// drives them, the chart, the minimum size and the exception display.
#include "app_support.h"

#include "DataTable.h"
#include "Numbers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <qcustomplot.h>
#include <stdexcept>
#include <sys/mount.h>

namespace
{
// Returns the x values in the order of the graph's data container, which QCustomPlot keeps sorted
// by key. The list is therefore ascending whatever order the table rows have, and tests must not
// expect row order here.
QList<double> Keys(QCPGraph *graph)
{
  QList<double> keys;
  for (const QCPGraphData &point : *graph->data())
    keys << point.key;
  return keys;
}

// Walks the same sorted container as Keys, so index i here belongs to index i there. To compare a
// value with a table cell, first work out where the row's X lands after sorting.
QList<double> Values(QCPGraph *graph)
{
  QList<double> values;
  for (const QCPGraphData &point : *graph->data())
    values << point.value;
  return values;
}

// Gives the x just past the widget's last pixel, in its parent's coordinates. QRect::right() would
// be one less, so the two must not be mixed in one comparison.
int RightEdge(const QWidget *widget)
{
  return widget->x() + widget->width();
}
} // namespace

// Each private slot is a test that Qt Test finds through the meta-object, and each runs in a
// window of its own between init and cleanup. Expectations such as 64 rows or the shape 1-8-1 rest
// on that start state. Work started by a click or a handler must be followed by WaitForWork before
// anything is checked.
class WindowTest : public WindowFixture
{
  Q_OBJECT

  // Sets the source boxes and regenerates as "Nová data" does.
  void NewData(const QString &formula, const QString &from = QStringLiteral("0"),
               const QString &to = QStringLiteral("6.3"),
               const QString &step = QStringLiteral("0.1"))
  {
    // All four boxes are filled before the handler runs, so one call describes the whole source.
    // The default sweep 0 to 6.3 by 0.1 gives 64 rows. With a "file=" formula the rows come from
    // the file, and the range texts do not limit them.
    Form->EditFce->setText(formula);
    Form->EditOd->setText(from);
    Form->EditDo->setText(to);
    Form->EditPo->setText(step);
    Form->ButtonDataClick();
    WaitForWork();
  }

private slots:
  // Runs before every test function and again before every data row of a data-driven one. When the
  // QVERIFY fails, Qt Test skips the test function itself, so the tests need not check Form.
  void init() { QVERIFY(OpenWindow()); }

  // A failed QCOMPARE only returns from the test function, so this still runs and the next test
  // does not inherit the window.
  void cleanup() { CloseWindow(); }

  void startUpState()
  {
    TFormBase &form = *Form;
    // The global pointer and the fixture's reference must name one and the same window, otherwise
    // code using FormBase would work on another object than the tests look at.
    QCOMPARE(FormBase, &form);
    QCOMPARE(form.windowTitle(), QStringLiteral("NiloFce"));
    QCOMPARE(form.size(), QSize(720, 786));
    QCOMPARE(form.minimumSize(), QSize(720, 786));
    QCOMPARE(form.EditNet->text(), QStringLiteral("1-8-1"));
    // The count is the sum of the products of neighbouring layers: 1*8 + 8*1 = 16.
    QCOMPARE(form.LabelSynapse->text(), QStringLiteral("Synapse 16"));
    QCOMPARE(form.LabelCelkem->text(), QStringLiteral("0"));
    QVERIFY(form.CheckBoxStart->isChecked());
    QVERIFY(!form.CheckBoxAuto->isChecked());
    QCOMPARE(Net.LayerCount, 3);
    QVERIFY(form.Timer->isActive());
    QCOMPARE(form.Timer->interval(), 100);

    // 64 rows of y=sin(x) from 0 to 6.3, normalised and evaluated.
    QCOMPARE(Bench.Table.RowCount(), 65);
    const QStringList x = Column("X");
    QCOMPARE(x.first(), QStringLiteral("0"));
    // The sweep includes its upper end: 0 to 6.3 by 0.1 is 63 steps and 64 values. The text must
    // be exactly "6.3", so rounding noise from the steps may neither drop the last row nor show in
    // the cell.
    QCOMPARE(x.last(), QStringLiteral("6.3"));
    // Normalising maps the largest X to 1; the smallest becomes 0.
    QCOMPARE(Column("X norm").last(), QStringLiteral("1"));
    QVERIFY(!Column("Chyba").first().isEmpty());
    QVERIFY(form.LabelChyba->text().startsWith(QStringLiteral("Chyba Y out ")));
    QVERIFY(form.LabelChybaNW->text().startsWith(QStringLiteral("Chyba Y norm out ")));
    QVERIFY(Recorder->Messages.isEmpty());

    // The view shows the grid's data rows under its header row.
    const QAbstractItemModel *model = form.StringGridData->model();
    QCOMPARE(model->rowCount(), 64);
    QCOMPARE(model->columnCount(), 7);
    QStringList headers;
    for (int col = 0; col < 7; ++col)
      headers << model->headerData(col, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"X", "Y", "X norm", "Y norm", "Y norm out", "Y out", "Chyba"}));
    // Row index 63 is the last of the 64 data rows, as the model does not count the header as a
    // row.
    QCOMPARE(model->data(model->index(63, 0)).toString(), QStringLiteral("6.3"));
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(form.StringGridData->verticalHeader()->defaultSectionSize(), 18);
    QVERIFY(form.StringGridData->columnWidth(6) >= 96); // the columns share the spare width

    // The chart: three graphs, the error on the right axis, one point per row.
    QCOMPARE(form.Chart->graphCount(), 3);
    QCOMPARE(form.Chart->graph(0)->name(), QStringLiteral("Y"));
    QCOMPARE(form.Chart->graph(1)->name(), QStringLiteral("Y out"));
    QCOMPARE(form.Chart->graph(2)->name(), QStringLiteral("Chyba"));
    QCOMPARE(form.Chart->graph(2)->valueAxis(), form.Chart->yAxis2);
    QVERIFY(form.Chart->yAxis2->visible());
    for (int i = 0; i < 3; ++i)
      QCOMPARE(form.Chart->graph(i)->dataCount(), 64);

    // The network dialogs start in the executable's folder, the data dialog where Qt likes.
    const QString exeDir = QCoreApplication::applicationDirPath();
    QCOMPARE(ToQt(ExeDir), exeDir);
    QCOMPARE(form.OpenDialog.InitialDir, exeDir);
    QCOMPARE(form.SaveDialog.InitialDir, exeDir);
    QVERIFY(form.OpenDialogData.InitialDir.isEmpty());
  }

  // Widgets are looked up by object name, so renaming one fails here just as moving it does. The
  // four numbers are x, y, width and height within the parent. They hold at the window's first
  // size only, because the grid and the chart grow with the window.
  void controlsStandWhereTheFormPutsThem()
  {
    const struct {
      const char *name;
      QRect geometry;
    } controls[] = {
        {"EditNet", {8, 24, 190, 21}},           {"ButtonBuild", {624, 24, 89, 21}},
        {"EditFce", {8, 64, 609, 21}},           {"ButtonData", {624, 64, 89, 21}},
        {"EditOd", {40, 88, 105, 21}},           {"EditDo", {40, 112, 105, 21}},
        {"EditPo", {40, 136, 105, 21}},          {"ButtonSoubor", {151, 88, 154, 21}},
        {"CheckBoxStart", {320, 100, 45, 17}},   {"EditPocet", {320, 136, 89, 21}},
        {"ProgressBar", {320, 157, 89, 6}},      {"ButtonNaucit", {423, 136, 90, 21}},
        {"CheckBoxAuto", {424, 160, 49, 17}},    {"ButtonVypocet", {528, 136, 89, 21}},
        {"BitBtnLoad", {624, 96, 41, 21}},       {"BitBtnSave", {672, 96, 41, 21}},
        {"ImageIkona", {680, 128, 33, 33}},      {"StringGridData", {8, 208, 705, 153}},
        {"ChartTabs", {0, 416, 720, 370}},       {"ComboBoxMetoda", {78, 164, 140, 21}},
        {"ButtonPredvolby", {624, 164, 89, 21}}, {"ButtonKod", {624, 136, 41, 21}},
    };
    for (const auto &control : controls) {
      const QWidget *widget = Form->findChild<QWidget *>(QLatin1String(control.name));
      // findChild returns null for an unknown name, so this must come before the widget is used;
      // the name is printed to tell which table entry failed.
      QVERIFY2(widget, control.name);
      QCOMPARE(widget->geometry(), control.geometry);
    }
    // For labels only the position is fixed here, because their width follows the text and the
    // font.
    const struct {
      const char *name;
      QPoint position;
    } labels[] = {{"Label1", {8, 8}},           {"Label4", {8, 48}},        {"Label5", {8, 92}},
                  {"Label6", {8, 116}},         {"Label7", {8, 140}},       {"Label9", {320, 120}},
                  {"Label3", {424, 96}},        {"LabelCelkem", {504, 96}}, {"Label8", {8, 192}},
                  {"LabelChybaNW", {8, 368}},   {"LabelMetoda", {8, 168}},  {"LabelFit", {8, 384}},
                  {"LabelFitHeldOut", {8, 400}}};
    for (const auto &label : labels) {
      const QLabel *widget = Form->findChild<QLabel *>(QLatin1String(label.name));
      QVERIFY2(widget, label.name);
      QCOMPARE(widget->pos(), label.position);
      // Sized to its text: nothing is cut off.
      QVERIFY(widget->width() >= widget->fontMetrics().horizontalAdvance(widget->text()));
    }
    // LabelSynapse and LabelChyba are aligned to the right: their x changes with the length of the
    // text while the right edge stays, so the edge is what gets compared.
    QCOMPARE(RightEdge(Form->LabelSynapse), 616);
    QCOMPARE(Form->LabelSynapse->y(), 8);
    QCOMPARE(RightEdge(Form->LabelChyba), 710);
    QCOMPARE(Form->LabelChyba->y(), 368);
    QVERIFY(Form->EditFce->font().bold());
    QCOMPARE(Form->BitBtnSave->toolTip(), QStringLiteral("Uložit (Ctrl+S)"));
    QCOMPARE(Form->BitBtnLoad->toolTip(), QStringLiteral("Načíst (Ctrl+O)"));
    QCOMPARE(Form->ImageIkona->toolTip(), QStringLiteral("Nilo"));
    QCOMPARE(Form->ImageIkona->pixmap().size(), QSize(32, 32));
  }

  // Compares the relative order of the listed widgets only. Other widgets may stand between them
  // in the focus chain and are passed over.
  void tabOrderFollowsTheForm()
  {
    const QList<QWidget *> expected = {
        Form->EditNet,        Form->ButtonBuild,   Form->BitBtnSave,   Form->BitBtnLoad,
        Form->ButtonKod,      Form->CheckBoxStart, Form->EditFce,      Form->EditOd,
        Form->EditDo,         Form->EditPo,        Form->ButtonSoubor, Form->ButtonData,
        Form->StringGridData, Form->ButtonNaucit,  Form->EditPocet,    Form->ButtonVypocet,
        Form->CheckBoxAuto};
    // The walk starts behind EditNet, so EditNet is put in by hand as the first element.
    QList<QWidget *> chain = {Form->EditNet};
    for (QWidget *next = Form->EditNet->nextInFocusChain(); chain.size() < expected.size();
         next = next->nextInFocusChain()) {
      if (expected.contains(next))
        chain << next;
      // The focus chain is a ring. If a listed widget were not part of it, the size condition
      // would never be met and the loop would run for ever; meeting EditNet again ends it as a
      // failure.
      QVERIFY(next != Form->EditNet); // went round without finding them all
    }
    QCOMPARE(chain, expected);
  }

  // Where nothing can be saved, the network dialogs start in the user's documents (or home);
  // afterwards they offer the file last used.
  void dialogsStartWhereFilesCanBeSaved()
  {
    QTemporaryDir folder;
    // A folder that can be written to is returned unchanged.
    QCOMPARE(FirstFolderForFiles(folder.path()), folder.path());
    const QString readOnly = folder.filePath(QStringLiteral("bin"));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("bin")));
    // A read-only mount refuses writing even to root, whereas root passes over permission bits.
    // Mounting itself needs root, hence the skip for other users.
    if (mount("tmpfs", QFile::encodeName(readOnly).constData(), "tmpfs", MS_RDONLY, "size=8k") != 0)
      QSKIP("mounting a read-only folder needs root");
    // The answer is only stored while the mount exists and compared after the unmount. A failing
    // comparison returns at once and would otherwise leave the mount behind, and the temporary
    // folder could not be removed.
    const QString first = FirstFolderForFiles(readOnly);
    umount2(QFile::encodeName(readOnly).constData(), MNT_DETACH);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder counts only if it exists; without it the home folder is expected.
    QCOMPARE(first, QFileInfo(documents).isDir() ? documents : QDir::homePath());

    Form->SaveDialog.InitialDir = Form->OpenDialog.InitialDir = first;
    const QString saved = folder.filePath(QStringLiteral("net.ini"));
    // One answer is queued for three dialogs: the first save takes it, and the following load and
    // save find none, which counts as cancelling.
    Recorder->FileAnswers << saved;
    Form->BitBtnSaveClick();
    Form->BitBtnLoadClick(); // cancelled
    Form->BitBtnSaveClick(); // cancelled
    QCOMPARE(Recorder->FileDialogsAsked.size(), 3);
    QCOMPARE(Recorder->FileDialogsAsked[0].InitialDir, first);
    QVERIFY(Recorder->FileDialogsAsked[0].FileName.isEmpty());
    // The name chosen for saving is offered by the load dialog as well, and cancelling that one
    // does not clear it for the next save.
    QCOMPARE(Recorder->FileDialogsAsked[1].FileName, saved);
    QCOMPARE(Recorder->FileDialogsAsked[2].FileName, saved);
  }

  // Every edit and command says in its tooltip what it is for and which key runs it.
  void tooltipsNameTheirKeys()
  {
    // findChildren searches the whole window, so a line edit added later is held to this rule
    // without being listed; its tooltip needs an "Enter: " part.
    for (const QLineEdit *edit : Form->findChildren<QLineEdit *>())
      QVERIFY2(edit->toolTip().contains(QLatin1String("Enter: ")), qPrintable(edit->objectName()));
    for (const QLineEdit *edit : {Form->EditFce, Form->EditOd, Form->EditDo, Form->EditPo})
      QVERIFY2(edit->toolTip().endsWith(QStringLiteral("Enter: Nová data")),
               qPrintable(edit->objectName()));
    QVERIFY(Form->EditFce->toolTip().contains(QLatin1String("file=")));
    QCOMPARE(Form->ButtonData->text(), QStringLiteral("Nová data"));
    QVERIFY(Form->ButtonData->toolTip().startsWith(QStringLiteral("Nová data (Enter")));
    for (const QPushButton *button : Form->findChildren<QPushButton *>())
      QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
  }

  // The formula's tooltip is the calculator's short reference: its functions and operators, and
  // what rnd gives.
  void formulaTooltipListsTheCalculator()
  {
    const QString tip = Form->EditFce->toolTip();
    // The word boundaries make each name count only on its own: "sin" inside "asin" or "sinh" is
    // no match, so the tooltip must list all of them separately.
    for (const char *name :
         {"sin", "cos",  "tan", "cotg", "exp",  "ln",   "asin", "acos",  "atan", "acotg", "log",
          "sqr", "sqrt", "abs", "int",  "sinh", "cosh", "tanh", "cotgh", "rnd",  "pi"})
      QVERIFY2(tip.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name))), name);
    // Operators are not word characters, so they are searched as plain text. fromUtf8 is needed
    // for "¤", which takes two bytes in UTF-8.
    for (const char *symbol : {"+", "*", "/", "^", "\\", "@", "%", "{", "}", "=", "<>", "<", ">",
                               "<=", ">=", "&", "|", "¤"})
      QVERIFY2(tip.contains(QString::fromUtf8(symbol)), symbol);
    QVERIFY(tip.contains(QStringLiteral("rnd(n) = náhodné celé číslo od 0 do n-1")));
  }

  // The formula box's label gives examples: each makes data as it is written there.
  void formulaExamplesOfTheLabelMakeData()
  {
    QStringList examples;
    // An example reaches from "y=" to the next comma or white space. A formula written in the
    // label with a space or a comma inside would be cut there.
    for (const QRegularExpressionMatch &match :
         QRegularExpression(QStringLiteral("y=[^,\\s]+")).globalMatch(Form->Label4->text()))
      examples << match.captured();
    // Guards the loop below, which would pass without checking anything if the pattern found no
    // example.
    QVERIFY2(examples.contains(QStringLiteral("y=sqrt(x)")), qPrintable(examples.join(' ')));
    for (const QString &example : examples) {
      NewData(example, "1", "4", "1");
      QVERIFY2(Recorder->Messages.isEmpty(),
               qPrintable(example + ": " + Recorder->Messages.join(' ')));
    }
    NewData(QStringLiteral("y=sqrt(x)"), "1", "4", "1");
    // Results are shown with ten significant digits, and whole numbers without a decimal part: the
    // root of 2 is "1.414213562", the root of 4 is "2".
    QCOMPARE(Column("Y"), QStringList({"1", "1.414213562", "1.732050808", "2"}));
  }

  void buildShowsSynapsesAndRestarts_data()
  {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("synapses");
    QTest::addColumn<int>("layers");
    // 2*3 + 3*4 = 18 synapses; the layer count is the number of figures in the shape.
    QTest::newRow("2-3-4") << "2-3-4"
                           << "Synapse 18" << 3;
    QTest::newRow("first layer wider than 1") << "3-4-1"
                                              << "Synapse 16" << 3;
    // 1*100 + 100*100 + 100*1 = 10200. The longer text also tests that the label grows to the
    // left.
    QTest::newRow("wide") << "1-100-100-1"
                          << "Synapse 10200" << 4;
  }

  void buildShowsSynapsesAndRestarts()
  {
    QFETCH(QString, shape);
    QFETCH(QString, synapses);
    QFETCH(int, layers);
    // "Start" and the counter are first moved away from the values a build must leave. With the
    // start-up values, checked and 0, the test would pass even if the build touched neither.
    Form->CheckBoxStart->setChecked(false);
    Form->LabelCelkem->setText(QStringLiteral("123"));
    Form->EditDo->setText(QStringLiteral("1")); // the build regenerates the data: 11 rows
    Form->EditNet->setText(shape);
    QTest::mouseClick(Form->ButtonBuild, Qt::LeftButton);
    WaitForWork();

    QCOMPARE(Form->LabelSynapse->text(), synapses);
    QCOMPARE(RightEdge(Form->LabelSynapse), 616);
    QCOMPARE(Net.LayerCount, layers);
    QVERIFY(Form->CheckBoxStart->isChecked());
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("0"));
    // 0 to 1 by 0.1 gives 11 rows, and RowCount counts the header row too.
    QCOMPARE(Bench.Table.RowCount(), 12);
    QVERIFY(Recorder->Messages.isEmpty());
  }

  // A shape that makes no network that learns is refused with nilofce-train's message; the
  // network the user had, its labels, the table and "Start" stay, and the box shows its shape.
  void refusedShapeKeepsTheNetwork_data()
  {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("message");
    // The message quotes the shape exactly as it was typed, blanks and quotation marks included.
    const QString bad = QStringLiteral("Neplatný tvar neuronové sítě '%1'.");
    const struct {
      const char *name, *shape;
    } shapes[] = {{"letters", "abc"},
                  {"empty layer", "1-0-1"},
                  {"layer not a number", "1-x-1"},
                  {"one layer", "1"},
                  {"empty", ""},
                  {"blanks", " - "},
                  {"negative layer", "1-\"-3\"-1"}};
    for (const auto &s : shapes)
      QTest::newRow(s.name) << s.shape << bad.arg(QLatin1String(s.shape));
    // The figures themselves are valid, so this case has a message of its own: 5000 + 5000*5000 +
    // 5000 makes 25,010,000 synapses.
    QTest::newRow("too large") << "1-5000-5000-1"
                               << "Síť je příliš velká.";
  }

  void refusedShapeKeepsTheNetwork()
  {
    QFETCH(QString, shape);
    QFETCH(QString, message);
    // Two passes over the 64 rows make 128 learned samples, the number that the label and
    // Net.SampleCount must still show after the refusal. The training also gives the network a
    // state worth losing.
    Train(QStringLiteral("2"));
    // A successful build checks this box, so finding it unchecked afterwards shows that the
    // refusal left it alone.
    Form->CheckBoxStart->setChecked(false);
    NILO_NETWORK before;
    // Taken before the refused build, this copy is the reference for the outputs compared below.
    before.CopyFrom(Net);
    const QStringList yNormOut = Column("Y norm out");
    Form->EditDo->setText(QStringLiteral("1")); // a build would make 11 rows

    Form->EditNet->setText(shape);
    QTest::mouseClick(Form->ButtonBuild, Qt::LeftButton);
    WaitForWork();
    QCOMPARE(Recorder->Messages, QStringList{message});
    QCOMPARE(Recorder->Captions, QStringList{QString()});
    // The refused text does not stay in the box; it goes back to the shape of the network still in
    // use.
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-8-1"));
    QCOMPARE(Form->LabelSynapse->text(), QStringLiteral("Synapse 16"));
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("128"));
    QVERIFY(!Form->CheckBoxStart->isChecked());
    QCOMPARE(Net.SampleCount, 128.0);
    QCOMPARE(Net.Shape, before.Shape);
    NILO_DATA input(1), output(1), expected(1);
    for (double x : {0.0, 0.4, 1.0}) {
      input.Set(0, x);
      Net.Compute(input, output);
      before.Compute(input, expected);
      // Compared with == on purpose: QCOMPARE treats nearly equal doubles as equal, while an
      // untouched network must give exactly the same output.
      QVERIFY(output.Get(0) == expected.Get(0));
    }
    // Still the 64 rows and the header; 12 would mean that the data had been made again with the
    // new upper end.
    QCOMPARE(Bench.Table.RowCount(), 65);
    QCOMPARE(Column("Y norm out"), yNormOut);
  }

  // The four source boxes turn a comma into a point and let other characters through. The network
  // box leaves the comma as it is, and EditPocet drops it, so "1,2" becomes "12".
  void commaIsTypedAsPointInTheSourceBoxesOnly()
  {
    const struct {
      QLineEdit *edit;
      const char *typed;
      const char *shown;
    } cases[] = {{Form->EditPo, "0,5", "0.5"},       {Form->EditFce, "y=x,1", "y=x.1"},
                 {Form->EditOd, "-1,5 a", "-1.5 a"}, {Form->EditDo, ",", "."},
                 {Form->EditNet, "1,2", "1,2"},      {Form->EditPocet, "1,2", "12"}};
    for (const auto &c : cases) {
      c.edit->clear();
      // The characters are sent as key events because setText sends none and would go past the key
      // handling.
      QTest::keyClicks(c.edit, QLatin1String(c.typed));
      QCOMPARE(c.edit->text(), QLatin1String(c.shown));
    }
  }

  void enterMakesNewData_data()
  {
    // The column holds object names and not pointers, because Qt Test calls this function before
    // init has opened a window.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("rows");
    // 0 to 1 by 0.25 gives 0, 0.25, 0.5, 0.75 and 1, so five rows prove that new data were made.
    QTest::newRow("EditOd") << "EditOd" << 5;
    QTest::newRow("EditDo") << "EditDo" << 5;
    QTest::newRow("EditPo") << "EditPo" << 5;
    QTest::newRow("EditFce") << "EditFce" << 5;
    QTest::newRow("EditNet") << "EditNet" << 5; // builds, and the build makes new data
    // Enter in this box makes no new data: the 64 start-up rows stay although the range boxes have
    // changed.
    QTest::newRow("EditPocet") << "EditPocet" << 64;
  }

  void enterMakesNewData()
  {
    QFETCH(QString, edit);
    QFETCH(int, rows);
    Form->EditDo->setText(QStringLiteral("1"));
    Form->EditPo->setText(QStringLiteral("0.25"));
    QLineEdit *target = Form->findChild<QLineEdit *>(edit);
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key_Return);
    WaitForWork();
    QCOMPARE(Bench.Table.RowCount() - 1, rows);
    QCOMPARE(Form->StringGridData->model()->rowCount(), rows);
  }

  // The file's reading rules are the data generation's; here: the window reads the named
  // file into the table, normalises and evaluates it, and the view follows.
  void dataFileThroughTheWindow()
  {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.txt"));
    // The file has decimal commas and CR LF line ends; the table must show points and no trace of
    // the CR.
    WriteFile(path, "1,5\t2,25\r\n3\t4\r\n");
    NewData(QStringLiteral("file=") + path);
    QVERIFY(Recorder->Messages.isEmpty());
    QCOMPARE(Column("X"), QStringList({"1.5", "3"}));
    QCOMPARE(Column("Y"), QStringList({"2.25", "4"}));
    // The smallest X, 1.5, becomes 0 and the largest, 3, becomes 1.
    QCOMPARE(Column("X norm"), QStringList({"0", "1"}));
    QVERIFY(!Column("Y out").contains(QString())); // evaluated
    QCOMPARE(Form->StringGridData->model()->rowCount(), 2);
  }

  // Lines read as 0 are said once per file: not again when the same file's data is made again
  // ("Nová data", a new network), again after another source; an empty file says it is empty.
  void dataFileLinesReadAsZeroAreSaidOnce()
  {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("měření.txt"));
    WriteFile(path, "# measured\n1 2\n3\t4\n");
    const QString note = QStringLiteral("Soubor '%1': na 2 řádcích (poprvé na řádku 1) chybí "
                                        "číslo X nebo Y, čte se jako 0 (X a Y odděluje TAB).")
                             .arg(path);
    NewData(QStringLiteral("file=") + path);
    QCOMPARE(Recorder->Messages, QStringList{note});
    QCOMPARE(Column("Y"), QStringList({"0", "0", "4"}));
    // The same file is read twice more, once by the data button and once by the build, and neither
    // may add a message.
    Form->ButtonDataClick();
    WaitForWork();
    Form->ButtonBuildClick();
    WaitForWork();
    QCOMPARE(Recorder->Messages.size(), 1);
    // Making data from a formula in between ends the silence, so the file's next reading reports
    // its lines again.
    NewData(QStringLiteral("y=x"));
    NewData(QStringLiteral("file=") + path);
    QCOMPARE(Recorder->Messages, QStringList({note, note}));

    const QString empty = folder.filePath(QStringLiteral("prázdný.txt"));
    WriteFile(empty, "");
    NewData(QStringLiteral("file=") + empty);
    QCOMPARE(Recorder->Messages.last(), QStringLiteral("Soubor '%1' je prázdný.").arg(empty));
  }

  void missingDataFileIsReportedAndTheTableKept()
  {
    // The columns and labels are noted while the start-up data are shown; the failed opening must
    // leave all of them as they are.
    const QStringList x = Column("X"), yOut = Column("Y out");
    const QString labels = Form->LabelChyba->text() + Form->LabelChybaNW->text();
    NewData(QStringLiteral("file=/no/such/folder/nic.txt"));
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("Nelze otevřít soubor '/no/such/folder/nic.txt'.")});
    QCOMPARE(Recorder->Captions, QStringList{QString()});
    QCOMPARE(Column("X"), x);
    QCOMPARE(Column("Y out"), yOut);
    QCOMPARE(Form->LabelChyba->text() + Form->LabelChybaNW->text(), labels);
  }

  // The calculator's errors and the refused sweeps are the data generation's; here: the window
  // shows the message in a box without caption, and after a calculator error it normalises and
  // evaluates the rows made before it, so that the table, the chart and the labels agree.
  void formulaErrorStopsTheGeneration()
  {
    // The sweep makes rows for 0 and 0.1; at the third x, 0.2, the divisor is 0 and the generation
    // stops. The table then holds these two rows and none of the earlier 64.
    NewData(QStringLiteral("y=1/(x-0.2)"));
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("ERROR MAKRO 8 - 'y=1/(x-0.2)' - Dělení nulou.")});
    QCOMPARE(Recorder->Captions, QStringList{QString()});
    QCOMPARE(Column("X"), QStringList({"0", "0.1"}));
    for (const char *column : {"X norm", "Y norm out"})
      QVERIFY(!Column(column).contains(QString()));
  }

  // With step 0 the sweep would never arrive at 1. The refusal leaves a single row, where the
  // smallest and the largest X coincide; its normalised value is 0.
  void endlessSweepIsRefused()
  {
    NewData(QStringLiteral("y=x"), "0", "1", "0");
    QCOMPARE(Recorder->Messages, QStringList{QStringLiteral("Krok X po musí být větší než 0.")});
    QCOMPARE(Recorder->Captions, QStringList{QString()});
    QCOMPARE(Form->StringGridData->model()->rowCount(), 1);
    QCOMPARE(Column("X norm"), QStringList{"0"}); // normalised and evaluated
    QVERIFY(!Column("Y out").first().isEmpty());
  }

  // A constant Y has equal minimum and maximum, so there is no range to normalise by. The error
  // must then come out as a plain 0, and the shorter label text must still end at the same right
  // edge.
  void dataWithoutSpreadInY()
  {
    NewData(QStringLiteral("y=1"));
    QCOMPARE(Form->LabelChyba->text(), QStringLiteral("Chyba Y out 0"));
    QCOMPARE(RightEdge(Form->LabelChyba), 710);
  }

  void chartDrawsUnsortedDataByX()
  {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("unsorted.txt"));
    // Sorted by X the points are (1,10), (1,11), (2,20) and (3,30). The two rows with X = 1 keep
    // their file order, which is why 10 stands before 11.
    WriteFile(path, "3\t30\n1\t10\n2\t20\n1\t11\n");
    NewData(QStringLiteral("file=") + path);
    QCOMPARE(Column("X"), QStringList({"3", "1", "2", "1"})); // the table keeps file order
    const QList<double> keys = {1, 1, 2, 3};
    for (int i = 0; i < 3; ++i)
      QCOMPARE(Keys(Form->Chart->graph(i)), keys);
    QCOMPARE(Values(Form->Chart->graph(0)), QList<double>({10, 11, 20, 30}));
    // "Y out" and "Chyba" come back from the table's texts, row for row.
    const QStringList yOut = Column("Y out");
    // Point 3 of the graph is X = 3, which is row 0 of the table.
    QCOMPARE(Values(Form->Chart->graph(1)).at(3), NumberIn(FromQt(yOut.at(0))));
    const QStringList error = Column("Chyba");
    // Point 1 is the second X = 1, the file's last line and so row 3 of the table.
    QCOMPARE(Values(Form->Chart->graph(2)).at(1), NumberIn(FromQt(error.at(3))));
  }

  // An evaluation must change neither the network nor the data it reads, so a second one has to
  // repeat both labels and the drawn curve. The first goes through the handler, the second through
  // a real click.
  void twoEvaluationsInARowAgree()
  {
    Form->ButtonVypocetClick();
    WaitForWork();
    const QString label = Form->LabelChyba->text(), labelNW = Form->LabelChybaNW->text();
    const QList<double> chart = Values(Form->Chart->graph(1));
    QTest::mouseClick(Form->ButtonVypocet, Qt::LeftButton);
    WaitForWork();
    QCOMPARE(Form->LabelChyba->text(), label);
    QCOMPARE(Form->LabelChybaNW->text(), labelNW);
    QCOMPARE(Values(Form->Chart->graph(1)), chart);
  }

  // Width and height are limited independently: 600 x 900 becomes 720 x 900, since only the width
  // is too small.
  void windowDoesNotShrinkBelowItsFirstSize_data()
  {
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("allowed");
    QTest::newRow("larger") << QSize(900, 1000) << QSize(900, 1000);
    QTest::newRow("narrower") << QSize(600, 900) << QSize(720, 900);
    QTest::newRow("lower") << QSize(800, 700) << QSize(800, 786);
    QTest::newRow("smaller both ways") << QSize(100, 100) << QSize(720, 786);
    QTest::newRow("exactly the minimum") << QSize(720, 786) << QSize(720, 786);
  }

  void windowDoesNotShrinkBelowItsFirstSize()
  {
    QFETCH(QSize, asked);
    QFETCH(QSize, allowed);
    QCOMPARE(MinWidth, 720);
    QCOMPARE(MinHeight, 786);
    // FormCanResize changes these variables in place, so they carry the asked size in and the
    // allowed size out.
    int width = asked.width(), height = asked.height();
    bool resize = true;
    Form->FormCanResize(width, height, resize);
    QCOMPARE(QSize(width, height), allowed);
    // A size that is too small is corrected, not refused, so the flag stays true.
    QVERIFY(resize);

    Form->resize(asked);
    QCOMPARE(Form->size(), allowed);
    // The grid widens, LabelChyba follows the right edge, the chart grows every way.
    const QSize grown = allowed - QSize(720, 786);
    QCOMPARE(Form->StringGridData->geometry(), QRect(8, 208, 705 + grown.width(), 153));
    QCOMPARE(Form->ChartTabs->geometry(), QRect(0, 416, 720 + grown.width(), 370 + grown.height()));
    QCOMPARE(RightEdge(Form->LabelChyba), 710 + grown.width());
    // Unlike LabelChyba, this label stays where it is when the window widens.
    QCOMPARE(RightEdge(Form->LabelSynapse), 616);
  }

  // A full stop is added after a letter, a digit or a slash, but not after a full stop, a
  // quotation mark or a closing parenthesis; an empty message stays empty. The columns are bytes
  // because the text has one byte per character, and a letter above the ASCII range must get its
  // full stop too.
  void exceptionDisplayText_data()
  {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("letter") << QByteArray("abc") << QByteArray("abc.");
    QTest::newRow("digit") << QByteArray("12") << QByteArray("12.");
    QTest::newRow("full stop") << QByteArray("abc.") << QByteArray("abc.");
    QTest::newRow("quote") << QByteArray("soubor 'x'") << QByteArray("soubor 'x'");
    QTest::newRow("parenthesis") << QByteArray("(x)") << QByteArray("(x)");
    QTest::newRow("slash") << QByteArray("a/") << QByteArray("a/.");
    QTest::newRow("Czech letter (byte 0x9D)")
        << QByteArray("S\xED\x9D") << QByteArray("S\xED\x9D.");
    QTest::newRow("empty") << QByteArray() << QByteArray();
  }

  void exceptionDisplayText()
  {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(ExceptionDisplayText(message.toStdString())), shown);
  }

  void exceptionsFromHandlersReachTheDisplay()
  {
    // Both lambdas throw from the event loop, not from this function; they run when QTRY_COMPARE
    // below starts processing events.
    QTimer::singleShot(0, [] { throw std::runtime_error("Chyba v obsluze"); });
    QTimer::singleShot(0, [] { throw 42; });
    QTRY_COMPARE(Recorder->Errors.size(), 2);
    // The standard exception is shown by its what() text with the added full stop. The thrown int
    // carries no text, so an empty string is recorded.
    QCOMPARE(Recorder->Errors, QStringList({"Chyba v obsluze.", ""}));
    // The window goes on working.
    QTest::mouseClick(Form->ButtonVypocet, Qt::LeftButton);
    WaitForWork();
    QCOMPARE(Recorder->Errors.size(), 2);
  }

  // At x = 1 the first formula gives 1.26, which "¤1" rounds to one decimal place, 1.3. From and
  // to are equal in both calls, so each sweep has just one value.
  void formulaIsWindows1250()
  {
    // The rounding operator is byte 164 ("¤").
    NewData(QStringLiteral("y=x*1.26¤1"), "1", "1", "1");
    QVERIFY(Recorder->Messages.isEmpty());
    QCOMPARE(Column("Y"), QStringList{"1.3"});
    // A Czech letter is one byte, no letter to the calculator, and comes back in the message.
    NewData(QStringLiteral("ž=2;y=ž*x"), "3", "3", "1");
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("ERROR MAKRO 4 - 'ž=2;y=ž*x' - Slovo nezačíná písmenem.")});
  }

  void dataFileThatBreaksOffKeepsWhatTheWindowShows()
  {
    QTemporaryDir folder;
    const QString longLine = folder.filePath(QStringLiteral("long.txt"));
    // The first line is a good row and the second is 1,048,577 digits long. The failure thus comes
    // after usable data has been read, and the table must not take over that first row.
    WriteFile(longLine, "1\t2\n" + QByteArray((1 << 20) + 1, '5') + "\n");
    // Five rows unlike the start-up data are made first, so that the kept contents can be
    // recognised.
    NewData(QStringLiteral("y=x*x"), "0", "2", "0.5");
    const QStringList x = Column("X"), yOut = Column("Y out");
    const QString label = Form->LabelChyba->text(), labelNW = Form->LabelChybaNW->text();
    // Both files can be opened but not read to the end. The first one fails at once, because
    // nothing is mapped at address 0 of the process.
    for (const QString &name : {QStringLiteral("/proc/self/mem"), longLine}) {
      // Each round expects exactly one message, so the one from the round before has to go.
      Recorder->Messages.clear();
      NewData(QStringLiteral("file=") + name);
      QCOMPARE(Recorder->Messages,
               QStringList{QStringLiteral("Nelze načíst soubor '%1'.").arg(name)});
      QCOMPARE(Column("X"), x);
      QCOMPARE(Column("Y out"), yOut);
      QCOMPARE(Form->LabelChyba->text(), label);
      QCOMPARE(Form->LabelChybaNW->text(), labelNW);
      QCOMPARE(Form->StringGridData->model()->rowCount(), x.size());
    }
  }

  void dataFileNamedOutsideWindows1250()
  {
    // Picked, dropped or typed: the file is the one named, whatever its characters.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("данные.txt"));
    WriteFile(path, "1\t2\n5\t7\n");
    Recorder->FileAnswers << path;
    QTest::mouseClick(Form->ButtonSoubor, Qt::LeftButton);
    WaitForWork();
    // Picking in the dialog puts only the file name in the box, while the drop below puts the full
    // path there.
    QCOMPARE(Form->EditFce->text(), QStringLiteral("file=данные.txt"));
    QVERIFY(Recorder->Messages.isEmpty());
    QCOMPARE(Column("X"), QStringList({"1", "5"}));

    // The contents change before each way of naming the file, so the X column proves that the file
    // was read anew and the rows are not left over.
    WriteFile(path, "3\t4\n");
    Form->FileDropped(path);
    WaitForWork();
    QCOMPARE(Form->EditFce->text(), QStringLiteral("file=") + path);
    QVERIFY(Recorder->Messages.isEmpty());
    QCOMPARE(Column("X"), QStringList{"3"});

    WriteFile(path, "8\t9\n");
    // The bare name is found because picking the file earlier made its folder the current one.
    NewData(QStringLiteral("file=данные.txt"));
    QVERIFY(Recorder->Messages.isEmpty());
    QCOMPARE(Column("X"), QStringList{"8"});
  }

  void dataFileWithACzechNamePickedInTheDialog()
  {
    QTemporaryDir folder;
    WriteFile(folder.filePath(QStringLiteral("dáta.txt")), "1\t2\n5\t7\n");
    // A single answer is queued, so the second click on the button further down meets a cancelled
    // dialog.
    Recorder->FileAnswers << folder.filePath(QStringLiteral("dáta.txt"));
    QTest::mouseClick(Form->ButtonSoubor, Qt::LeftButton);
    WaitForWork();
    QCOMPARE(Recorder->FileDialogsAsked.size(), 1);
    QCOMPARE(Recorder->FileDialogsAsked.first().Filter,
             QStringLiteral("Datové soubory (*.txt);;Všechny soubory (*)"));
    QCOMPARE(Form->EditFce->text(), QStringLiteral("file=dáta.txt"));
    // Both sides are made canonical, since the temporary folder may be reached through a symbolic
    // link and the paths would then differ as text.
    QCOMPARE(QDir(QDir::currentPath()).canonicalPath(), QDir(folder.path()).canonicalPath());
    QVERIFY(Recorder->Messages.isEmpty());
    QCOMPARE(Column("X"), QStringList({"1", "5"}));
    QCOMPARE(Column("Y"), QStringList({"2", "7"}));

    // Cancelling the dialog changes nothing.
    QTest::mouseClick(Form->ButtonSoubor, Qt::LeftButton);
    WaitForWork();
    QCOMPARE(Form->EditFce->text(), QStringLiteral("file=dáta.txt"));
    QCOMPARE(Column("X"), QStringList({"1", "5"}));
  }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included here, after the
// complete class; without it the meta-object would be undefined when linking.
NILO_WINDOW_TEST_MAIN(WindowTest)
#include "app_window_test.moc"
