/*
 * Works on the text of '/' paths without asking the file system: it collapses doubled separators,
 * adds a trailing separator, tests for the root and for absolute paths, and finds characters that
 * a name cannot carry.
 */
#include "Paths.h"

namespace Paths {

namespace {
// One pass, pairs not overlapping: "//" -> "/", "///" -> "//".
QString collapsePairs(QStringView text)
{
    // The output is sized to the input, which is the most it can need, then truncated to what was
    // written. Example: "a///b" keeps the first '/', skips the second and keeps the third, giving
    // "a//b".
    QString out(text.size(), Qt::Uninitialized);
    QChar* next = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        *next++ = text[i];
        if (text[i] == Separator && i + 1 < text.size() && text[i + 1] == Separator)
            ++i;
    }
    out.truncate(next - out.constData());
    return out;
}
} // namespace

QString FixDoubleBackslashes(const QString& path)
{
    // A path with no doubled separator comes back unchanged.
    if (!path.startsWith(QStringLiteral("//"))) {
        if (!path.contains(QStringLiteral("//")))
            return path;
        return collapsePairs(path);
    }
    // A leading run of any length becomes exactly "//": "////srv//x" gives "//srv/x".
    qsizetype first = 2;
    while (first < path.size() && path[first] == Separator)
        ++first;
    return QStringLiteral("//") + collapsePairs(QStringView(path).mid(first));
}

QString withSeparator(const QString& folder)
{
    if (isRoot(folder))
        return QString(Separator);
    return folder + Separator;
}

bool isRoot(const QString& folder)
{
    return folder == QString(Separator);
}

bool isAbsolute(const QString& path)
{
    return path.startsWith(Separator);
}

bool HasInvalidChars(const QString& name)
{
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?')
            return true;
    }
    return false;
}

} // namespace Paths
