// The learning choices in the window: the boxes a method does not use are disabled, the presets
// set the choices, a run by every method ends, stops and reaches a goal as the library's run does,
// Levenberg–Marquardt is refused above its limit, the choices go with a save, a load and a
// restart from "Pokusy", and "Učení" draws against samples, cycles or seconds.
#include "app_support.h"

#include "ChartExplorer.h"
#include "ExperimentLog.h"
#include "Training.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <qcustomplot.h>

namespace
{
const char *const MethodNames[] = {"online", "rprop", "adam", "lm"};

// The whole cycles that the progress label shows ("Cyklus 12/1000, ..."); -1 when none.
int CyclesShown(const TFormBase &form)
{
  static const QRegularExpression cycle(QStringLiteral("Cyklus (\\d+)/"));
  const QRegularExpressionMatch match = cycle.match(form.LabelPrubeh->text());
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}
} // namespace

class MethodsTest : public WindowFixture
{
  Q_OBJECT

  // Chooses the value named `name` in `box`.
  static void Choose(QComboBox *box, const char *name)
  {
    const int index = box->findData(QString::fromLatin1(name));
    QVERIFY2(index >= 0, name);
    box->setCurrentIndex(index);
  }
  static QString Chosen(const QComboBox *box) { return box->currentData().toString(); }

  // The choices of a fast fit, and the method `method`; Adam takes a smaller step. The next
  // start-over draws from a seed typed, so that every run of the test is the same.
  void ChooseFit(const char *method)
  {
    Form->EditSeed->setText("11");
    Form->EditSeed->setModified(true);
    Choose(Form->ComboBoxSkryte, "tanh");
    Choose(Form->ComboBoxVystup, "linear");
    Choose(Form->ComboBoxVahy, "nguyen-widrow");
    Choose(Form->ComboBoxMetoda, method);
    Form->EditRychlost->setText(QLatin1String(method) == "adam" ? "0.01" : "0.1");
    Form->EditDavka->setText("16");
  }

private slots:
  void init() { QVERIFY(OpenWindow()); }

  void cleanup() { CloseWindow(); }

  void choicesListTheLibrarysValuesAndStartAtTheDefaults()
  {
    for (const CHOICE choice : AllChoices) {
      const QComboBox *box = Form->ChoiceBox(choice);
      const std::vector<CHOICE_VALUE> &values = ChoiceValues(choice);
      QCOMPARE(box->count(), int(values.size()));
      for (int i = 0; i < box->count(); ++i) {
        QCOMPARE(box->itemData(i).toString(), QString::fromLatin1(values[size_t(i)].Name));
        QCOMPARE(box->itemText(i), ToQt(values[size_t(i)].Label));
      }
      QCOMPARE(box->currentIndex(), 0);
    }
    QCOMPARE(Form->ComboBoxMetoda->currentText(), QStringLiteral("On-line BP"));
    QCOMPARE(Form->ComboBoxVystup->itemText(1), QStringLiteral("lineární"));
    QCOMPARE(Form->EditDavka->text(), QStringLiteral("32"));
    QCOMPARE(Form->LabelMetoda->text(), QStringLiteral("Metoda učení"));
  }

  // Rate and momentum are on-line back-propagation's (the rate Adam's step), the batch Adam's,
  // the order only of the methods that take the rows one by one or in batches.
  void boxesTheMethodDoesNotUseAreDisabled()
  {
    const struct {
      const char *method;
      bool rate, momentum, order, batch;
    } cases[] = {{"online", true, true, true, false},
                 {"rprop", false, false, false, false},
                 {"adam", true, false, true, true},
                 {"lm", false, false, false, false},
                 {"online", true, true, true, false}};
    for (const auto &c : cases) {
      Choose(Form->ComboBoxMetoda, c.method);
      QCOMPARE(Form->EditRychlost->isEnabled(), c.rate);
      QCOMPARE(Form->LabelRychlost->isEnabled(), c.rate);
      QCOMPARE(Form->EditMoment->isEnabled(), c.momentum);
      QCOMPARE(Form->LabelMoment->isEnabled(), c.momentum);
      QCOMPARE(Form->ComboBoxPoradi->isEnabled(), c.order);
      QCOMPARE(Form->LabelPoradi->isEnabled(), c.order);
      QCOMPARE(Form->EditDavka->isEnabled(), c.batch);
      QCOMPARE(Form->LabelDavka->isEnabled(), c.batch);
      // The choices that every method uses stay open.
      for (const QWidget *open :
           QList<const QWidget *>{Form->ComboBoxSkryte, Form->ComboBoxVystup, Form->ComboBoxVahy,
                                  Form->EditTestovaci, Form->EditCilova})
        QVERIFY(open->isEnabled());
    }
  }

