#include "Dialogs.h"

#include "Encoding.h"

#include <QFileDialog>
#include <QMessageBox>
#include <exception>

bool FileDialog::Execute(QWidget *parent)
{
  QString chosen = Dialogs().ChooseFile(parent, *this);
  if (chosen.isEmpty())
    return false;
  FileName = chosen;
  return true;
}

DialogHooks RealDialogs()
{
  DialogHooks hooks;
  hooks.Message = [](QWidget *parent, const QString &caption, const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
  };
  hooks.Error = [](const QString &text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("NiloFce"), text, QMessageBox::Ok);
    box.exec();
  };
  hooks.ChooseFile = [](QWidget *parent, const FileDialog &dialog) {
    const QString start = dialog.FileName.isEmpty() ? dialog.InitialDir : dialog.FileName;
    if (dialog.Save)
      return QFileDialog::getSaveFileName(parent, QString(), start, dialog.Filter, nullptr,
                                          QFileDialog::DontConfirmOverwrite);
    return QFileDialog::getOpenFileName(parent, QString(), start, dialog.Filter);
  };
  return hooks;
}

DialogHooks &Dialogs()
{
  static DialogHooks hooks = RealDialogs();
  return hooks;
}

void ShowMessage(QWidget *parent, const QString &text)
{
  Dialogs().Message(parent, QString(), text);
}

std::string ExceptionDisplayText(std::string message)
{
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    message += '.';
  return message;
}

void ShowCurrentException()
{
  std::string message;
  try {
    throw;
  } catch (const std::exception &error) {
    message = error.what();
  } catch (...) {
  }
  Dialogs().Error(ToQt(ExceptionDisplayText(message)));
}
