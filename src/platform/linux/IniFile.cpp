#include "IniFile.h"

#include "platform/LargePages.h"

#include <QHash>
#include <QStringDecoder>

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
    const char* at = std::find_if(begin + from, end, [](char c) { return isLineBreak(c); });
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

// Decodes UTF-8 into out, which has room for bytes.size() units; returns how many it wrote.
// Plain ASCII, nearly all of a settings file, is copied as it is.
qsizetype appendUtf8(QChar* out, QByteArrayView bytes)
{
    const auto ascii = std::find_if(bytes.begin(), bytes.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    const qsizetype plain = ascii - bytes.begin();
    std::transform(bytes.begin(), ascii, out,
                   [](char c) { return QChar(static_cast<char16_t>(c)); });
    if (plain == bytes.size())
        return plain;
    // Byte order marks are characters here: QString::fromUtf8() would drop a leading one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.appendToBuffer(out + plain, bytes.sliced(plain)) - out;
}

// Encodes text into out in UTF-8, which has room for three bytes a unit; returns the end.
char* appendUtf8(char* out, QStringView text)
{
    const auto ascii =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
    out = std::transform(text.begin(), ascii, out,
                         [](QChar c) { return static_cast<char>(c.unicode()); });
    if (ascii == text.end())
        return out;
    const QByteArray rest = text.sliced(ascii - text.begin()).toUtf8();
    return std::copy(rest.cbegin(), rest.cend(), out);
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
    // Written through a pointer: no byte stands for more than one UTF-16 unit. Allocated at
    // that size, not more: a value of many megabytes costs one allocation the heap can reuse.
    out.text = QString(in.size(), Qt::Uninitialized);
    QChar* const text = out.text.data();
    preferLargePages(text, in.size() * qsizetype(sizeof(QChar)));
    qsizetype length = 0;
    // QSettings decodes the runs between escapes with one decoder per value, which drops a byte
    // order mark at the start of the first run.
    bool firstRun = true;

    const qsizetype size = in.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool quoted = false;  // the current item had quotes: its trailing blanks stay
    bool chopEnd = true;  // the text did not stop inside an escape
    qsizetype keepTo = 0; // trailing blanks are dropped back to here at most
    auto skipBlanks = [&] {
        while (i < size && isBlank(in.at(i)))
            ++i;
        keepTo = length;
    };
    auto dropTrailingBlanks = [&] {
        while (length > keepTo && (text[length - 1] == u' ' || text[length - 1] == u'\t'))
            --length;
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
                text[length++] = QLatin1Char((*simple)[1]);
            } else if (code == 'x' && i < size && hexValue(in.at(i)) >= 0) {
                char16_t value = 0;
                while (i < size && hexValue(in.at(i)) >= 0)
                    value = static_cast<char16_t>((value << 4) + hexValue(in.at(i++)));
                text[length++] = QChar(value);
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
                text[length++] = QChar(value);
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
            keepTo = length;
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
            length = 0;
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            qsizetype j = i + 1;
            while (j < size && in.at(j) != '\\' && in.at(j) != '"' && in.at(j) != ',')
                ++j;
            QByteArrayView run = in.sliced(i, j - i);
            if (firstRun && run.startsWith(kByteOrderMark))
                run = run.sliced(kByteOrderMark.size());
            firstRun = false;
            length += appendUtf8(text + length, run);
            i = j;
        }
    }
    if (chopEnd && !quoted)
        dropTrailingBlanks();
    out.text.truncate(length);
    return out;
}

// The most bytes a value of this many UTF-16 units takes escaped: four for a character written
// as \xHH, with "@String()" around it and in quotes.
qsizetype mostEscapedBytes(qsizetype units)
{
    return 4 * (units + 9) + 2;
}

