#pragma once

#include "platform/Dialogs.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

// Where reports come from: the product stamp, then module or window and procedure.
inline QString locationIn(const char* moduleAndProcedure)
{
    return QStringLiteral("Pictavo2021/08/31.") + QLatin1String(moduleAndProcedure);
}

// The one error report: a warning box titled "Application Error" naming where it happened.
class ErrorReport
{
public:
    static const QString kSupportAddress;

    // A monotonic clock in milliseconds; the default is the system's steady clock.
    using Milliseconds = std::function<qint64()>;

    explicit ErrorReport(Dialogs& dialogs, Milliseconds clock = {});

    // The box text for a failure at location (e.g. "Pictavo2021/08/31.Form1.Timer1_Timer").
    static QString text(const QString& location, int line, const QString& description);

    // Shows the report, unless the same one is still being repeated (see below).
    void report(const QString& location, int line, const QString& description);

    // Runs one numbered step of a guarded procedure; a failure is reported and the caller
    // goes on with its next step. Returns whether the step succeeded.
    template<class Body>
    bool step(const QString& location, int line, Body&& body)
    {
        return !attempt(location, line, std::forward<Body>(body));
    }
    // As step, for a caller that passes on why the step failed: the failure's description,
    // nothing when it succeeded.
    template<class Body>
    std::optional<QString> attempt(const QString& location, int line, Body&& body)
    {
        try {
            body();
            return std::nullopt;
        } catch (const std::exception& error) {
            const QString description = describe(error);
            report(location, line, description);
            return description;
        }
    }

    int shown() const { return m_shown; }
    // How many texts the repeat check remembers.
    qsizetype remembered() const { return m_lastSeen.size(); }

    // Once the program is ending nobody is there to answer a box, and a box would hold the
    // end up (at logout, for ever): from then on reports go to the standard error stream.
    void endingNow() { m_ending = true; }

private:
    static QString describe(const std::exception& error);
    void show(const QString& body);
    void forgetOldReports(qint64 now);

    Dialogs& m_dialogs;
    Milliseconds m_clock;
    QHash<QString, qint64> m_lastSeen;
    QStringList m_waiting; // box texts held while another box is open
    bool m_open = false;
    bool m_ending = false;
    int m_shown = 0;
};
