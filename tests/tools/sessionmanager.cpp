// sessionmanager: answers on the session bus as a desktop's session manager does once the
// session is up (org.gnome.SessionManager, IsSessionRunning true), which some settings daemons
// wait for before drawing anything. Runs until killed.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QObject>

#include <cstdio>

class SessionManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

public Q_SLOTS:
    Q_SCRIPTABLE bool IsSessionRunning() { return true; }
    Q_SCRIPTABLE QString SessionName() { return QStringLiteral("pictavo-test"); }
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    SessionManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/gnome/SessionManager"), &manager,
                            QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService(QStringLiteral("org.gnome.SessionManager"))) {
        std::fprintf(stderr, "sessionmanager: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return QCoreApplication::exec();
}

#include "sessionmanager.moc"
