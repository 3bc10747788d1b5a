#include "IniFile.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace IniFile {

namespace {

constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

char hexDigit(uint value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

// Where the line starting at from ends: at its line break, or at the end of the text.
qsizetype lineEndFrom(QByteArrayView text, qsizetype from)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* at = std::find_if(begin + from, end, isLineBreak);
    return at - begin;
}

// Just past the line break at end ("\r\n" counts as one).
qsizetype nextLineFrom(QByteArrayView text, qsizetype end)
{
    if (end >= text.size())
        return end;
    if (text.at(end) == '\r' && end + 1 < text.size() && text.at(end + 1) == '\n')
        return end + 2;
    return end + 1;
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.sliced(from, to - from);
}

// Bytes no file QSettings writes holds, and no text file does: control characters other than
// tabs (line breaks never reach here), and anything that is not UTF-8.
bool hasForeignBytes(QByteArrayView line)
{
    bool ascii = true;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t')
            return true;
        if (byte >= 0x80)
            ascii = false;
    }
    return !ascii && !line.isValidUtf8();
}

struct Line
{
    enum Kind { Blank, Comment, Header, Setting, Damaged, BrokenHeader };
    Kind kind = Damaged;
    QByteArrayView name;  // of a header
    qsizetype start = 0;  // of a setting's key
    qsizetype equals = 0; // its '='
    qsizetype end = 0;    // just past its value
};

// One line, from after its indentation to its line break, told apart as QSettings' reader
// tells it apart.
Line classify(QByteArrayView text, qsizetype from, qsizetype to)
{
    Line line;
    const bool foreign = hasForeignBytes(text.sliced(from, to - from));
    while (from < to && isBlank(text.at(from)))
        ++from;
    if (from < to && text.at(from) == '[')
        line.kind = Line::BrokenHeader; // until it proves to be a header
    if (foreign)
        return line;
    if (from == to) {
        line.kind = Line::Blank;
        return line;
    }
    const char first = text.at(from);
    if (first == ';' || first == '#') {
        line.kind = Line::Comment;
        return line;
    }
    const QByteArrayView rest = text.sliced(from, to - from);
    if (first == '[') {
        const qsizetype close = rest.indexOf(']');
        if (close < 0)
            return line;
        const QByteArrayView name = rest.sliced(1, close - 1);
        const QByteArrayView after = trimmedBlanks(rest.sliced(close + 1));
        // QSettings would end the header at a ';', or read on past the line inside quotes.
        if (name.contains(';') || name.contains('"'))
            return line;
        if (!after.isEmpty() && after.front() != ';' && after.front() != '#')
            return line;
        line.kind = Line::Header;
        line.name = trimmedBlanks(name);
        return line;
    }
    // key=value: the first '=' outside quotes; an unquoted ';' starts a comment; a backslash
    // takes the next character with it.
    bool inQuotes = false;
    qsizetype equals = -1;
    qsizetype end = to;
    for (qsizetype i = from; i < to; ++i) {
        const char c = text.at(i);
        if (c == '\\') {
            if (i + 1 == to)
                return line; // QSettings would join the next line to this one
            ++i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '=' && !inQuotes && equals < 0) {
            equals = i;
        } else if (c == ';' && !inQuotes) {
            end = i;
            break;
        }
    }
    // A quote left open would carry QSettings' reader on into the following lines.
    if (inQuotes || equals < 0 || trimmedBlanks(text.sliced(from, equals - from)).isEmpty())
        return line;
    line.kind = Line::Setting;
    line.start = from;
    line.equals = equals;
    line.end = end;
    return line;
}

