#pragma once

#include <QObject>
#include <QStringList>

class Collection;
class FileListDrag;
class Pointer;
class QTableView;
class ReportListControl;
class WindowPointer;

// What a file manager's drop, the mouse and the keys do on one of the window's two lists.
class ListEvents : public QObject
{
public:
    // Watches the list and its viewport; lives as long as the list.
    ListEvents(QTableView* view, Pointer& pointer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void dropped(const QStringList& paths) = 0;
    // Every other event; true when it was taken.
    virtual bool listEvent(QEvent* event) = 0;

private:
    Pointer& m_busyFlag;
};

// The file list: double-click removes, and an item can be carried to another place.
class FileListEvents final : public ListEvents
{
public:
    FileListEvents(ReportListControl& list, Collection& collection, FileListDrag& drag,
                   WindowPointer& pointer);

private:
    void dropped(const QStringList& paths) override;
    bool listEvent(QEvent* event) override;

    ReportListControl& m_list;
    Collection& m_collection;
    FileListDrag& m_drag;
    WindowPointer& m_pointer;
};

// The folder list: double-click or Delete removes.
class FolderListEvents final : public ListEvents
{
public:
    FolderListEvents(ReportListControl& list, Collection& collection, Pointer& pointer);

private:
    void dropped(const QStringList& paths) override;
    bool listEvent(QEvent* event) override;

    Collection& m_collection;
    Pointer& m_pointer;
};
