/*
 * Turns drag-and-drop, mouse and key events on the window's two lists into Collection calls.
 * ListEvents filters both the table and its viewport. It handles drag enter, move and drop itself,
 * turning a drop into local paths through droppedPaths, and hands every other event to the
 * subclass's listEvent. While the pointer reports busy, mouse moves and enters reach only the
 * table itself. FileListEvents drives a drag helper and the drag cursor, and FolderListEvents
 * removes a folder on double-click or Delete.
 */
#include "app/ListEvents.h"

#include "app/WindowPointer.h"
#include "collection/Collection.h"
#include "platform/widgets/ReportListControl.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTableView>
#include <QUrl>

namespace {
// The local paths of a file manager's URI list, in the order dropped.
QStringList droppedPaths(const QMimeData* data)
{
    QStringList paths;
    const QList<QUrl> urls = data->urls();
    // Non-local URLs are skipped, so a drop of web links alone gives an empty list, which is still
    // passed on.
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}
} // namespace

// With the view as parent, the filter is deleted with it. Mouse events arrive at the viewport and
// key events at the view, so both are watched.
ListEvents::ListEvents(QTableView* view, Pointer& pointer) : QObject(view), m_busyFlag(pointer)
{
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    // Mouse tracking delivers MouseMove even when no button is held.
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
}

bool ListEvents::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only a file manager's list of files may be dropped here.
        auto* drag = static_cast<QDropEvent*>(event);
        // The drop is delivered only when enter and move were accepted. Returning true keeps the
        // table's own drag handling out.
        if (drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        dropped(droppedPaths(drop->mimeData()));
        // The drop is accepted however many of its paths were local.
        drop->acceptProposedAction();
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::Enter:
        // While busy the pointer stays the hourglass and nothing follows the mouse.
        if (m_busyFlag.busy())
            return false;
        return listEvent(event);
    default:
        return listEvent(event);
    }
}

FileListEvents::FileListEvents(ReportListControl& list, Collection& collection, FileListDrag& drag,
                               WindowPointer& pointer)
    : ListEvents(list.widget(), pointer), m_list(list), m_collection(collection), m_drag(drag),
      m_pointer(pointer)
{
}

void FileListEvents::dropped(const QStringList& paths)
{
    m_collection.dropOnFileList(paths);
}

bool FileListEvents::listEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        m_collection.removeFile();
        // The double-click is taken, so the table never sees it.
        return true;
    case QEvent::MouseButtonPress:
        m_drag.press();
        // A zero from itemAt means no item is under the pointer. The drag cursor and itemClick
        // apply only over an item, while press always runs.
        if (const int index =
                m_list.itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            m_list.widget()->viewport()->setCursor(m_pointer.dragCursor());
            m_drag.itemClick(index);
        }
        // Returning false lets the table still select the item.
        return false;
    case QEvent::MouseMove:
        m_drag.move(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    case QEvent::MouseButtonRelease:
        m_drag.release();
        // The arrow comes back on every release, whether or not a drag began.
        m_list.widget()->viewport()->setCursor(Qt::ArrowCursor);
        return false;
    default:
        return false;
    }
}

FolderListEvents::FolderListEvents(ReportListControl& list, Collection& collection,
                                   Pointer& pointer)
    : ListEvents(list.widget(), pointer), m_collection(collection), m_pointer(pointer)
{
}

void FolderListEvents::dropped(const QStringList& paths)
{
    m_collection.dropOnFolderList(paths);
}

bool FolderListEvents::listEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        m_collection.removeFolder();
        return true;
    case QEvent::KeyPress:
        // Keys other than Delete go on to the table.
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
            return false;
        m_collection.removeFolder();
        return true;
    case QEvent::MouseMove:
        // Every move that is not filtered out as busy sets the pointer back to the default.
        m_pointer.set(Pointer::Default);
        return false;
    default:
        return false;
    }
}
