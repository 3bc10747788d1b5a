/*
 * Implements the index check and the hidden playlist. The playlist keeps its items as the blocks
 * they were added in, and m_ends holds running totals, so a binary search finds the block for an
 * index. Reads leave the blocks apart. setText, insert and remove first merge them into one
 * through single(), after which only one end needs adjusting. Adding at the end only appends a
 * block or grows the last one.
 */
#include "ListControl.h"

#include "Failure.h"

#include <algorithm>

void ListControl::checkIndex(int index, int last)
{
    // Positions run from 1 to last; insert passes count + 1 so the new item may stand just past
    // the end.
    if (index < 1 || index > last)
        throw Failure(QStringLiteral("Index out of bounds"));
}

QString StringListControl::text(int index) const
{
    checkIndex(index, count());
    // The first part whose items reach past the wanted one holds it.
    const auto part = std::upper_bound(m_ends.cbegin(), m_ends.cend(), qsizetype(index - 1));
    // Example: parts of 3 and 2 items give ends {3, 5}. Index 4 searches for 3, upper_bound stops
    // at 5, so k is 1, and the item is that part's first, at 3 - 3 = 0.
    const qsizetype k = part - m_ends.cbegin();
    return m_parts.at(k).at(index - 1 - (k == 0 ? 0 : m_ends.at(k - 1)));
}

TextList& StringListControl::single()
{
    if (m_parts.size() > 1) {
        TextList joined;
        joined.append(m_parts);
        m_parts = {joined};
        m_ends = {joined.size()};
    }
    return m_parts.first();
}

TextList StringListControl::all() const
{
    if (m_parts.size() == 1)
        return m_parts.first();
    TextList joined;
    joined.append(m_parts);
    return joined;
}

void StringListControl::setText(int index, const QString& text)
{
    checkIndex(index, count());
    single().replace(index - 1, text);
}

void StringListControl::insert(int index, const QString& text)
{
    checkIndex(index, count() + 1);
    if (m_parts.isEmpty()) {
        add(text);
        return;
    }
    single().insert(index - 1, text);
    // single() left one part, so its one end is the whole count.
    ++m_ends.first();
}

void StringListControl::remove(int index)
{
    checkIndex(index, count());
    TextList& items = single();
    items.removeAt(index - 1);
    // Emptying the only part clears everything, which keeps no part empty and drops the selection.
    if (items.isEmpty())
        clear();
    else
        --m_ends.first();
    if (m_selected > count())
        m_selected = count();
}

void StringListControl::clear()
{
    m_parts.clear();
    m_ends.clear();
    m_selected = 0;
}

void StringListControl::select(int index)
{
    checkIndex(index, count());
    m_selected = index;
}

void StringListControl::addAll(const TextList& texts)
{
    if (texts.isEmpty())
        return;
    m_parts.append(texts);
    m_ends.append(count() + texts.size());
}

void StringListControl::addParts(const QList<TextList>& parts)
{
    for (const TextList& part : parts)
        addAll(part);
}

void StringListControl::add(const QString& text)
{
    if (m_parts.isEmpty()) {
        addAll(TextList::fromStringList({text}));
        return;
    }
    m_parts.last().append(text); // copies that part alone, when it is shared
    ++m_ends.last();
}
