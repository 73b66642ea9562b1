// Message boxes, the standard exception display and the file dialogs. Every one goes through
// the replaceable hooks of Dialogs(), so that tests read the texts and answer the dialogs
// without a modal loop; the program itself shows the real ones.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QWidget;

// A file dialog's settings, kept between uses as the form's dialog components keep them.
struct FileDialog {
  bool Save = false;  // a save dialog (its caller asks before replacing) rather than an open dialog
  QString Filter;     // Qt filter text, e.g. "Soubory INI (*.ini)"
  QString InitialDir; // where the dialog starts while FileName is empty
  QString FileName;   // the last file chosen, or the one the program offers next
  QString SelectedFilter; // the filter chosen last (one of Filter's), where the dialog starts
  bool Folder = false;    // asks for a folder to open rather than a file

  // Asks for a file. False when cancelled; otherwise FileName holds the choice.
  bool Execute(QWidget *parent);
};

// The answers to the question whether to save before closing.
enum class SAVE_ANSWER { Save, DontSave, Cancel };

struct DialogHooks {
  // A modal message box with one OK button.
  std::function<void(QWidget *parent, const QString &caption, const QString &text)> Message;
  // The standard exception display: caption "NiloFce", the error icon, one OK button.
  std::function<void(const QString &text)> Error;
  // A modal file dialog; the chosen file's path, or the empty text when cancelled. It may change
  // the dialog's SelectedFilter to the one the user chose.
  std::function<QString(QWidget *parent, FileDialog &dialog)> ChooseFile;
  // A modal question with the buttons Yes and No (No the default); true for Yes.
  std::function<bool(QWidget *parent, const QString &text)> Question;
  // A modal question with the buttons "Uložit" (the default), "Neukládat" and "Zrušit" (Esc).
  std::function<SAVE_ANSWER(QWidget *parent, const QString &text)> SaveQuestion;
};

// The real dialogs.
DialogHooks RealDialogs();
// The hooks that the program uses; RealDialogs() until a test replaces them.
DialogHooks &Dialogs();

// The folder where the network dialogs first start: `programFolder` when the user may create
// files there, else the user's documents folder, or the home folder when there is none.
QString FirstFolderForFiles(const QString &programFolder);

// A message box with an empty caption.
void ShowMessage(QWidget *parent, const QString &text);

// Before an export writes `fileName`: true when no such file is there, or the user agrees to
// replace it; `warning`, when given, says what the user should know first.
bool ConfirmReplace(QWidget *parent, const QString &fileName, const QString &warning = {});

// What a "... jako..." command writes, and how.
struct SAVE_AS {
  // Writes the file; false when it could not be written.
  std::function<bool(const QString &fileName)> Write;
  // The file to write for the name the user chose (an extension added, say); the name itself
  // when not given.
  std::function<QString(const QString &chosen)> FileToWrite = {};
  // What the user should know before that file is replaced; nothing when not given.
  std::function<QString(const QString &fileName)> Warning = {};
};
// `chosen` with `extension` (".txt", its dot included) added when its file name has none, as
// for a name typed without one.
QString WithExtension(const QString &chosen, const QString &extension);
// The file to write for the name the user chose in a dialog of several formats: the name as it
// is when it ends in one of `extensions` (letter case ignored), else with the extension of the
// filter chosen ("Obrázky PNG (*.png)"), or with the first of them when the filter names none.
QString WithExtension(const QString &chosen, const QString &filter, const QStringList &extensions);

// The "... jako..." commands: asks for a file with `dialog`, asks before replacing a file that is
// there (ConfirmReplace), writes it and tells the user when it could not be written.
void SaveAs(QWidget *parent, FileDialog &dialog, const SAVE_AS &save);

// The display text of an exception's message: a full stop is appended when the last byte sorts
// after '.' (a letter or a digit, say).
std::string ExceptionDisplayText(std::string message);
// Shows the exception being handled (call inside a catch block) with the standard display;
// std::exception messages are Windows-1250, anything else shows as the empty message.
void ShowCurrentException();
