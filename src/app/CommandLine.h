#pragma once

#include <QString>
#include <QStringList>

// What the program is asked on its command line. The options are described once, here, for
// --help and for the manual page alike.
struct CommandLine
{
    enum Action {
        Run,     // start, or hand request to the copy that runs
        Help,    // print text and end
        Version, // print text and end
        Wrong,   // print text (what is wrong) and end with status 2
    };
    Action action = Run;
    // For a running copy: "next", "toggle", "blank" or "show"; empty for a plain start.
    QString request;
    QString text;
};

// arguments as main() has them, the program's name first.
CommandLine parseCommandLine(const QStringList& arguments);

// The arguments Qt is started with: arguments, and where neither they (-platform) nor the
// variable QT_QPA_PLATFORM (platformVariable) name Qt's platform, Qt's X11 platform wherever an
// X server is named (displayVariable, DISPLAY: Xwayland too), its Wayland platform where none
// is, each with the other to fall back on. On X11 the window's minimised state is known, which
// minimising to the tray needs and Wayland's xdg-shell does not report.
QStringList withQtPlatform(const QStringList& arguments, const QString& platformVariable,
                           const QString& displayVariable);

// What came of a request, said in one line to whoever asked, from the answer of the copy
// that carried it out.
struct RequestOutcome
{
    bool done = false; // the line is for standard output, and the start ends with 0
    QString line;
};
RequestOutcome requestOutcome(const QString& request, const QString& answer);
// Prints the outcome where it belongs; the status the asking start ends with.
int tellRequestOutcome(const QString& request, const QString& answer);

// The manual page pictavo(1), in roff.
QString manualPage();
