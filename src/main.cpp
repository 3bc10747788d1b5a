#include "app/CommandLine.h"
#include "app/Pictavo.h"

#include <QApplication>

#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    // Read before anything needs a display: --help and --version work in a plain terminal.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Help:
    case CommandLine::Version:
        std::fputs(qPrintable(line.text), stdout);
        return 0;
    case CommandLine::Wrong:
        std::fprintf(stderr, "pictavo: %s\nTry 'pictavo --help'.\n", qPrintable(line.text));
        return 2;
    case CommandLine::Run:
        break;
    }

    // A copy that runs already carries a request out, and this start ends here. A start
    // without one goes on to the instance lock, which ends it quietly, the running copy
    // left as it is; one with a request that finds no copy becomes the copy, or hands the
    // request to the one that took the lock first (runPictavo).
    const QString& request = line.request;
    if (!request.isEmpty()) {
        const InstanceReply reply = askRunningPictavo(request);
        if (reply.outcome != InstanceReply::NoCopy)
            return reportToCaller(request, reply);
    }

    // Qt keeps pointers to the arguments for the program's whole life.
    static const QList<QByteArray> qtArguments = [&arguments] {
        QList<QByteArray> encoded;
        for (const QString& argument :
             withQtPlatform(arguments, qEnvironmentVariable("QT_QPA_PLATFORM"),
                            qEnvironmentVariable("DISPLAY")))
            encoded << argument.toLocal8Bit();
        return encoded;
    }();
    static std::vector<char*> qtArgv;
    for (const QByteArray& argument : qtArguments)
        qtArgv.push_back(const_cast<char*>(argument.constData())); // NOLINT: Qt takes char**
    qtArgv.push_back(nullptr);
    static int qtArgc = int(qtArguments.size());
    QApplication application(qtArgc, qtArgv.data());
    QApplication::setApplicationName(QStringLiteral("Pictavo"));
    QApplication::setOrganizationName(QStringLiteral("Trelvane"));
    QApplication::setApplicationVersion(QStringLiteral(PICTAVO_VERSION));
    // The launcher this program is started from, for the desktop to tie its windows to.
    QGuiApplication::setDesktopFileName(QStringLiteral(PICTAVO_APP_ID));
    return runPictavo(application, line.request);
}
