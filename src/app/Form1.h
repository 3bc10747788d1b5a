#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class cSysTray;
class ListControl;
class Pointer;
class QKeyEvent;
class ClockTimer;
class Switcher;
struct Services;

namespace Ui {
class Form1;
}

// The main window: it draws the controls and hands what happens on them to the parts that
// hold the program's rules (the collection, switching, start-up and close, the tray).
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(Services& services, QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up: restores every control and both lists. False when another copy runs, in
    // which case nothing was read or written and the program ends.
    bool Form_Load();
    // Stores both lists, stops switching, takes the icon out of the tray and ends the program.
    void Form_QueryUnload();
    // The two lists into the settings, as a close stores them.
    void saveLists();
    // Shows the window as start-up left it: normal, or minimised (and so into the tray).
    void showAtStart();
    // Start-up's last step, once the window is up: stores what restoring the controls set.
    void startupShown();
    // Carries out what a later start of the program asks ("next", "toggle", "blank", "show"),
    // as the keys and the tray do, and answers in a word: "done", "on" or "off" for "toggle",
    // "failed <why>" when the wallpaper was not changed or the window not shown, "refused" for
    // anything else.
    QByteArray carryOut(const QByteArray& request);

    // The parts as tests look at them.
    ListControl& ListView1();
    ListControl& ListView5();
    const ListControl& ListView3() const; // the playlist: never shown
    int PlaylistPosition() const;         // 1-based position of the next playlist picture
    const ClockTimer& Timer1() const;
    cSysTray& cSysTray1();
    const Switcher& switcher() const;
    Pointer& pointer();
    bool LoadingFlag() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Parts;

    void connectCollection();
    void connectSwitching();
    void connectDesktop();
    void pointerEvent(QObject* watched, QEvent* event);
    // Once brought back, waits a little for the window to be on the screen: why it is not.
    std::optional<QString> waitUntilShown();
    bool keyPreview(QObject* watched, QKeyEvent* key);

    std::unique_ptr<Ui::Form1> m_ui;
    std::unique_ptr<Parts> m_parts;
};
