/*
 * Files dragged over a window are taken or refused by one event filter, installed on the window
 * and on those of its child widgets that accept drops. Each drag or drop event is reduced to one
 * local file path; without one the event goes on to the widget, otherwise the filter answers it
 * itself. The controls must exist before the filter is installed, since only the children found
 * then get it.
 */
#include "FileDrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

namespace
{
// The first dropped address when it is a local file; empty otherwise.
QString DroppedFile(const QMimeData *data)
{
  if (!data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile())
    return QString();
  const QString path = data->urls().first().toLocalFile();
  // False for a folder and for a path that no longer exists, so both count as no file.
  return QFileInfo(path).isFile() ? path : QString();
}

class FileDropFilter : public QObject
{
public:
  FileDropFilter(QWidget *window, std::function<bool(const QString &)> takes,
                 std::function<void(const QString &)> dropped)
      : QObject(window), Takes(std::move(takes)), Dropped(std::move(dropped))
  {
  }

protected:
  bool eventFilter(QObject *, QEvent *event) override
  {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Qt derives the enter and move events from QDropEvent, so one cast serves both.
      auto *drag = static_cast<QDropEvent *>(event);
      const QString path = DroppedFile(drag->mimeData());
      if (path.isEmpty())
        return false; // an edit may still take a dragged text
      if (Takes(path))
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto *drop = static_cast<QDropEvent *>(event);
      const QString path = DroppedFile(drop->mimeData());
      if (path.isEmpty())
        return false;
      // Asked again, as the answer may have changed since the last move.
      if (!Takes(path)) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      Dropped(path);
      return true;
    }
    default:
      return false;
    }
  }

private:
  std::function<bool(const QString &)> Takes;
  std::function<void(const QString &)> Dropped;
};
} // namespace

void AcceptFileDrops(QWidget *window, std::function<bool(const QString &path)> takes,
                     std::function<void(const QString &path)> dropped)
{
  // The window owns the filter, which is deleted with it.
  auto *filter = new FileDropFilter(window, std::move(takes), std::move(dropped));
  window->setAcceptDrops(true);
  window->installEventFilter(filter);
  // A drop goes to the widget under the mouse that accepts drops, and edits take any text.
  for (QWidget *child : window->findChildren<QWidget *>())
    if (child->acceptDrops())
      child->installEventFilter(filter);
}