  void presetsSetTheChoices()
  {
    QCOMPARE(Form->ButtonPredvolby->text(), QStringLiteral("Předvolby"));
    const QList<QAction *> presets = Form->ButtonPredvolby->menu()->actions();
    QCOMPARE(presets.size(), 2);
    QCOMPARE(presets[0], Form->ActionAproximace);
    QCOMPARE(presets[0]->text(), QStringLiteral("Aproximace funkce"));
    QCOMPARE(presets[1]->text(), QStringLiteral("Výchozí nastavení"));

    Form->EditRychlost->setText("0.3");
    Form->EditMoment->setText("0.7");
    Form->EditTestovaci->setText("20");
    Choose(Form->ComboBoxPoradi, "shuffled");
    Form->ActionAproximace->trigger();
    QCOMPARE(Chosen(Form->ComboBoxSkryte), QStringLiteral("tanh"));
    QCOMPARE(Chosen(Form->ComboBoxVystup), QStringLiteral("linear"));
    QCOMPARE(Chosen(Form->ComboBoxVahy), QStringLiteral("nguyen-widrow"));
    QCOMPARE(Chosen(Form->ComboBoxMetoda), QStringLiteral("lm"));
    QVERIFY(!Form->EditRychlost->isEnabled()); // as the method says
    QCOMPARE(Form->EditRychlost->text(), QStringLiteral("0.3"));
    QCOMPARE(Chosen(Form->ComboBoxPoradi), QStringLiteral("shuffled"));

    Form->EditDavka->setText("8");
    Form->ActionVychozi->trigger();
    for (const CHOICE choice : AllChoices)
      QCOMPARE(Form->ChoiceBox(choice)->currentIndex(), 0);
    QCOMPARE(Form->EditRychlost->text(), QStringLiteral("0.1"));
    QCOMPARE(Form->EditMoment->text(), QStringLiteral("0.5"));
    QCOMPARE(Form->EditDavka->text(), QStringLiteral("32"));
    QVERIFY(Form->EditRychlost->isEnabled());
    QCOMPARE(Form->EditTestovaci->text(), QStringLiteral("20")); // the experiment's own

    // A preset takes effect as the boxes do: the next run trains with it.
    Form->ActionAproximace->trigger();
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("5"));
    QCOMPARE(Bench.Experiment.Method.Method, TRAINING_METHOD::LevenbergMarquardt);
    QCOMPARE(Net.HiddenActivation, NILO_ACTIVATION::Tanh);
    QCOMPARE(Net.OutputActivation, NILO_ACTIVATION::Linear);
    QCOMPARE(Net.Initialization, NILO_INITIALIZATION::NguyenWidrow);
  }

  // A run by each method ends where the library's run from the same seed ends, to the last bit,
  // its curve and its labels as after every run; the next run goes on with the methods' memory.
  void everyMethodsRunIsTheLibrarys_data()
  {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("order");
    for (const char *method : MethodNames)
      QTest::newRow(method) << method << "table";
    QTest::newRow("adam shuffled") << "adam"
                                   << "shuffled";
  }

  void everyMethodsRunIsTheLibrarys()
  {
    QFETCH(QString, method);
    QFETCH(QString, order);
    ChooseFit(qPrintable(method));
    Choose(Form->ComboBoxPoradi, qPrintable(order));
    Form->EditTestovaci->setText("20");
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("20"));
    Train(QStringLiteral("10"));
    QVERIFY(Recorder->Messages.isEmpty());
    QCOMPARE(Net.SampleCount, 30.0 * 51);
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("1530"));
    QCOMPARE(CurvePoints(*Form->Curve).size(), 3); // the untrained network and the two runs
    QCOMPARE(TestCurvePoints(*Form->Curve).size(), 3);
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Cyklus 10/10"));

    NILO_NETWORK reference;
    QVERIFY(reference.Build("1-8-1"));
    EXPERIMENT experiment;
    QCOMPARE(ReadExperiment(Form->SettingsTexts(), reference, experiment), std::string());
    TRAINING_SETTINGS settings;
    settings.Seed = Bench.LastSeed;
    settings.Method = experiment.Method;
    TRAINING_MEMORY memory;
    bool start = true;
    const TRAINING_DATA data = TrainingData(Bench.Table, Bench.TestRows);
    FitNetwork(reference, memory, data, 20, start, {}, nullptr, settings);
    settings.Seed.reset();
    FitNetwork(reference, memory, data, 10, start, {}, nullptr, settings);
    NILO_DATA input(1), output(1), expected(1);
    for (double x : {0.0, 0.3, 0.77, 1.0}) {
      input.Set(0, x);
      Net.Compute(input, output);
      reference.Compute(input, expected);
      QVERIFY(output.Get(0) == expected.Get(0)); // QCOMPARE would allow a fuzzy difference
    }
    // The evaluation's labels are those of the trained network.
    DATA_TABLE table = Bench.Table;
    QCOMPARE(Form->LabelChybaNW->text(),
             ToQt(EvaluateTable(Net, table, Bench.TestRows).LabelChybaNW));
  }

  // "Zastavit" ends a long run of every method within a cycle's chunk, the weights those of its
  // last whole update; the progress moves within the run and the live view shows the network.
  void everyMethodStopsAndShowsItsProgress()
  {
    for (const char *method : MethodNames) {
      QVERIFY(QTest::qWaitFor([&] { return !Form->Busy(); }));
      ChooseFit(method);
      Form->CheckBoxStart->setChecked(true);
      Form->EditPocet->setText(QStringLiteral("100000000"));
      int answered = 0;
      const QMetaObject::Connection counting =
          connect(Form->Run, &TrainingRun::Answered, Form.get(), [&] { ++answered; });
      Form->ButtonNaucitClick();
      QVERIFY(Form->Run->Running());
      QTRY_VERIFY_WITH_TIMEOUT(CyclesShown(*Form) >= 3 && answered > 0, 10000);
      QVERIFY2(Form->LabelPrubeh->text().contains(QStringLiteral(", zbývá ")),
               qPrintable(Form->LabelPrubeh->text()));
      QVERIFY(Form->ProgressBar->value() >= 0);
      QElapsedTimer stopping;
      stopping.start();
      QTest::keyClick(Form.get(), Qt::Key_Escape);
      WaitForRunEnd();
      qInfo("%s stopped in %lld ms", method, stopping.elapsed());
      disconnect(counting);
      const int cycles = CyclesShown(*Form);
      QVERIFY(cycles >= 3);
      QCOMPARE(Form->LabelPrubeh->text(),
               QStringLiteral("Zastaveno: Cyklus %1/100000000").arg(cycles));
      QVERIFY(Net.SampleCount >= cycles * 64.0 && Net.SampleCount < (cycles + 1) * 64.0);
      QCOMPARE(Form->LabelCelkem->text(), ToQt(FormatSampleCount(Net.SampleCount)));
      QVERIFY(NetworkIsFinite(Net));
      QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Naučit"));
    }
    QVERIFY(Recorder->Errors.isEmpty());
  }

  void everyMethodReachesTheGoal()
  {
    for (const char *method : MethodNames) {
      ChooseFit(method);
      Form->EditCilova->setText("0.05");
      Form->CheckBoxStart->setChecked(true);
      Train(QStringLiteral("100000"));
      QVERIFY2(Form->LabelPrubeh->text().startsWith(QStringLiteral("Cílová chyba dosažena: ")),
               qPrintable(QLatin1String(method) + ": " + Form->LabelPrubeh->text()));
      QVERIFY(Bench.Evaluation.NormalisedError <= 0.05);
    }
  }

  void levenbergMarquardtIsRefusedAboveItsLimit()
  {
    Form->EditNet->setText("1-334-1");
    Form->ButtonBuildClick();
    WaitForWork();
    Choose(Form->ComboBoxMetoda, "lm");
    Form->CheckBoxAuto->setChecked(true);
    Form->ButtonNaucitClick();
    QVERIFY(!Form->Run->Running());
    QCOMPARE(Recorder->Messages, QStringList{QStringLiteral(
                                     "Levenberg–Marquardt zvládne síť nejvýše s 1000 vahami, "
                                     "tato jich má 1003; pro větší síť zvolte RPROP nebo Adam.")});
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QCOMPARE(Net.SampleCount, 0.0);
    Recorder->Messages.clear();
    Choose(Form->ComboBoxMetoda, "rprop");
    Train(QStringLiteral("2"));
    QVERIFY(Recorder->Messages.isEmpty());
    QCOMPARE(Net.SampleCount, 128.0);
  }

  void badBatchIsRefusedByName()
  {
    Choose(Form->ComboBoxMetoda, "adam");
    Form->EditDavka->setText("0");
    Train(QStringLiteral("1"));
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("Dávka musí být celé číslo od 1 do 2147483647.")});
    QCOMPARE(Net.SampleCount, 0.0);
  }

  // The choices go with the network file, back into their boxes with a load, and with a line of
  // "Pokusy" into its restart; the log names them in its columns and its line's name.
  void choicesGoWithTheFileAndTheLog()
  {
    ChooseFit("adam");
    Choose(Form->ComboBoxPoradi, "shuffled");
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("3"));
    const EXPERIMENT_LINE line = Form->Pokusy->Lines().last();
    QCOMPARE(line.Name(), QStringLiteral("1-8-1, Adam 0.01, dávka 16, tanh/lineární, "
                                         "Nguyen–Widrow, zamíchané, seed %1")
                              .arg(*line.Seed));
    const QStringList cells = Form->Pokusy->Text().split('\n')[1].split('\t');
    QCOMPARE(cells.mid(10),
             (QStringList{"Adam", "tanh", "lineární", "Nguyen–Widrow", "zamíchané", "16", "0"}));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("net.ini"));
    Recorder->FileAnswers << path;
    QVERIFY(Form->BitBtnSaveClick());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const char *key :
         {"\r\nMethod=adam\r\n", "\r\nHiddenActivation=tanh\r\n", "\r\nOutputActivation=linear\r\n",
          "\r\nInitialWeights=nguyen-widrow\r\n", "\r\nOrder=shuffled\r\n", "\r\nAdamBatch=16\r\n"})
      QVERIFY2(bytes.contains(key), key);

    Form->ActionVychozi->trigger();
    Recorder->FileAnswers << path;
    Form->BitBtnLoadClick();
    WaitForWork();
    QCOMPARE(Chosen(Form->ComboBoxMetoda), QStringLiteral("adam"));
    QCOMPARE(Chosen(Form->ComboBoxSkryte), QStringLiteral("tanh"));
    QCOMPARE(Chosen(Form->ComboBoxVystup), QStringLiteral("linear"));
    QCOMPARE(Chosen(Form->ComboBoxVahy), QStringLiteral("nguyen-widrow"));
    QCOMPARE(Chosen(Form->ComboBoxPoradi), QStringLiteral("shuffled"));
    QCOMPARE(Form->EditDavka->text(), QStringLiteral("16"));
    QCOMPARE(Form->EditRychlost->text(), QStringLiteral("0.01"));
    QVERIFY(Form->EditDavka->isEnabled() && !Form->EditMoment->isEnabled());

    // The line's restart puts its choices back.
    Form->ActionVychozi->trigger();
    Form->Pokusy->Table->selectRow(0);
    Form->Pokusy->RestartClick();
    WaitForWork();
    QCOMPARE(Chosen(Form->ComboBoxMetoda), QStringLiteral("adam"));
    QCOMPARE(Chosen(Form->ComboBoxPoradi), QStringLiteral("shuffled"));
    QCOMPARE(Chosen(Form->ComboBoxVahy), QStringLiteral("nguyen-widrow"));
    QCOMPARE(Form->EditDavka->text(), QStringLiteral("16"));
    QCOMPARE(Form->EditSeed->text(), QString::number(*line.Seed));
    QVERIFY(Recorder->Messages.isEmpty());
  }

  // The curve over samples, cycles or seconds of training, its points and the overlays on the
  // axis chosen, across the runs of a series and anew after a start-over.
  void curveDrawsAgainstTheAxisChosen()
  {
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("30"));
    Train(QStringLiteral("20"));
    LearningCurve &curve = *Form->Curve;
    QCOMPARE(curve.Axis(), CURVE_AXIS::Samples);
    QCOMPARE(curve.xAxis->label(), QStringLiteral("Celkem vzorů"));
    QCOMPARE(CurvePoints(curve).last().x(), 50 * 64.0);

    const QList<QAction *> axes = curve.AxisChoice->actions();
    QCOMPARE(axes.size(), 3);
    QCOMPARE(axes[1]->text(), QStringLiteral("Cykly"));
    QVERIFY(curve.View->Menu->actions().contains(
        static_cast<QMenu *>(axes[1]->parent())->menuAction()));
    axes[1]->trigger();
    QCOMPARE(curve.Axis(), CURVE_AXIS::Cycles);
    QVERIFY(axes[1]->isChecked() && !axes[0]->isChecked());
    QCOMPARE(curve.xAxis->label(), QStringLiteral("Cykly"));
    QList<QPointF> points = CurvePoints(curve);
    QCOMPARE(points.size(), 3); // the untrained network and the two runs
    QCOMPARE(points[0].x(), 0.0);
    QCOMPARE(points[1].x(), 30.0);
    QCOMPARE(points[2].x(), 50.0);
    // The range shows the points on the new axis.
    QVERIFY(curve.xAxis->range().contains(30) && curve.xAxis->range().contains(50));
    QVERIFY(curve.xAxis->range().upper < 100);

    axes[2]->trigger();
    QCOMPARE(curve.xAxis->label(), QStringLiteral("Čas učení (s)"));
    points = CurvePoints(curve);
    QVERIFY(points[0].x() == 0 && points[1].x() > 0 && points[2].x() > points[1].x());
    // The seconds are the training's, no more than the runs took.
    const EXPERIMENT_LINE &line = Form->Pokusy->Lines().last();
    QVERIFY(points[2].x() <= line.Seconds);
    QCOMPARE(line.Curve.last().Seconds, points[2].x());
    QCOMPARE(line.Curve.last().Cycles, 50.0);

    // A new series with other settings: its overlay of the first on the same axis; a new point
    // after the start-over counts from zero again.
    Form->Pokusy->SetTicked(0, true);
    Choose(Form->ComboBoxMetoda, "rprop");
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("5"));
    QCOMPARE(curve.graphCount(), LearningCurve::CurrentLines + 1);
    QCOMPARE(DrawnPoints(curve.graph(LearningCurve::CurrentLines)), points);
    QVERIFY(CurvePoints(curve).last().x() < points[2].x());
    axes[1]->trigger();
    QCOMPARE(DrawnPoints(curve.graph(LearningCurve::CurrentLines)).last().x(), 50.0);
    QCOMPARE(CurvePoints(curve), (QList<QPointF>{{0, CurvePoints(curve).first().y()},
                                                 {5, CurvePoints(curve).last().y()}}));
    axes[0]->trigger();
    QCOMPARE(DrawnPoints(curve.graph(LearningCurve::CurrentLines)).last().x(), 50 * 64.0);
    QCOMPARE(CurvePoints(curve).last().x(), 5 * 64.0);
  }
};

NILO_WINDOW_TEST_MAIN(MethodsTest)
#include "app_methods_test.moc"
