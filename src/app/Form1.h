#pragma once

#include "core/ErrorReport.h"
#include "core/Services.h"
#include "core/SettingsStore.h"
#include "collection/Collection.h"
#include "desktop/cSysTray.h"
#include "collection/FolderWalk.h"
#include "platform/EventPump.h"
#include "platform/ListControl.h"
#include "platform/Pointer.h"
#include "platform/widgets/TreeListControl.h"
#include "switching/Switcher.h"
#include "switching/SwitchingControls.h"

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include <memory>

class QKeyEvent;

namespace Ui {
class Form1;
}

// The main window. Its controls hold the program's state: the lists hold the collection
// and the playlist, the schedule controls the schedule, PushButton4's caption on or off.
class Form1 : public QWidget, public Pointer, public SwitchingControls
{
    Q_OBJECT

public:
    explicit Form1(Services& services, QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up: restores every control and both lists. False when another copy runs, in
    // which case nothing was read or written and the program ends.
    bool Form_Load();
    bool LoadingFlag = false;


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
    Switcher switcher;
    cSysTray cSysTray1;

    // Stores both lists, stops switching, takes the icon out of the tray and ends the program.
    void Form_QueryUnload();
    // The two lists into the settings, as a close stores them.
    void saveLists();
    // Shows the window as start-up left it: normal, or minimised (and so into the tray).
    void showAtStart();

    // What switching reads and writes of the window.
    void setStatus(const QString& caption) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    Mode mode() const override;
    int weeklyIndex() const override;
    QString weeklyText() const override;
    QTime chosenTime() const override;
    QString intervalText(int box) const override;
    bool randomOrder() const override;
    QString onOffCaption() const override;
    void setOnOffCaption(const QString& caption) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectCollection();
    void connectSwitching();
    void connectDesktop();
    bool pointerEvent(QObject* watched, QEvent* event);
    void minimiseRule();
    void trayMouseUp(int button);
    bool listEvent(TreeListControl& list, QEvent* event);
    bool keyPreview(QObject* watched, QKeyEvent* key);
    void ApplySkin();
    void restoreSchedule();

    int m_pointer = Pointer::Default;
    QCursor m_handCursor; // from HAND-M.CUR, shown over the push buttons
    bool m_handLoaded = false;
    bool m_startMinimised = false;
    bool m_sentToTray = false;   // the first minimise of a run has gone to the tray
    bool m_hiddenInTray = false; // hidden there, which counts as minimised
    bool m_closing = false;
};
