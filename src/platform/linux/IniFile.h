#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The settings file's INI text, read and written as QSettings' IniFormat does, so files written
// by either read the same with both. Only one section is ever changed; every other byte of the
// text is kept as it was. Pure functions over bytes.
//
// What the text may hold, line by line: blank lines, comments (starting with ';' or '#'),
// section headers "[name]", and "key=value" lines, after an optional UTF-8 byte order mark.
// Anything else is damage: a line of another form, a header without its ']' or with more after
// it, a quote left open at the end of a line, a backslash ending a line, bytes that are not
// UTF-8, control characters other than tabs.
namespace IniFile {

using Values = QList<std::pair<QString, QString>>;

// One key of the section, where the text last stores it.
struct Entry
{
    QString key;
    // The stored text; nothing when the stored value is not text (QSettings' "@Invalid()").
    std::optional<QString> value;
    qsizetype start = 0; // where the key begins
    qsizetype end = 0;   // just past the value, before any comment or line break

    bool operator==(const Entry&) const = default;
};

// What the text holds for one section.
struct Document
{
    // Some line is damaged. The entries are still those of the section's undamaged lines.
    bool damaged = false;
    // Each key once, in the order of where the text last stores it (the last one counts, as in
    // QSettings).
    QList<Entry> entries;
    // Where new keys go: just past the section's last line; -1 when the text has no such
    // section.
    qsizetype insertAt = -1;
    // That last line ends the text without a line break.
    bool lastLineUnended = false;
    // The text's line break, "\n" unless its first line ends in "\r\n".
    QByteArray lineBreak = "\n";

    const Entry* find(const QString& key) const;
    bool operator==(const Document&) const = default;
};

// Reads the whole text, and the keys of [section].
Document parse(QByteArrayView text, const QString& section);
// The value of an entry read again from the text parse() found it in.
std::optional<QString> valueIn(QByteArrayView text, const Entry& entry);

// The text with each value stored under its key in [section]: a key's line is rewritten where it
// stands, new keys go at the end of the section, and a missing section is added at the end of
// the text. Everything else stays byte for byte. document must be parse(text, section) of an
// undamaged text; it is brought up to date to describe the returned text.
QByteArray store(QByteArrayView text, Document& document, const Values& values,
                 const QString& section);
// The same, written into out, whose room is used again: a text of many megabytes is written
// into memory already in use rather than into fresh pages.
void store(QByteArrayView text, Document& document, const Values& values, const QString& section,
           QByteArray& out);

// QSettings' spelling of a key or section name: letters, digits, '_', '-' and '.' as they are,
// others as %XX or %UXXXX.
QByteArray escapedKey(const QString& key);
QString unescapedKey(QByteArrayView text);

// QSettings' spelling of a text value: "@@" for a leading '@', "@String(...)" around text
// holding NUL characters, backslash escapes for control characters, quotes and backslashes, the
// whole in quotes when it holds ';', ',' or '=' or begins or ends with a space; other
// characters in UTF-8.
QByteArray escapedValue(const QString& value);
// The text a value's spelling stands for, as QSettings reads it into a QVariant and
// QVariant::toString() gives it: a list of values (unquoted commas) and values of types other
// than text (Pictavo never stores any) read as empty text, "@Invalid()" as no value at all.
std::optional<QString> unescapedValue(QByteArrayView text);

} // namespace IniFile