// The name a header's text stands for, as QSettings names groups.
QString sectionName(QByteArrayView header)
{
    if (header.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    if (header.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(header.sliced(1));
    return unescapedKey(header);
}

// A value's spelling read back, before QSettings' typed forms ("@...") are looked at.
struct Unescaped
{
    QString text;
    bool isList = false; // unquoted commas: QSettings reads a list of values
};

// QSettings' value reader: escapes anywhere, quoted runs, commas outside quotes separating the
// items of a list, blanks around items dropped unless quoted.
Unescaped unescaped(QByteArrayView in)
{
    Unescaped out;
    QString& text = out.text;
    text.reserve(in.size());
    const qsizetype size = in.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool quoted = false;  // the current item had quotes: its trailing blanks stay
    bool chopEnd = true;  // the text did not stop inside an escape
    qsizetype keepTo = 0; // trailing blanks are dropped back to here at most
    auto skipBlanks = [&] {
        while (i < size && isBlank(in.at(i)))
            ++i;
        keepTo = text.size();
    };
    auto dropTrailingBlanks = [&] {
        qsizetype n = text.size();
        while (n > keepTo && (text.at(n - 1) == u' ' || text.at(n - 1) == u'\t'))
            --n;
        text.truncate(n);
    };

    skipBlanks();
    while (i < size) {
        const char c = in.at(i);
        if (c == '\\') {
            ++i;
            if (i >= size) {
                chopEnd = false;
                break;
            }
            const char code = in.at(i++);
            static constexpr char kEscapes[][2] = {
                {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            const auto* simple = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                              [code](const char* e) { return e[0] == code; });
            if (simple != std::end(kEscapes)) {
                text += QLatin1Char((*simple)[1]);
            } else if (code == 'x' && i < size && hexValue(in.at(i)) >= 0) {
                char16_t value = 0;
                while (i < size && hexValue(in.at(i)) >= 0)
                    value = static_cast<char16_t>((value << 4) + hexValue(in.at(i++)));
                text += QChar(value);
                if (i >= size) {
                    chopEnd = false;
                    break;
                }
            } else if (code == 'x' && i >= size) {
                chopEnd = false;
                break;
            } else if (octValue(code) >= 0) {
                auto value = static_cast<char16_t>(octValue(code));
                while (i < size && octValue(in.at(i)) >= 0)
                    value = static_cast<char16_t>((value << 3) + octValue(in.at(i++)));
                text += QChar(value);
                if (i >= size) {
                    chopEnd = false;
                    break;
                }
            } else if (isLineBreak(code)) {
                // An escaped line break, one of \n, \r, \r\n and \n\r, stands for nothing.
                if (i < size && isLineBreak(in.at(i)) && in.at(i) != code)
                    ++i;
            }
            // Any other escaped character is dropped.
            keepTo = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                dropTrailingBlanks();
            out.isList = true;
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            qsizetype j = i + 1;
            while (j < size && in.at(j) != '\\' && in.at(j) != '"' && in.at(j) != ',')
                ++j;
            text += QString::fromUtf8(in.sliced(i, j - i));
            i = j;
        }
    }
    if (chopEnd && !quoted)
        dropTrailingBlanks();
    return out;
}

} // namespace

const Entry* Document::find(const QString& key) const
{
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&key](const Entry& entry) { return entry.key == key; });
    return found == entries.cend() ? nullptr : &*found;
}

Document parse(QByteArrayView text, const QString& section)
{
    Document document;
    qsizetype at = text.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    const qsizetype firstEnd = lineEndFrom(text, at);
    if (nextLineFrom(text, firstEnd) - firstEnd == 2)
        document.lineBreak = "\r\n";

    bool inSection = false;
    while (at < text.size()) {
        const qsizetype end = lineEndFrom(text, at);
        const qsizetype next = nextLineFrom(text, end);
        const Line line = classify(text, at, end);
        switch (line.kind) {
        case Line::Blank:
        case Line::Comment:
            break;
        case Line::Header:
            inSection = sectionName(line.name) == section;
            if (inSection) {
                document.insertAt = next;
                document.lastLineUnended = next == end;
            }
            break;
        case Line::Setting:
            if (inSection) {
                Entry entry{
                    unescapedKey(trimmedBlanks(text.sliced(line.start, line.equals - line.start))),
                    unescapedValue(text.sliced(line.equals + 1, line.end - line.equals - 1)),
                    line.start, line.end};
                document.entries.removeIf(
                    [&entry](const Entry& earlier) { return earlier.key == entry.key; });
                document.entries.append(std::move(entry));
                document.insertAt = next;
                document.lastLineUnended = next == end;
            }
            break;
        case Line::BrokenHeader:
            // The lines below a header that can't be read are in no known section.
            inSection = false;
            document.damaged = true;
            break;
        case Line::Damaged:
            document.damaged = true;
            break;
        }
        at = next;
    }
    return document;
}

