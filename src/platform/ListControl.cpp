#include "ListControl.h"

#include "Failure.h"

void ListControl::checkIndex(int index, int last)
{
    if (index < 1 || index > last)
        throw Failure(QStringLiteral("Index out of bounds"));
}

QString StringListControl::text(int index) const
{
    checkIndex(index, count());
    return m_items.at(index - 1);
}

void StringListControl::setText(int index, const QString& text)
{
    checkIndex(index, count());
    m_items.replace(index - 1, text);
}

void StringListControl::insert(int index, const QString& text)
{
    checkIndex(index, count() + 1);
    m_items.insert(index - 1, text);
}

void StringListControl::remove(int index)
{
    checkIndex(index, count());
    m_items.removeAt(index - 1);
    if (m_selected > count())
        m_selected = count();
}

void StringListControl::clear()
{
    m_items.clear();
    m_selected = 0;
}

void StringListControl::select(int index)
{
    checkIndex(index, count());
    m_selected = index;
}

void StringListControl::addAll(const TextList& texts)
{
    m_items.append(texts);
}

void StringListControl::add(const QString& text)
{
    m_items.append(text);
}
