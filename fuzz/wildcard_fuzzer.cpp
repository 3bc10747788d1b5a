// The wildcard match of file names (wildcardMatch), against a plain table-filling matcher that
// follows the rule as written. The input is a pattern, a line break, and a name (UTF-8, so
// surrogates come in pairs: toUcs4 reads them as the reference's characters).
#include "FuzzCheck.h"
#include "platform/Wildcard.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
bool sameLetter(char32_t a, char32_t b)
{
    return QChar::toCaseFolded(a) == QChar::toCaseFolded(b);
}

// "*" any run, "?" one character, any other character itself in either case, and "*.*" every
// name; characters, not UTF-16 units. matches[j]: the pattern so far matches the first j
// characters of the name.
bool reference(const QString& patternText, const QString& nameText)
{
    if (patternText == QStringLiteral("*.*"))
        return true;
    const QList<uint> pattern = patternText.toUcs4();
    const QList<uint> name = nameText.toUcs4();
    const auto n = static_cast<std::size_t>(name.size());
    std::vector<char> matches(n + 1, 0);
    matches[0] = 1;
    for (const uint p : pattern) {
        std::vector<char> next(n + 1, 0);
        if (p == u'*') {
            char any = 0;
            for (std::size_t j = 0; j <= n; ++j)
                next[j] = any = static_cast<char>(any || matches[j]);
        } else {
            for (std::size_t j = 1; j <= n; ++j) {
                const uint c = name[static_cast<qsizetype>(j - 1)];
                next[j] = static_cast<char>(matches[j - 1] && (p == u'?' || sameLetter(p, c)));
            }
        }
        matches.swap(next);
    }
    return matches[n] != 0;
}

void checkMatch(const char* property, bool holds, const QString& pattern, const QString& name)
{
    if (!holds) {
        fuzz::fail(property, QStringLiteral("pattern %1, name %2")
                                 .arg(QString::fromLatin1(fuzz::shown(pattern)),
                                      QString::fromLatin1(fuzz::shown(name))));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Long names make the table slow and find nothing new.
    if (size > 512)
        return 0;
    const auto [pattern, name] = fuzz::twoTexts(data, size);
    const bool matched = wildcardMatch(pattern, name);
    checkMatch("the match follows the rule", matched == reference(pattern, name), pattern, name);

    // A name read as a pattern matches itself, and a star before it matches it after anything.
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
        checkMatch("a name matches itself", wildcardMatch(name, name), name, name);
        checkMatch("a star matches any start",
                   wildcardMatch(QLatin1Char('*') + name, pattern + name), QLatin1Char('*') + name,
                   pattern + name);
        checkMatch("the case of letters does not matter",
                   wildcardMatch(name.toLower(), name) || name.toLower().size() != name.size(),
                   name.toLower(), name);
    }
    // A star matches every name, and "*.*" too, dot or not.
    checkMatch("* matches everything", wildcardMatch(QStringLiteral("*"), name), pattern, name);
    checkMatch("*.* matches everything", wildcardMatch(QStringLiteral("*.*"), name), pattern, name);
    return 0;
}