QByteArray store(QByteArrayView text, Document& document, const Values& values,
                 const QString& section)
{
    // The last value given for a key counts; new keys go in the order first given.
    Values unique;
    QHash<QString, qsizetype> position;
    for (const auto& [key, value] : values) {
        const auto found = position.constFind(key);
        if (found != position.constEnd()) {
            unique[*found].second = value;
        } else {
            position.insert(key, unique.size());
            unique.append({key, value});
        }
    }
    auto lineFor = [](const QString& key, const QString& value) {
        QByteArray line = escapedKey(key);
        line.append('=');
        line.append(escapedValue(value));
        return line;
    };

    QHash<QString, QByteArray> replaced;
    Values added;
    for (const auto& [key, value] : std::as_const(unique)) {
        if (document.find(key))
            replaced.insert(key, lineFor(key, value));
        else
            added.append({key, value});
    }

    QByteArray out;
    out.reserve(text.size() + (text.size() >> 4) + 256);
    qsizetype copied = 0;
    for (Entry& entry : document.entries) {
        const auto line = replaced.constFind(entry.key);
        if (line == replaced.constEnd()) {
            entry.start += out.size() - copied;
            entry.end += out.size() - copied;
            continue;
        }
        out.append(text.sliced(copied, entry.start - copied));
        copied = entry.end;
        entry.start = out.size();
        out.append(*line);
        entry.end = out.size();
        entry.value = unique.at(position.value(entry.key)).second;
    }

    const bool hasSection = document.insertAt >= 0;
    const qsizetype insertAt = hasSection ? document.insertAt : text.size();
    out.append(text.sliced(copied, insertAt - copied));
    if (hasSection)
        document.insertAt = out.size();
    if (!added.isEmpty()) {
        const QByteArray& lineBreak = document.lineBreak;
        if (!hasSection) {
            // A new section at the end, after a blank line as QSettings parts sections.
            const QByteArrayView before =
                text.startsWith(kByteOrderMark) ? text.sliced(kByteOrderMark.size()) : text;
            if (!before.isEmpty()) {
                if (!isLineBreak(before.back()))
                    out.append(lineBreak);
                out.append(lineBreak);
            }
            out.append('[');
            out.append(escapedKey(section));
            out.append(']');
            out.append(lineBreak);
        } else if (document.lastLineUnended) {
            out.append(lineBreak);
        }
        for (const auto& [key, value] : std::as_const(added)) {
            Entry entry{key, value, out.size(), 0};
            out.append(lineFor(key, value));
            entry.end = out.size();
            out.append(lineBreak);
            document.entries.append(std::move(entry));
        }
        document.insertAt = out.size();
        document.lastLineUnended = false;
    }
    out.append(text.sliced(insertAt));
    return out;
}

QByteArray escapedKey(const QString& key)
{
    QByteArray out;
    out.reserve(key.size() * 3 / 2);
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '_' || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hexDigit(c >> 4);
            out += hexDigit(c);
        } else {
            out += "%U";
            out += hexDigit(c >> 12);
            out += hexDigit(c >> 8);
            out += hexDigit(c >> 4);
            out += hexDigit(c);
        }
    }
    return out;
}

QString unescapedKey(QByteArrayView text)
{
    const QString decoded = QString::fromUtf8(text);
    const qsizetype size = decoded.size();
    QString out;
    out.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            out += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits > size
                                ? 0
                                : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

QByteArray escapedValue(const QString& value)
{
    QString text = value;
    if (text.contains(QChar::Null))
        text = QStringLiteral("@String(") + text + u')';
    else if (text.startsWith(u'@'))
        text.prepend(u'@');

    QByteArray out;
    out.reserve(text.size() + text.size() / 8 + 2);
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false; // so the reader doesn't take it into the escape before
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = text.at(i).unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        if (escapeNextIfHexDigit && hexValue(c) >= 0) {
            out += "\\x" + QByteArray::number(c, 16);
            ++i;
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (c) {
        case '\0':
            out += "\\0";
            escapeNextIfHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(c);
            break;
        default:
            if (c <= 0x1F) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfHexDigit = true;
            } else {
                // A run of characters written as they are, in UTF-8.
                qsizetype j = i + 1;
                while (j < size) {
                    const char16_t d = text.at(j).unicode();
                    if (d <= 0x1F || d == '"' || d == '\\')
                        break;
                    if (d == ';' || d == ',' || d == '=')
                        needsQuotes = true;
                    ++j;
                }
                out += QStringView(text).sliced(i, j - i).toUtf8();
                i = j;
                continue;
            }
        }
        ++i;
    }
    if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' '))) {
        out.prepend('"');
        out.append('"');
    }
    return out;
}

std::optional<QString> unescapedValue(QByteArrayView text)
{
    const Unescaped read = unescaped(text);
    if (read.isList)
        return QString();
    const QString& s = read.text;
    if (s.startsWith(u'@')) {
        if (s.endsWith(u')')) {
            if (s.startsWith(QLatin1String("@ByteArray(")))
                return QString::fromUtf8(QStringView(s).sliced(11).chopped(1).toLatin1());
            if (s.startsWith(QLatin1String("@String(")))
                return s.sliced(8).chopped(1);
            if (s == QLatin1String("@Invalid()"))
                return std::nullopt;
            for (const char* typed : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
                if (s.startsWith(QLatin1String(typed)))
                    return QString();
            }
        }
        if (s.startsWith(QLatin1String("@@")))
            return s.sliced(1);
    }
    return s;
}

} // namespace IniFile
