#include "core/ErrorReport.h"

#include "platform/Failure.h"

#include <QtGlobal>

#include <chrono>

namespace {
// A report repeated within this time of its last occurrence counts as the same cause still
// going on (a timer failing every second) and is not shown again.
constexpr qint64 kStillGoingOnMs = 5000;
constexpr int kMostWaiting = 8;
constexpr qsizetype kMostRemembered = 64;
} // namespace

const QString ErrorReport::kSupportAddress = QStringLiteral("support@pictavo.app");

ErrorReport::ErrorReport(Dialogs& dialogs, Milliseconds clock)
    : m_dialogs(dialogs), m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
}

QString ErrorReport::text(const QString& location, int line, const QString& description)
{
    return description + QStringLiteral("\r\nin ") + location + QStringLiteral(" at line ") +
           QString::number(line) +
           QStringLiteral("\r\rPlease email screenshot of this message to ") + kSupportAddress;
}

QString ErrorReport::describe(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return failure->description();
    return QString::fromUtf8(error.what());
}

void ErrorReport::report(const QString& location, int line, const QString& description)
{
    const QString body = text(location, line, description);
    if (m_ending) {
        QString plain = body;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        qCritical("Application Error: %s", qUtf8Printable(plain));
        return;
    }
    const qint64 now = m_clock();
    const auto seen = m_lastSeen.constFind(body);
    const bool repeating = seen != m_lastSeen.constEnd() && now - *seen < kStillGoingOnMs;
    m_lastSeen.insert(body, now);
    forgetOldReports(now);
    if (repeating)
        return;
    show(body);
}

void ErrorReport::forgetOldReports(qint64 now)
{
    // Texts hold paths, so over a long run there is no end to distinct ones; only those seen
    // within the repeat time still matter.
    if (m_lastSeen.size() <= kMostRemembered)
        return;
    m_lastSeen.removeIf([now](const auto& seen) { return now - seen.value() >= kStillGoingOnMs; });
    if (m_lastSeen.size() > kMostRemembered)
        m_lastSeen.clear(); // a storm of different reports: start counting afresh
}

void ErrorReport::show(const QString& body)
{
    if (m_open) {
        // One box at a time; later reports wait their turn instead of piling up.
        if (!m_waiting.contains(body) && m_waiting.size() < kMostWaiting)
            m_waiting.append(body);
        return;
    }
    m_open = true;
    QString next = body;
    for (;;) {
        ++m_shown;
        m_dialogs.message(QStringLiteral("Application Error"), next, Dialogs::Icon::Warning);
        if (m_waiting.isEmpty())
            break;
        next = m_waiting.takeFirst();
    }
    m_open = false;
}
