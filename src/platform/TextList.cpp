/*
 * Keeps the texts as one character buffer, of narrow bytes or UTF-16, plus running end offsets, so
 * text i spans from end i - 1 to end i. Every change goes through splice or an append. Each first
 * widens the buffer when a text has a character above 0xFF, then writes the characters and shifts
 * or adds ends. Widening is undone only by clear, so lists holding equal texts may be stored in
 * different widths.
 */
#include "TextList.h"

#include "LargePages.h"

#include <algorithm>

bool TextList::fitsOneByte(QStringView text)
{
    // Latin-1 is exactly the code points below 0x100, so these convert to one byte and back
    // unchanged.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

TextList TextList::fromStringList(const QStringList& texts)
{
    TextList list;
    list.m_ends.reserve(texts.size());
    for (const QString& text : texts)
        list.append(text);
    return list;
}

QString TextList::at(qsizetype i) const
{
    return m_isWide ? wideAt(i).toString() : QString(narrowAt(i));
}

bool TextList::equals(qsizetype i, QStringView text) const
{
    // Comparing lengths first rejects most texts without touching their characters.
    if (lengthAt(i) != text.size())
        return false;
    return m_isWide ? wideAt(i) == text : QStringView(text) == narrowAt(i);
}

bool TextList::contains(QStringView text) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        if (equals(i, text))
            return true;
    }
    return false;
}

void TextList::widen()
{
    m_wide = QString::fromLatin1(m_narrow);
    m_narrow = QByteArray();
    m_isWide = true;
}

void TextList::splice(qsizetype from, qsizetype count, QStringView text, qsizetype firstEndToMove)
{
    // Widening must come first, because the narrow paths below cast each character to a single
    // byte.
    if (!m_isWide && !fitsOneByte(text))
        widen();
    if (m_isWide) {
        m_wide.replace(from, count, text.data(), text.size());
    } else if (count == text.size()) {
        char* out = m_narrow.data() + from; // detaches a shared block first
        for (const QChar c : text)
            *out++ = static_cast<char>(c.unicode());
    } else {
        m_narrow.replace(from, count, text.toLatin1());
    }
    // Example: with ends {3, 5}, replacing text 0 by five characters moves both ends by 2, to {5,
    // 7}.
    const qsizetype moved = text.size() - count;
    if (moved != 0) {
        for (qsizetype k = firstEndToMove; k < m_ends.size(); ++k)
            m_ends[k] += moved;
    }
}

void TextList::reserve(qsizetype characters)
{
    if (m_isWide) {
        m_wide.reserve(characters);
        // Capacity counts characters, which take two bytes each in the wide buffer.
        preferLargePages(m_wide.data(), m_wide.capacity() * qsizetype(sizeof(QChar)));
    } else {
        m_narrow.reserve(characters);
        preferLargePages(m_narrow.data(), m_narrow.capacity());
    }
}

void TextList::append(QStringView text)
{
    const qsizetype at = m_ends.isEmpty() ? 0 : m_ends.last();
    if (!m_isWide && !fitsOneByte(text))
        widen();
    if (m_isWide) {
        m_wide.append(text.data(), text.size());
    } else {
        // Growing first and writing each character in place avoids making a temporary Latin-1 copy
        // of the text.
        m_narrow.resize(at + text.size());
        char* out = m_narrow.data() + at;
        for (const QChar c : text)
            *out++ = static_cast<char>(c.unicode());
    }
    m_ends.append(at + text.size());
}

void TextList::append(const TextList& more)
{
    if (more.isEmpty())
        return;
    if (isEmpty()) {
        *this = more; // shares the block
        return;
    }
    const qsizetype at = m_ends.last();
    if (more.m_isWide && !m_isWide)
        widen();
    // Grown by half again when full: a long list built by appending many short ones would
    // otherwise be copied whole at every append.
    const qsizetype room = m_isWide ? m_wide.capacity() : m_narrow.capacity();
    // Example: with 1000 characters held, a room of 1000 and 10 more to add, the room grows to
    // 1500, not 1010.
    if (at + more.m_ends.last() > room)
        reserve(std::max(at + more.m_ends.last(), room + room / 2));
    appendWithin(more);
}

