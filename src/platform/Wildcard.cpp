#include "Wildcard.h"

namespace {
// The character at i and its length in UTF-16 units: a surrogate pair is one character; a lone
// surrogate stands for itself.
char32_t characterAt(const QString& text, qsizetype i, qsizetype& units)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    units = 1;
    return c.unicode();
}

bool same(char32_t a, char32_t b)
{
    return a == b || QChar::toCaseFolded(a) == QChar::toCaseFolded(b);
}
} // namespace

bool wildcardMatch(const QString& pattern, const QString& name)
{
    if (pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*"))
        return true;
    // "*.jpg" and the like, by far the most common, need no matcher.
    if (pattern.startsWith(QLatin1Char('*')) && pattern.indexOf(QLatin1Char('*'), 1) < 0 &&
        pattern.indexOf(QLatin1Char('?')) < 0)
        return name.endsWith(QStringView(pattern).mid(1), Qt::CaseInsensitive);
    // Iterative matcher with one backtrack point: linear for the patterns we see. It steps by
    // characters, not UTF-16 units, so that "?" is one character and letters beyond U+FFFF
    // match in either case. A star is looked at first: it is a wildcard even where the name
    // has a star too.
    qsizetype p = 0, n = 0, star = -1, resume = 0;
    qsizetype pUnits = 0, nUnits = 0;
    while (n < name.size()) {
        const char32_t c = characterAt(name, n, nUnits);
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') || same(characterAt(pattern, p, pUnits), c))) {
            p += pattern[p] == QLatin1Char('?') ? 1 : pUnits;
            n += nUnits;
        } else if (star >= 0) {
            p = star + 1;
            characterAt(name, resume, nUnits);
            resume += nUnits;
            n = resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}
