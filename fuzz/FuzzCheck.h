#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// What the fuzz targets share: the input as text, and the checks of properties. A property that
// fails ends the run the way a crash does, so that libFuzzer keeps the input that broke it.
namespace fuzz {

// The input as the text a settings file or a box hands over: UTF-8, anything invalid replaced.
inline QString text(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input cut at its first line break: a pattern and a name, a key and a text. Without one,
// the second is empty.
inline std::pair<QString, QString> twoTexts(const std::uint8_t* data, std::size_t size)
{
    const auto* end = data + size;
    const auto* cut = std::find(data, end, std::uint8_t('\n'));
    const QString first = text(data, static_cast<std::size_t>(cut - data));
    return {first, cut == end ? QString() : text(cut + 1, static_cast<std::size_t>(end - cut - 1))};
}

// An integer made of the input's first bytes, little-endian; missing bytes are zero.
template<class T>
T integer(const std::uint8_t* data, std::size_t size)
{
    unsigned char bytes[sizeof(T)] = {};
    std::memcpy(bytes, data, std::min(size, sizeof(T)));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// A text shown with everything outside printable ASCII as \u escapes, quoted.
inline QByteArray shown(const QString& text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= 0x20 && code < 0x7f && code != u'"' && code != u'\\') {
            out += static_cast<char>(code);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
            out += escape;
        }
    }
    return out + '"';
}

// Ends the run: the property that failed, and what it failed with.
[[noreturn]] inline void fail(const char* property, const QString& detail)
{
    std::fprintf(stderr, "\nProperty failed: %s\n  %s\n", property,
                 detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const char* property, const QString& input)
{
    if (!holds)
        fail(property, QStringLiteral("input: ") + QString::fromLatin1(shown(input)));
}

} // namespace fuzz