void TextList::append(const QList<TextList>& parts)
{
    qsizetype texts = size();
    qsizetype characters = isEmpty() ? 0 : m_ends.last();
    bool wide = m_isWide;
    const TextList* only = nullptr;
    for (const TextList& part : parts) {
        if (part.isEmpty())
            continue;
        // only stays set just when a single non-empty part is met while the list is still empty; a
        // later non-empty part resets it.
        only = texts == 0 ? &part : nullptr;
        texts += part.size();
        characters += part.m_ends.last();
        wide = wide || part.m_isWide;
    }
    if (only) {
        *this = *only; // the one part, into an empty list: shares its block
        return;
    }
    if (wide && !m_isWide)
        widen();
    reserve(characters);
    m_ends.reserve(texts);
    for (const TextList& part : parts) {
        if (!part.isEmpty())
            appendWithin(part);
    }
}

void TextList::appendWithin(const TextList& more)
{
    const qsizetype at = isEmpty() ? 0 : m_ends.last();
    if (!m_isWide)
        m_narrow.append(more.m_narrow);
    else if (more.m_isWide)
        m_wide.append(more.m_wide);
    else
        m_wide.append(QLatin1StringView(more.m_narrow));
    const qsizetype first = m_ends.size();
    m_ends.resize(first + more.m_ends.size());
    // Each of more's ends is offset by what was here: 4 characters here and ends {2, 5} give {6,
    // 9}.
    std::transform(more.m_ends.cbegin(), more.m_ends.cend(), m_ends.begin() + first,
                   [at](qsizetype end) { return at + end; });
}

void TextList::insert(qsizetype i, QStringView text)
{
    // Example: with ends {3, 5}, inserting "ab" at 1 makes splice move the ends from 1 on to {3,
    // 7}; then 5 is inserted at 1, giving {3, 5, 7}.
    const qsizetype at = begin(i);
    splice(at, 0, text, i);
    m_ends.insert(i, at + text.size());
}

void TextList::replace(qsizetype i, QStringView text)
{
    splice(begin(i), lengthAt(i), text, i);
}

void TextList::removeAt(qsizetype i)
{
    // Ends move from i + 1 on, since end i itself is dropped next; removing 1 from {3, 5, 7} gives
    // {3, 5}.
    splice(begin(i), lengthAt(i), {}, i + 1);
    m_ends.removeAt(i);
    // Removing the last text also returns the list to narrow storage.
    if (m_ends.isEmpty())
        clear();
}

void TextList::clear()
{
    *this = TextList();
}

QString TextList::join(QStringView separator) const
{
    if (isEmpty())
        return {};
    QString joined;
    joined.reserve(m_ends.last() + (size() - 1) * separator.size());
    preferLargePages(joined.data(), joined.capacity() * qsizetype(sizeof(QChar)));
    for (qsizetype i = 0; i < size(); ++i) {
        if (i > 0)
            joined.append(separator);
        if (m_isWide)
            joined.append(wideAt(i));
        else
            joined.append(narrowAt(i));
    }
    return joined;
}

QStringList TextList::toStringList() const
{
    QStringList texts;
    texts.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        texts.append(at(i));
    return texts;
}

bool TextList::operator==(const TextList& other) const
{
    if (m_ends != other.m_ends)
        return false; // a different count, or texts of different lengths
    // Same width: the buffers compare directly, since equal ends mean equal boundaries.
    if (m_isWide == other.m_isWide)
        return m_isWide ? m_wide == other.m_wide : m_narrow == other.m_narrow;
    const TextList& wide = m_isWide ? *this : other;
    const TextList& narrow = m_isWide ? other : *this;
    // Mixed widths: the narrow buffer is compared as Latin-1, because a wide list may hold only
    // one-byte characters.
    return QStringView(wide.m_wide) == QLatin1StringView(narrow.m_narrow);
}
