#include "TableExplorer.h"

#include "Encoding.h"
#include "Export.h"
#include "SafeFile.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <algorithm>

namespace
{
// The widest number text a cell usually shows (ten significant digits, a sign and a leading
// zero), and the room the cell delegate leaves around its text.
const QString WidestNumber = QStringLiteral("-0.04617379175");
constexpr int CellPadding = 2 + 2 + 2;

// Before an export replaces `fileName`: `warning` when that is the data file the table was read
// from (`formula` is "file=" and its name), which holds the user's own numbers.
QString OverDataWarning(const QString &fileName, const QString &formula, const QString &warning)
{
  const std::string source = FromQt(formula);
  if (!source.starts_with("file=") ||
      !IsSameFile(ToFileSystem(fileName), FileSystemName(source.substr(5))))
    return {};
  return QStringLiteral("Tabulka byla načtena z tohoto souboru; ") + warning;
}
} // namespace

TableExplorer::TableExplorer(QTableView *view, const DATA_TABLE &grid, const TEST_ROWS &testRows,
                             const QLineEdit *formula)
    : QObject(view), View(view), Grid(grid), TestRows(testRows), Formula(formula)
{
  auto *copy = new QAction(QStringLiteral("Kopírovat"), view);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copy, &QAction::triggered, this, &TableExplorer::CopySelection);
  view->addAction(copy);
  auto *selectAll = new QAction(QStringLiteral("Vybrat vše"), view);
  selectAll->setShortcut(QKeySequence::SelectAll);
  selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(selectAll, &QAction::triggered, view, &QTableView::selectAll);
  view->addAction(selectAll);

  Menu = new QMenu(view);
  Menu->addAction(copy);
  Menu->addAction(selectAll);
  Menu->addSeparator();
  Menu->addAction(QStringLiteral("Uložit tabulku jako..."), this, &TableExplorer::SaveTableAsClick);
  Menu->addAction(QStringLiteral("Uložit data jako..."), this, &TableExplorer::SaveDataAsClick);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { Menu->popup(View->viewport()->mapToGlobal(at)); });

  for (FileDialog *dialog : {&SaveTableDialog, &SaveDialog}) {
    dialog->Save = true;
    dialog->Filter = QStringLiteral("Datové soubory (*.txt);;Všechny soubory (*)");
  }

  view->viewport()->installEventFilter(this);
  connect(view->model(), &QAbstractItemModel::modelReset, this, &TableExplorer::FitColumns);
  connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (Fitting)
      return;
    // The user dragged a column: every column keeps the width it has now.
    Wanted.clear();
    for (int col = 0; col < View->model()->columnCount(); ++col)
      Wanted << View->columnWidth(col);
  });
}

void TableExplorer::CopySelection()
{
  const QItemSelection selection = View->selectionModel()->selection();
  if (selection.isEmpty())
    return;
  // The ranges' bounds, not the selected indexes: a whole table of a million rows is one range.
  int top = selection.first().top(), bottom = selection.first().bottom();
  int left = selection.first().left(), right = selection.first().right();
  for (const QItemSelectionRange &range : selection) {
    top = std::min(top, range.top());
    bottom = std::max(bottom, range.bottom());
    left = std::min(left, range.left());
    right = std::max(right, range.right());
  }
  const int rowOffset = Grid.FixedRows; // model row 0 is grid row FixedRows
  // Whole columns go with their headers, so that a spreadsheet knows what they hold.
  const bool wholeColumns = top == 0 && bottom == View->model()->rowCount() - 1;
  QGuiApplication::clipboard()->setText(ToQt(
      CellBlockText(Grid, left, wholeColumns ? 0 : top + rowOffset, right, bottom + rowOffset)));
}

void TableExplorer::SaveTableAsClick()
{
  SaveAs(View, SaveTableDialog,
         {.Write =
              [this](const QString &fileName) {
                return WriteFileSafely(ToFileSystem(fileName), TableText(Grid, TestRows));
              },
          .FileToWrite = [](const QString &chosen) { return WithExtension(chosen, ".txt"); },
          .Warning =
              [this](const QString &fileName) {
                return OverDataWarning(fileName, Formula->text(),
                                       QStringLiteral("nahradí ho celá tabulka se záhlavím."));
              }});
}

void TableExplorer::SaveDataAsClick()
{
  SaveAs(
      View, SaveDialog,
      {.Write =
           [this](const QString &fileName) { return SaveDataFile(Grid, ToFileSystem(fileName)); },
       .FileToWrite = [](const QString &chosen) { return WithExtension(chosen, ".txt"); },
       .Warning =
           [this](const QString &fileName) {
             return OverDataWarning(fileName, Formula->text(),
                                    QStringLiteral("čísla se do něj zapíší zaokrouhlená na "
                                                   "deset platných číslic."));
           }});
}

bool TableExplorer::eventFilter(QObject *watched, QEvent *event)
{
  // The type first: the viewport's last events come while the view is half destroyed, when
  // asking the view for anything is undefined.
  if (event->type() == QEvent::Resize && watched == View->viewport())
    FitColumns();
  return QObject::eventFilter(watched, event);
}

void TableExplorer::FitColumns()
{
  const int columns = View->model()->columnCount();
  if (Wanted.size() != columns) {
    const int numberWidth = View->fontMetrics().horizontalAdvance(WidestNumber) + CellPadding;
    Wanted =
        QList<int>(columns, std::max(View->horizontalHeader()->defaultSectionSize(), numberWidth));
  }
  int total = 0;
  for (int width : Wanted)
    total += width;
  const int available = View->viewport()->width();
  Fitting = true;
  int given = 0;
  for (int col = 0; col < columns; ++col) {
    int width = Wanted[col];
    if (available > total) // share the spare width in proportion, the rounding to the last
      width = col + 1 < columns ? int(qint64(width) * available / total) : available - given;
    View->setColumnWidth(col, width);
    given += width;
  }
  Fitting = false;
}
