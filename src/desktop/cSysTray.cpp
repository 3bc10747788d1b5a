#include "cSysTray.h"

#include "platform/WaitUntil.h"

#include <QEventLoop>
#include <QTimer>

static void initTrayResources()
{
    Q_INIT_RESOURCE(desktop);
}

namespace {
// Tray hosts show tips of their own length; the stored tip keeps the traditional 127.
constexpr int kTipLength = 127;
} // namespace

cSysTray::cSysTray(QObject* parent) : QObject(parent)
{
    initTrayResources();
    m_picture = QIcon(QStringLiteral(":/desktop/tray-T.ico"));
    m_icon.setIcon(m_picture);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &cSysTray::RaiseTrayEvent);
    connect(&m_icon, &QSystemTrayIcon::messageClicked, this, [this] { m_balloonVisible = false; });
}

cSysTray::~cSysTray()
{
    setInTray(false);
}

bool cSysTray::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void cSysTray::setInTray(bool Show)
{
    if (Show == m_inTray)
        return;
    if (Show) {
        m_icon.setIcon(m_picture);
        if (!m_tip.isEmpty())
            m_icon.setToolTip(m_tip);
        m_icon.show();
        m_added = true;
    } else if (m_added) {
        m_icon.hide();
        m_added = false;
    }
    m_inTray = Show;
    Q_EMIT propertyChanged(QStringLiteral("InTray"));
}

void cSysTray::setTrayTip(const QString& Tip)
{
    m_tip = Tip.left(kTipLength);
    if (m_added)
        m_icon.setToolTip(m_tip);
    Q_EMIT propertyChanged(QStringLiteral("TrayTip"));
}

void cSysTray::setTrayIcon(const QIcon& Icon)
{
    if (Icon.isNull())
        return; // not a picture: ignored
    if (m_added)
        m_icon.setIcon(Icon);
    m_picture = Icon;
    Q_EMIT propertyChanged(QStringLiteral("TrayIcon"));
}

void cSysTray::waitForPlace()
{
    // An icon embedded in an X tray that is still taking it in sits at the screen's corner
    // until placed: a balloon shown now would point there. An icon whose host tells no place
    // at all (a StatusNotifierItem, as on KDE Plasma) has nothing to wait for.
    constexpr int kWaitMs = 3000;
    if (!m_icon.isVisible())
        return;
    waitUntil(
        [this] {
            const QRect place = m_icon.geometry();
            return !place.isValid() || !place.topLeft().isNull();
        },
        kWaitMs);
}

void cSysTray::ShowBalloon(const QString& Tip, const QString& sTitle, int ShowTimer, bool ShowOnce)
{
    if (ShowOnce && m_onceBalloons >= 1)
        return;
    waitForPlace();
    m_icon.showMessage(sTitle, Tip, QSystemTrayIcon::NoIcon, ShowTimer > 0 ? ShowTimer * 1000 : 0);
    m_balloonVisible = true;
    if (ShowOnce)
        ++m_onceBalloons;
    if (ShowTimer <= 0)
        return;
    // Wait, but let the window go on: a click on the balloon ends the wait early.
    QEventLoop wait;
    QTimer::singleShot(ShowTimer * 1000, &wait, &QEventLoop::quit);
    const auto clicked =
        connect(&m_icon, &QSystemTrayIcon::messageClicked, &wait, &QEventLoop::quit);
    if (m_balloonVisible)
        wait.exec();
    disconnect(clicked);
    if (m_balloonVisible)
        m_icon.showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 1);
}

void cSysTray::RaiseTrayEvent(QSystemTrayIcon::ActivationReason reason)
{
    // A tray host reports whole clicks; each becomes the press and the release.
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        Q_EMIT MouseDown(Left, kId);
        Q_EMIT MouseUp(Left, kId);
        break;
    case QSystemTrayIcon::Context:
        Q_EMIT MouseDown(Right, kId);
        Q_EMIT MouseUp(Right, kId);
        break;
    case QSystemTrayIcon::DoubleClick:
        Q_EMIT MouseDblClick(Left, kId);
        break;
    default:
        break;
    }
}
