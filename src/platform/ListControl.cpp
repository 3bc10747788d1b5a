#include "ListControl.h"

#include "Failure.h"

void StringListControl::check(int index, int last) const
{
    if (index < 1 || index > last)
        throw Failure(QStringLiteral("Index out of bounds"));
}

QString StringListControl::text(int index) const
{
    check(index, count());
    return m_items.at(index - 1);
}

void StringListControl::setText(int index, const QString& text)
{
    check(index, count());
    m_items[index - 1] = text;
}

void StringListControl::insert(int index, const QString& text)
{
    check(index, count() + 1);
    m_items.insert(index - 1, text);
}

void StringListControl::remove(int index)
{
    check(index, count());
    m_items.removeAt(index - 1);
    if (m_selected > count())
        m_selected = count();
}

void StringListControl::clear()
{
    m_items.clear();
    m_items.squeeze();
    m_selected = 0;
}

void StringListControl::select(int index)
{
    check(index, count());
    m_selected = index;
}