// Appends QSettings' spelling of value, in place when out has room for
// mostEscapedBytes(value.size()) more.
void appendEscapedValue(QByteArray& out, const QString& value)
{
    QString text = value;
    if (text.contains(QChar::Null))
        text = QStringLiteral("@String(") + text + u')';
    else if (text.startsWith(u'@'))
        text.prepend(u'@');
    const bool needsQuotes =
        std::any_of(text.cbegin(), text.cend(),
                    [](QChar c) { return c == u';' || c == u',' || c == u'='; }) ||
        (!text.isEmpty() && (text.front() == u' ' || text.back() == u' '));

    const qsizetype start = out.size();
    out.resize(start + mostEscapedBytes(value.size()));
    char* const base = out.data();
    char* at = base + start;
    auto put = [&at](QByteArrayView bytes) { at = std::copy(bytes.begin(), bytes.end(), at); };
    auto putHex = [&at](char16_t c) { // as QByteArray::number(c, 16): lower case, no zeros
        char digits[4];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[c & 0xF];
            c = static_cast<char16_t>(c >> 4);
        } while (c != 0);
        *at++ = '\\';
        *at++ = 'x';
        while (count > 0)
            *at++ = digits[--count];
    };

    if (needsQuotes)
        *at++ = '"';
    bool escapeNextIfHexDigit = false; // so the reader doesn't take it into the escape before
    const QChar* const chars = text.constData();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = chars[i].unicode();
        if (escapeNextIfHexDigit && hexValue(c) >= 0) {
            putHex(c);
            ++i;
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (c) {
        case '\0':
            put("\\0");
            escapeNextIfHexDigit = true;
            break;
        case '\a':
            put("\\a");
            break;
        case '\b':
            put("\\b");
            break;
        case '\f':
            put("\\f");
            break;
        case '\n':
            put("\\n");
            break;
        case '\r':
            put("\\r");
            break;
        case '\t':
            put("\\t");
            break;
        case '\v':
            put("\\v");
            break;
        case '"':
        case '\\':
            *at++ = '\\';
            *at++ = static_cast<char>(c);
            break;
        default:
            if (c <= 0x1F) {
                putHex(c);
                escapeNextIfHexDigit = true;
            } else {
                // A run of characters written as they are, in UTF-8.
                qsizetype j = i + 1;
                while (j < size && chars[j].unicode() > 0x1F && chars[j] != u'"' &&
                       chars[j] != u'\\')
                    ++j;
                at = appendUtf8(at, QStringView(chars + i, j - i));
                i = j;
                continue;
            }
        }
        ++i;
    }
    if (needsQuotes)
        *at++ = '"';
    out.truncate(at - base);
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

std::optional<QString> valueIn(QByteArrayView text, const Entry& entry)
{
    const Line line = classify(text, entry.start, entry.end);
    return unescapedValue(text.sliced(line.equals + 1, line.end - line.equals - 1));
}

QByteArray store(QByteArrayView text, Document& document, const Values& values,
                 const QString& section)
{
    QByteArray out;
    store(text, document, values, section, out);
    return out;
}

void store(QByteArrayView text, Document& document, const Values& values, const QString& section,
           QByteArray& out)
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
    // Room for the text and every new line, so the lines are written in place.
    qsizetype room = text.size() + 64 + escapedKey(section).size();
    for (const auto& [key, value] : std::as_const(unique))
        room += 6 * key.size() + mostEscapedBytes(value.size()) + 4;
    out.resize(0); // its room kept
    out.reserve(room);
    preferLargePages(out.data(), room);
    auto appendLine = [&out](const QString& key, const QString& value) {
        out.append(escapedKey(key));
        out.append('=');
        appendEscapedValue(out, value);
    };

    qsizetype copied = 0;
    for (Entry& entry : document.entries) {
        const auto given = position.constFind(entry.key);
        if (given == position.constEnd()) {
            entry.start += out.size() - copied;
            entry.end += out.size() - copied;
            continue;
        }
        out.append(text.sliced(copied, entry.start - copied));
        copied = entry.end;
        entry.start = out.size();
        entry.value = unique.at(*given).second;
        appendLine(entry.key, *entry.value);
        entry.end = out.size();
    }
    Values added;
    for (const auto& [key, value] : std::as_const(unique)) {
        if (!document.find(key))
            added.append({key, value});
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
            appendLine(key, value);
            entry.end = out.size();
            out.append(lineBreak);
            document.entries.append(std::move(entry));
        }
        document.insertAt = out.size();
        document.lastLineUnended = false;
    }
    out.append(text.sliced(insertAt));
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
    QByteArray out;
    out.reserve(mostEscapedBytes(value.size()));
    appendEscapedValue(out, value);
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
