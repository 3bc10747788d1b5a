#include "platform/linux/wallpaper/command/CommandWallpaper.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/command/XcbDesktopWindow.h"
#include "platform/linux/wallpaper/picture/DesktopPicture.h"
#include "platform/linux/wallpaper/picture/StretchedCopy.h"
#include "platform/linux/wallpaper/xcb/XcbConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

namespace {

QString desktopOf(CommandWallpaper::Program program)
{
    switch (program) {
    case CommandWallpaper::Program::PcmanfmQt:
        return QStringLiteral("LXQt");
    case CommandWallpaper::Program::Pcmanfm:
        return QStringLiteral("LXDE");
    case CommandWallpaper::Program::Swaymsg:
        break;
    }
    return QStringLiteral("sway");
}

QString lastLines(const QByteArray& output)
{
    return QString::fromLocal8Bit(output.right(400)).trimmed();
}

// Whether pcmanfm or pcmanfm-qt draws the desktop, told by a process of this user's started
// with --desktop, for a session without an X display to look at.
bool desktopProcessRuns(const QString& name)
{
    const QDir processes(QStringLiteral("/proc"));
    for (const QString& pid : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        QFile comm(processes.filePath(pid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name.toUtf8())
            continue;
        if (QFileInfo(processes.filePath(pid)).ownerId() != ::getuid())
            continue;
        QFile commandLine(processes.filePath(pid + QStringLiteral("/cmdline")));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        if (commandLine.readAll().split('\0').contains(QByteArrayLiteral("--desktop")))
            return true;
    }
    return false;
}

// The instance name of the desktop window each program maps.
QByteArray desktopWindowInstance(CommandWallpaper::Program program)
{
    return program == CommandWallpaper::Program::PcmanfmQt ? QByteArrayLiteral("pcmanfm-qt")
                                                           : QByteArrayLiteral("pcmanfm");
}

} // namespace

CommandWallpaper::CommandWallpaper(Program program, QHash<QString, QString> environment,
                                   RootWallpaper root)
    : m_program(program), m_environment(std::move(environment)), m_root(std::move(root))
{
}

QString CommandWallpaper::programName(Program program)
{
    switch (program) {
    case Program::PcmanfmQt:
        return QStringLiteral("pcmanfm-qt");
    case Program::Pcmanfm:
        return QStringLiteral("pcmanfm");
    case Program::Swaymsg:
        break;
    }
    return QStringLiteral("swaymsg");
}

QString CommandWallpaper::swayQuoted(const QString& path)
{
    // sway reads the command twice. First its command parser splits on blanks outside double
    // quotes, strips the quotes (keeping backslashes) and replaces $name by config variables
    // unless the $ follows a backslash. Then "output bg" runs the path through wordexp(3),
    // which would run $(...) and `...`, so the path goes in single quotes, where only ' itself
    // is special. A double quote, a $ and a space each go outside the single quotes, escaped:
    // a " would end the parser's string, a $ must follow a backslash, and sway rewrites any
    // two spaces in a row before wordexp.
    QString word = QStringLiteral("'");
    for (const QChar c : path) {
        if (c == u'\'')
            word += QStringLiteral("'\\''");
        else if (c == u'"' || c == u'$' || c == u' ')
            word += QStringLiteral("'\\") + c + u'\'';
        else
            word += c;
    }
    word += u'\'';
    return u'"' + word + u'"';
}

QStringList CommandWallpaper::arguments(Program program, const QString& picture)
{
    if (program == Program::Swaymsg)
        return {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
                swayQuoted(picture), QStringLiteral("stretch")};
    return {QStringLiteral("--set-wallpaper=") + picture,
            QStringLiteral("--wallpaper-mode=stretch")};
}

void CommandWallpaper::setStyle(int style)
{
    requireStretch(style, desktopOf(m_program));
}

void CommandWallpaper::setPicture(const QString& path)
{
    const QString picture = existingPicture(path);
    // sway's IPC turns every line break of a command into ';', so no quoting carries one.
    if (m_program == Program::Swaymsg && (picture.contains(u'\n') || picture.contains(u'\r')))
        throw Failure(QStringLiteral("Cannot set the sway wallpaper to \"%1\": sway cannot be "
                                     "given a path with a line break")
                          .arg(path));
    m_picture = picture;
}

QString CommandWallpaper::xDisplay() const
{
    // A Wayland session's DISPLAY is XWayland's, whose root window nobody sees.
    if (!m_environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
        m_environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                .compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0)
        return {};
    return m_environment.value(QStringLiteral("DISPLAY"));
}

void CommandWallpaper::apply()
{
    const QString desktop = desktopOf(m_program);
    requirePicture(m_picture, desktop);
    const QString name = programName(m_program);
    const QString path = m_environment.value(QStringLiteral("PATH"));
    const QString program = QStandardPaths::findExecutable(
        name, path.isEmpty() ? QStringList() : path.split(u':', Qt::SkipEmptyParts));

    // pcmanfm waits for a desktop that is not there, pcmanfm-qt ends without drawing one: so
    // first make sure one runs (its desktop window on the X display, or without one, its
    // process started with --desktop), or else draw on the X root, as in any X session.
    const QString display = xDisplay();
    QSize screen;
    if (m_program != Program::Swaymsg) {
        bool drawn = false;
        if (display.isEmpty()) {
            drawn = desktopProcessRuns(name);
        } else {
            XcbConnection x(display);
            drawn = desktopWindowShown(x, desktopWindowInstance(m_program));
            screen = QSize(x.screen().width_in_pixels, x.screen().height_in_pixels);
        }
        if (!drawn && !display.isEmpty() && m_root) {
            const std::unique_ptr<Wallpaper> root = m_root(display);
            root->setStyle(Wallpaper::StyleStretch);
            root->setPicture(m_picture);
            root->apply();
            return;
        }
        if (!drawn && !program.isEmpty())
            throw Failure(QStringLiteral("Cannot set the %1 wallpaper: %2 does not draw the "
                                         "desktop (\"%2 --desktop\" is not running)")
                              .arg(desktop, name));
    }
    if (program.isEmpty())
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the program %2 is not "
                                     "installed (not found on PATH)")
                          .arg(desktop, name));

    // pcmanfm-qt shows the new mode but keeps the one it read at its start, and writes that
    // back to its settings, so after the next login it would zoom, fit, centre or tile the
    // picture. Handed one already the size of the X screen (its desktop window spans it), it
    // shows a stretch in every one of those modes.
    if (m_program != Program::PcmanfmQt || screen.isEmpty()) {
        run(program, m_picture);
        return;
    }
    const StretchedCopy copies(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/pictavo/wallpaper"),
        QStringLiteral("lxqt-"));
    const QString copy = copies.write(m_picture, screen);
    auto removeCopy = qScopeGuard([&] { QFile::remove(copy); });
    run(program, copy);
    removeCopy.dismiss();
    copies.keepOnly(copy);
}

void CommandWallpaper::run(const QString& program, const QString& picture) const
{
    const QString desktop = desktopOf(m_program);
    const QString name = programName(m_program);
    QProcessEnvironment environment;
    for (auto it = m_environment.constBegin(); it != m_environment.constEnd(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments(m_program, picture));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so whatever it starts and leaves hanging goes with it.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(timeoutMs))
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: %2 did not start: %3")
                          .arg(desktop, program, process.errorString()));
    if (!process.waitForFinished(timeoutMs)) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.kill();
        process.waitForFinished(timeoutMs);
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: %2 did not finish within %3 "
                                     "seconds and was stopped")
                          .arg(desktop, name)
                          .arg(timeoutMs / 1000));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said =
            lastLines(process.readAllStandardError() + process.readAllStandardOutput());
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: %2 failed (exit code %3)%4")
                          .arg(desktop, name)
                          .arg(process.exitCode())
                          .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said));
    }
}
