/*
 * Shows a list of texts as top-level items of a QTreeWidget, one column of text per item, and maps
 * the 1-based indices of ListControl onto item positions. Indices are checked before use, and 0
 * means "none" for selectedIndex and itemAt. The tree owns the items that add, addMany and insert
 * create; remove takes an item out and deletes it.
 */
#include "TreeListControl.h"

#include <QHeaderView>
#include <QTreeWidget>

TreeListControl::TreeListControl(QTreeWidget* tree) : m_tree(tree)
{
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setSortingEnabled(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree starts with no columns; addColumn adds them one at a time.
    m_tree->setColumnCount(0);
}

void TreeListControl::addColumn(const QString& caption, int widthTwips)
{
    const int column = m_tree->columnCount();
    m_tree->setColumnCount(column + 1);
    m_tree->headerItem()->setText(column, caption);
    // A minimum section size of 0 and no stretching keep each column at exactly the width it is
    // given.
    m_tree->header()->setMinimumSectionSize(0);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setColumnWidth(column, widthTwips / 15);
}

int TreeListControl::count() const
{
    return m_tree->topLevelItemCount();
}

QString TreeListControl::text(int index) const
{
    checkIndex(index, count());
    return m_tree->topLevelItem(index - 1)->text(0);
}

void TreeListControl::setText(int index, const QString& text)
{
    checkIndex(index, count());
    m_tree->topLevelItem(index - 1)->setText(0, text);
}

void TreeListControl::add(const QString& text)
{
    m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
}

void TreeListControl::addMany(const QStringList& texts)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(texts.size());
    for (const QString& text : texts)
        items.append(new QTreeWidgetItem(QStringList{text}));
    // The items are handed over in one call rather than one by one.
    m_tree->addTopLevelItems(items);
}

void TreeListControl::insert(int index, const QString& text)
{
    checkIndex(index, count() + 1);
    // Index count()+1 inserts at position count(), which is after the last item.
    m_tree->insertTopLevelItem(index - 1, new QTreeWidgetItem(QStringList{text}));
}

void TreeListControl::remove(int index)
{
    checkIndex(index, count());
    // takeTopLevelItem removes the item and leaves it with the caller, so it must be deleted here.
    delete m_tree->takeTopLevelItem(index - 1);
}

void TreeListControl::clear()
{
    m_tree->clear();
}

int TreeListControl::selectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return 0;
    // The first selected item's position, made 1-based.
    return m_tree->indexOfTopLevelItem(selected.first()) + 1;
}

void TreeListControl::select(int index)
{
    checkIndex(index, count());
    m_tree->setCurrentItem(m_tree->topLevelItem(index - 1));
}

void TreeListControl::ensureVisible(int index)
{
    checkIndex(index, count());
    m_tree->scrollToItem(m_tree->topLevelItem(index - 1));
}

int TreeListControl::itemAt(const QPoint& point) const
{
    QTreeWidgetItem* item = m_tree->itemAt(point);
    // A null item gives 0; so does an item that is not top-level, because its -1 position plus 1
    // is 0.
    return item ? m_tree->indexOfTopLevelItem(item) + 1 : 0;
}

int TreeListControl::firstVisible() const
{
    return itemAt(QPoint(1, 1));
}

int TreeListControl::lastVisible() const
{
    const int viewportHeight = m_tree->viewport()->height();
    // Scans upward from the bottom edge every 4 pixels until a probe hits an item, as in
    // ReportListControl.
    for (int y = viewportHeight - 1; y >= 0; y -= 4) {
        if (const int index = itemAt(QPoint(1, y)))
            return index;
    }
    return 0;
}

void TreeListControl::takeFocus()
{
    m_tree->setFocus();
}
