/*
 * Puts up the program's message boxes and file dialogs and holds the small rules about file names
 * that go with them. ShowMessage, ConfirmReplace, ShowCurrentException and FileDialog::Execute
 * call the hooks in Dialogs() and never a Qt dialog directly; RealDialogs fills those hooks with
 * boxes that run through ShowWideEnough and with QFileDialog. SaveAs ties the pieces together in a
 * fixed order: choose a name, derive the file to write, ask before replacing it, write, report a
 * failure.
 */
#include "Dialogs.h"

#include "Encoding.h"
#include "SafeFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <algorithm>
#include <exception>

namespace
{
// A message box of a short text is narrower than a title bar needs for "NiloFce" beside the
// window manager's buttons, which then cuts the caption ("N... ce"): an empty row of the box's
// layout keeps it wide enough.
constexpr int TitleBarButtons = 160; // room for the window menu and three buttons
constexpr int SmallestBoxWidth = 300;

// Adds an invisible row below the box's contents, as wide as the caption needs, and returns what
// exec() returns. A caption 100 pixels wide needs 260, so the least width of 300 applies; one of
// 200 pixels gives 360.
int ShowWideEnough(QMessageBox &box)
{
  const QString caption =
      box.windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : box.windowTitle();
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int width = std::max(SmallestBoxWidth,
                             QFontMetrics(titleFont).horizontalAdvance(caption) + TitleBarButtons);
  // The spacer spans all columns, so no single column is stretched. If the layout is no grid, the
  // box is shown at its own width. The layout takes ownership of the spacer.
  if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  return box.exec();
}
} // namespace

bool FileDialog::Execute(QWidget *parent)
{
  QString chosen = Dialogs().ChooseFile(parent, *this);
  // Cancelling leaves FileName as it was, so the next dialog starts from the last real choice.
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
    ShowWideEnough(box);
  };
  hooks.Error = [](const QString &text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("NiloFce"), text, QMessageBox::Ok);
    ShowWideEnough(box);
  };
  hooks.Question = [](QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    return ShowWideEnough(box) == QMessageBox::Yes;
  };
  hooks.SaveQuestion = [](QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::NoButton, parent);
    QPushButton *save = box.addButton(QStringLiteral("Uložit"), QMessageBox::AcceptRole);
    QPushButton *dontSave =
        box.addButton(QStringLiteral("Neukládat"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("Zrušit"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    ShowWideEnough(box);
    // Buttons with texts of their own give exec() no standard result, so the clicked button itself
    // is compared. Whatever is neither of the first two counts as Cancel, so closing the box never
    // discards data.
    return box.clickedButton() == save       ? SAVE_ANSWER::Save
           : box.clickedButton() == dontSave ? SAVE_ANSWER::DontSave
                                             : SAVE_ANSWER::Cancel;
  };
  hooks.ChooseFile = [](QWidget *parent, FileDialog &dialog) {
    const QString start = dialog.FileName.isEmpty() ? dialog.InitialDir : dialog.FileName;
    // Folder is tested first, so Save and Filter have no effect on a folder dialog.
    if (dialog.Folder)
      return QFileDialog::getExistingDirectory(parent, QString(), start);
    // Qt's own overwrite question is off because SaveAs may still add an extension: for "a" typed,
    // the file at stake can be "a.txt", and ConfirmReplace asks about that one.
    if (dialog.Save)
      return QFileDialog::getSaveFileName(parent, QString(), start, dialog.Filter,
                                          &dialog.SelectedFilter,
                                          QFileDialog::DontConfirmOverwrite);
    return QFileDialog::getOpenFileName(parent, QString(), start, dialog.Filter,
                                        &dialog.SelectedFilter);
  };
  return hooks;
}

DialogHooks &Dialogs()
{
  // Made on the first call and kept; callers get a reference, so a hook assigned through it holds
  // for all later dialogs.
  static DialogHooks hooks = RealDialogs();
  return hooks;
}

QString FirstFolderForFiles(const QString &programFolder)
{
  if (QFileInfo(programFolder).isWritable())
    return programFolder;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void ShowMessage(QWidget *parent, const QString &text)
{
  Dialogs().Message(parent, QString(), text);
}

bool ConfirmReplace(QWidget *parent, const QString &fileName, const QString &warning)
{
  if (!QFileInfo::exists(fileName))
    return true;
  QString text = QStringLiteral("Soubor '%1' již existuje.").arg(fileName);
  if (!warning.isEmpty())
    text += QLatin1Char(' ') + warning;
  return Dialogs().Question(parent, text + QStringLiteral("\nChcete jej nahradit?"));
}

// Looks at the last dot of the file name alone, not of its folders: "net" becomes "net.txt",
// "run.3" stays, and ".data" becomes ".data.txt".
QString WithExtension(const QString &chosen, const QString &extension)
{
  // A leading dot starts a hidden file's name, no extension.
  return QFileInfo(chosen).fileName().lastIndexOf(QLatin1Char('.')) > 0 ? chosen
                                                                        : chosen + extension;
}

QString WithExtension(const QString &chosen, const QString &filter, const QStringList &extensions)
{
  // Only a known extension counts: "plot.v2" under a filter with "*.png)" becomes "plot.v2.png".
  // The bracket or space after the pattern keeps "jpg" from matching a longer "*.jpg2".
  // `extensions` must not be empty, as its first element is the fallback.
  if (extensions.contains(QFileInfo(chosen).suffix(), Qt::CaseInsensitive))
    return chosen;
  for (const QString &extension : extensions)
    if (filter.contains(QStringLiteral("*.") + extension + QLatin1Char(')')) ||
        filter.contains(QStringLiteral("*.") + extension + QLatin1Char(' ')))
      return chosen + QLatin1Char('.') + extension;
  return chosen + QLatin1Char('.') + extensions.first();
}

void SaveAs(QWidget *parent, FileDialog &dialog, const SAVE_AS &save)
{
  if (!dialog.Execute(parent))
    return;
  const QString fileName = save.FileToWrite ? save.FileToWrite(dialog.FileName) : dialog.FileName;
  if (!ConfirmReplace(parent, fileName, save.Warning ? save.Warning(fileName) : QString()))
    return;
  if (save.Write(fileName))
    return;
  // The name goes in as Qt text, so that a character Windows-1250 lacks still shows.
  Dialogs().Error(ToQt(CannotSaveText("%1")).arg(fileName));
}

std::string ExceptionDisplayText(std::string message)
{
  // The byte is compared unsigned, since accented Windows-1250 letters would be negative as signed
  // chars. "Chyba" gains a full stop, "Chyba!" does not.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    message += '.';
  return message;
}

void ShowCurrentException()
{
  std::string message;
  try {
    // Rethrows the exception in progress to learn its type; with none in progress this would end
    // the program.
    throw;
  } catch (const std::exception &error) {
    message = error.what();
  } catch (...) {
  }
  Dialogs().Error(ToQt(ExceptionDisplayText(message)));
}
