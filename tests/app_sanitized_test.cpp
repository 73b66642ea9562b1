// The window's life from start-up to its destruction, with every file of the window compiled
// under UBSan, which ends the program at the first undefined behaviour: among others a handler
// or an event filter that asks a widget for something while it is being destroyed.
#include "app_support.h"

class SanitizedTest : public WindowFixture
{
  Q_OBJECT

private slots:
  void init() { QVERIFY(OpenWindow()); }

  void cleanup() { CloseWindow(); }

  // A resize that fits the table's columns again, a run on its thread and the evaluation; then
  // cleanup() destroys the window and every widget in it.
  void windowLivesAndEndsWithoutUndefinedBehaviour()
  {
    Form->resize(1100, 786);
    QCoreApplication::processEvents();
    Train(QStringLiteral("20"));
    QVERIFY(!Column("Y out").contains(QString()));
  }
};

NILO_WINDOW_TEST_MAIN(SanitizedTest)
#include "app_sanitized_test.moc"
