// NiloFce: start-up. The globals of unit Base already exist when main runs.
#include "Application.h"
#include "Base.h"
#include "Dialogs.h"
#include "Pictures.h"

int main(int argc, char *argv[])
{
  NiloApplication application(argc, argv);
  application.setWindowIcon(NiloIcon());
  try {
    TFormBase form;
    form.show();
    application.exec();
  } catch (...) {
    ShowCurrentException();
  }
  return 0;
}
