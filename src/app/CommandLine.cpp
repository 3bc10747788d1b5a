/*
 * Reads the program's command line, writes its help text and its roff manual page, picks Qt's
 * platform, and turns a running copy's answer into a line and an exit status. The kCommands table
 * drives describe(), helpText(), the request loop in parseCommandLine() and manualPage(), so one
 * entry added there appears in all four. parseCommandLine() first strips Qt's own options with
 * withoutQtOptions(), then hands the rest to a QCommandLineParser set up by describe().
 * tellRequestOutcome() wraps requestOutcome() and chooses the stream and the status from it.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <array>
#include <cstdio>

namespace {
// One request option: its name without dashes, which also serves as the request string in
// CommandLine::request, and the description shared by the parser, --help and the manual page.
struct Command
{
    const char* name;
    const char* description;
};

// The requests a running copy carries out, each as its window's key or button does.
constexpr std::array kCommands{
    Command{"next", "Change the background now, as Ctrl+Shift+C does."},
    Command{"toggle", "Turn switching on or off, as Ctrl+Shift+T does."},
    Command{"blank", "Set the desktop to the blank image, as Ctrl+Shift+B does."},
    Command{"show", "Show the window, brought back from the tray or the taskbar."},
};

constexpr const char* kSummary = "Changes the desktop wallpaper on a schedule.";
// Its lines end in '\n' for --help; manualPage() turns those breaks into spaces so the text makes
// one paragraph.
constexpr const char* kAfterOptions =
    "With no option, Pictavo starts; while a copy runs, a further start ends at once and\n"
    "leaves that copy as it is. --next, --toggle, --blank and --show are carried out by the\n"
    "copy that runs, or by one started for them. A request waits while that copy starts,\n"
    "shows a box or carries out another one; it ends with status 0 once carried out, and\n"
    "with 1, saying why, when it was not.";

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Every option from kCommands is a flag that takes no value; help and version come from Qt's own
// helpers.
void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(latin(kSummary));
    parser.addHelpOption();
    parser.addVersionOption();
    for (const Command& command : kCommands)
        parser.addOption(QCommandLineOption(latin(command.name), latin(command.description)));
}

// Names are padded to 16 columns, so "--next" (6 characters) gets 10 spaces before its
// description; leftJustified() does not cut a longer name, and its description would then follow
// with no space.
QString helpText()
{
    QString text = QStringLiteral("Usage: pictavo [option]\n") + latin(kSummary) +
                   QStringLiteral("\n\nOptions:\n");
    const auto row = [&text](const QString& names, const QString& description) {
        text += QStringLiteral("  ") + names.leftJustified(16) + description + QLatin1Char('\n');
    };
    for (const Command& command : kCommands)
        row(QStringLiteral("--") + latin(command.name), latin(command.description));
    row(QStringLiteral("-h, --help"), QStringLiteral("Show these options and end."));
    row(QStringLiteral("-v, --version"), QStringLiteral("Show the version and end."));
    return text + QLatin1Char('\n') + latin(kAfterOptions) + QLatin1Char('\n');
}

// roff: a leading dot or quote would be a request; backslashes and dashes have meanings.
QString roff(QString text)
{
    // Backslashes go first: done after the dashes, this step would turn each "\-" just written
    // into "\e-".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // "\&" prints nothing but puts a character before the dot or quote, so the line is read as
    // text and not as a request.
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

// Qt's own options (-platform offscreen, -style fusion, ...) are Qt's to read, later.
QStringList withoutQtOptions(const QStringList& arguments)
{
    // These are followed by a value, given either as the next argument ("-style fusion") or after
    // '=' ("-style=fusion"); either way the value is dropped with the option.
    static const QStringList withValue{
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowtitle"),
        QStringLiteral("qwindowicon"),     QStringLiteral("display"),
        QStringLiteral("style"),           QStringLiteral("stylesheet"),
        QStringLiteral("session"),         QStringLiteral("name"),
        QStringLiteral("title"),           QStringLiteral("visual"),
        QStringLiteral("geometry")};
    static const QStringList alone{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("sync")};
    QStringList kept;
    // Example: ["pictavo", "-platform", "xcb", "--next"] keeps "pictavo" and "--next". Index 0,
    // the program's name, is always kept, because single is false there.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool single = i > 0 && argument.startsWith(QLatin1Char('-')) &&
                            !argument.startsWith(QStringLiteral("--"));
        // The name is the text after the dash up to any '=', so "-style=fusion" gives "style".
        const QString name = argument.mid(1).section(QLatin1Char('='), 0, 0);
        if (single && withValue.contains(name)) {
            // When a value-taking option is the last argument, i moves past the end and the loop
            // simply ends.
            if (!argument.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        if (single && alone.contains(name))
            continue;
        kept << argument;
    }
    return kept;
}
} // namespace

QStringList withQtPlatform(const QStringList& arguments, const QString& platformVariable,
                           const QString& displayVariable)
{
    // A QT_QPA_PLATFORM made only of blanks counts as unset.
    if (!platformVariable.trimmed().isEmpty())
        return arguments;
    // Starts at 1: the program's name is never read as an option.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-platform") ||
            argument.startsWith(QLatin1String("-platform=")))
            return arguments;
    }
    // The one tried first must be there: a platform that fails says so on standard error.
    return arguments + QStringList{QStringLiteral("-platform"),
                                   displayVariable.isEmpty() ? QStringLiteral("wayland;xcb")
                                                             : QStringLiteral("xcb;wayland")};
}

// The checks run in a fixed order: a parse error, --help, --version, a positional argument, then
// several requests. So "--help --next" gives Help, and "--next extra" is Wrong.
CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    CommandLine line;
    // Qt's options are removed first, or the parser would report them as unknown.
    if (!parser.parse(withoutQtOptions(arguments))) {
        line.action = CommandLine::Wrong;
        line.text = parser.errorText();
        return line;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        line.action = CommandLine::Help;
        line.text = helpText();
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.action = CommandLine::Version;
        line.text = QStringLiteral("Pictavo " PICTAVO_VERSION "\n");
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.action = CommandLine::Wrong;
        line.text =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
        return line;
    }
    QStringList requests;
    for (const Command& command : kCommands) {
        if (parser.isSet(latin(command.name)))
            requests << latin(command.name);
    }
    // The names come in kCommands order, not command-line order: "--blank --next" gives "Give one
    // of --next, --blank at a time."
    if (requests.size() > 1) {
        line.action = CommandLine::Wrong;
        line.text = QStringLiteral("Give one of --%1 at a time.")
                        .arg(requests.join(QStringLiteral(", --")));
        return line;
    }
    // With no request, action stays Run and request stays empty: a plain start.
    if (!requests.isEmpty())
        line.request = requests.first();
    return line;
}

RequestOutcome requestOutcome(const QString& request, const QString& answer)
{
    // Refusal and failure are checked before the kind of request, so they apply to every kind.
    // mid(7) drops the 7 characters of "failed ", so "failed no pictures" gives "pictavo: no
    // pictures".
    if (answer == QLatin1String("refused"))
        return {false, QStringLiteral("pictavo: the running copy refused --") + request};
    if (answer.startsWith(QLatin1String("failed ")))
        return {false, QStringLiteral("pictavo: ") + answer.mid(7)};
    if (request == QLatin1String("next"))
        return {true, QStringLiteral("Pictavo: the background was changed.")};
    // Only the exact answer "on" reports switching on; any other answer reads as off.
    if (request == QLatin1String("toggle"))
        return {true, answer == QLatin1String("on")
                          ? QStringLiteral("Pictavo: switching is now on.")
                          : QStringLiteral("Pictavo: switching is now off.")};
    if (request == QLatin1String("blank"))
        return {true, QStringLiteral("Pictavo: the desktop is set to the blank image.")};
    // Every request not matched above, "show" among them, ends here.
    return {true, QStringLiteral("Pictavo: its window is shown.")};
}

int tellRequestOutcome(const QString& request, const QString& answer)
{
    const RequestOutcome outcome = requestOutcome(request, answer);
    // The stream is flushed before the status is returned, so the line is out before the asking
    // start ends.
    std::FILE* const stream = outcome.done ? stdout : stderr;
    std::fprintf(stream, "%s\n", qPrintable(outcome.line));
    std::fflush(stream);
    return outcome.done ? 0 : 1;
}

QString manualPage()
{
    // The literal parts are written with roff escapes already in place; only text taken from the
    // shared constants goes through roff().
    QString page =
        QStringLiteral(".TH PICTAVO 1 \"" PICTAVO_RELEASE_DATE "\" \"Pictavo " PICTAVO_VERSION
                       "\" \"User Commands\"\n"
                       ".SH NAME\n"
                       "pictavo \\- desktop wallpaper changer\n"
                       ".SH SYNOPSIS\n"
                       ".B pictavo\n"
                       "[\\fB\\-\\-next\\fR | \\fB\\-\\-toggle\\fR | \\fB\\-\\-blank\\fR | "
                       "\\fB\\-\\-show\\fR]\n"
                       ".br\n"
                       ".B pictavo\n"
                       "\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
                       ".SH DESCRIPTION\n");
    page += roff(latin(kSummary)) + QLatin1Char('\n');
    page += QStringLiteral(
        "Gather pictures (single files, and folders whose whole trees count), choose a schedule "
        "(every hours, minutes and seconds, daily at a time, or weekly on a day at a time) and an "
        "order (list or random), and Pictavo makes the next picture the desktop wallpaper, "
        "stretched, counting down once a second. It lives in the system tray and can start with "
        "the session.\n.PP\n");
    // The replacement runs after roff(), so the paragraph's first character is the only line
    // start, and that is the one roff() checked.
    page +=
        roff(latin(kAfterOptions)).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('\n');
    page += QStringLiteral(".SH OPTIONS\n");
    for (const Command& command : kCommands) {
        page += QStringLiteral(".TP\n\\fB\\-\\-") + latin(command.name) + QStringLiteral("\\fR\n") +
                roff(latin(command.description)) + QLatin1Char('\n');
    }
    page += QStringLiteral(
        ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nShow these options and end.\n"
        ".TP\n\\fB\\-v\\fR, \\fB\\-\\-version\\fR\nShow the version and end.\n"
        ".SH KEYS\n"
        "In the window: Ctrl+Shift+B sets the desktop to the blank image, "
        "Ctrl+Shift+T turns switching on or off, Ctrl+Shift+C changes the "
        "background now.\n"
        ".SH EXIT STATUS\n"
        "0 when the request was carried out, 1 when it was not (refused, failed, or the "
        "running copy could not be asked), 2 for a command line not understood.\n"
        ".SH FILES\n"
        ".TP\n\\fI$XDG_CONFIG_HOME/Trelvane.ini\\fR (\\fI~/.config/Trelvane.ini\\fR)\n"
        "The settings and both lists.\n"
        ".TP\n\\fI$XDG_CONFIG_HOME/autostart/pictavo.desktop\\fR\n"
        "Written while Pictavo is to start with the session.\n"
        ".TP\n\\fI$XDG_RUNTIME_DIR/pictavo.socket\\fR\n"
        "Where the running copy takes the options above.\n");
    return page;
}
