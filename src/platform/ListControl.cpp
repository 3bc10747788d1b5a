#include "ListControl.h"

#include "Failure.h"

namespace {
// toUtf8 allocates for the worst case; a playlist keeps only what the text needs.
QByteArray compact(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.squeeze();
    return bytes;
}
} // namespace

void ListControl::checkIndex(int index, int last)
{
    if (index < 1 || index > last)
        throw Failure(QStringLiteral("Index out of bounds"));
}

QString StringListControl::text(int index) const
{
    checkIndex(index, count());
    return QString::fromUtf8(m_items.at(index - 1));
}

void StringListControl::setText(int index, const QString& text)
{
    checkIndex(index, count());
    m_items[index - 1] = compact(text);
}

void StringListControl::insert(int index, const QString& text)
{
    checkIndex(index, count() + 1);
    m_items.insert(index - 1, compact(text));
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
    m_items.squeeze();
    m_selected = 0;
}

void StringListControl::select(int index)
{
    checkIndex(index, count());
    m_selected = index;
}

void StringListControl::addMany(const QStringList& texts)
{
    m_items.reserve(m_items.size() + texts.size());
    for (const QString& text : texts)
        m_items.append(compact(text));
}

void StringListControl::add(const QString& text)
{
    m_items.append(compact(text));
}
