#pragma once

#include "ErrorReport.h"
#include "Services.h"
#include "SettingsStore.h"
#include "collection/Collection.h"
#include "collection/FolderWalk.h"
#include "platform/EventPump.h"
#include "platform/ListControl.h"
#include "platform/Pointer.h"
#include "platform/widgets/TreeListControl.h"

#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class Form1;
}

// The main window. Its controls hold the program's state: the lists hold the collection
// and the playlist, the schedule controls the schedule, PushButton4's caption on or off.
class Form1 : public QWidget, public Pointer
{
    Q_OBJECT

public:
    explicit Form1(Services& services, QWidget* parent = nullptr);
    ~Form1() override;

    Ui::Form1& controls() { return *ui; }

    // The main window's pointer, which doubles as the busy flag.
    int value() const override { return m_pointer; }
    void set(int value) override;

    QString appTitle() const;

    Services& services;
    ErrorReport errors;
    SettingsStore store;

    std::unique_ptr<Ui::Form1> ui;
    TreeListControl ListView1;
    TreeListControl ListView5;
    StringListControl ListView3; // the playlist: never shown
    QTimer Timer1;
    // 1-based position of the next playlist picture; 0 until something sets it.
    int PlaylistPosition = 0;

    EventPump pump;
    FolderWalk walk;
    Collection collection;
    FileListDrag fileListDrag;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectCollection();
    bool listEvent(TreeListControl& list, QEvent* event);

    int m_pointer = Pointer::Default;
};
