#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

// The program's icon in the system tray: its tip, its picture, balloons, and the mouse on it.
class cSysTray : public QObject
{
    Q_OBJECT

public:
    enum Button { Left = 1, Right = 2 };

    explicit cSysTray(QObject* parent = nullptr);
    ~cSysTray() override;

    // Whether a tray host is there to show the icon at all.
    static bool available();

    bool InTray() const { return m_inTray; }
    void setInTray(bool Show);
    QString TrayTip() const { return m_tip; }
    void setTrayTip(const QString& Tip);
    QIcon TrayIcon() const { return m_picture; }
    void setTrayIcon(const QIcon& Icon);

    // Shows a balloon; with ShowTimer > 0 waits that many seconds, letting events through,
    // or until the balloon is clicked. ShowOnce balloons show once per tray icon.
    void ShowBalloon(const QString& Tip, const QString& sTitle, int ShowTimer, bool ShowOnce);
    bool iconShown() const { return m_icon.isVisible(); }

    // What the tray host reports of the mouse, as the four events below.
    void RaiseTrayEvent(QSystemTrayIcon::ActivationReason reason);

Q_SIGNALS:
    void MouseMove(int Id);
    void MouseDown(int Button, int Id);
    void MouseUp(int Button, int Id);
    void MouseDblClick(int Button, int Id);
    void propertyChanged(const QString& name);

private:
    static constexpr int kId = 0;

    // Until the tray host has placed the icon, for a little while at most.
    void waitForPlace();

    QSystemTrayIcon m_icon;
    QIcon m_picture;
    QString m_tip = QStringLiteral("Telnet Server");
    bool m_inTray = false;
    bool m_added = false;
    bool m_balloonVisible = false;
    int m_onceBalloons = 0;
};
