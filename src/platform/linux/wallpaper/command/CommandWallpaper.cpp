#include "platform/linux/wallpaper/command/CommandWallpaper.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/DesktopPicture.h"

#include <QProcess>
#include <QProcessEnvironment>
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

} // namespace

CommandWallpaper::CommandWallpaper(Program program, QHash<QString, QString> environment)
    : m_program(program), m_environment(std::move(environment))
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

void CommandWallpaper::apply()
{
    const QString desktop = desktopOf(m_program);
    requirePicture(m_picture, desktop);
    const QString name = programName(m_program);
    const QString path = m_environment.value(QStringLiteral("PATH"));
    const QString program = QStandardPaths::findExecutable(
        name, path.isEmpty() ? QStringList() : path.split(u':', Qt::SkipEmptyParts));
    if (program.isEmpty())
        throw Failure(QStringLiteral("Cannot set the %1 wallpaper: the program %2 is not "
                                     "installed (not found on PATH)")
                          .arg(desktop, name));

    QProcessEnvironment environment;
    for (auto it = m_environment.constBegin(); it != m_environment.constEnd(); ++it)
        environment.insert(it.key(), it.value());
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments(m_program, m_picture));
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
