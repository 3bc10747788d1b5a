/*
 * Shows a list of texts in a QTableView through a flat table model that holds only the texts and
 * the column captions. ReportListControl turns the 1-based indices of ListControl into 0-based
 * model rows; 0 means "none" in selectedIndex and itemAt. Every change goes through
 * TextListModel's begin/end or dataChanged calls, so the view, and anyone watching model(), hears
 * of it.
 */
#include "ReportListControl.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>

// The texts as rows, in the first of the columns; the others are empty.
class TextListModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent) const override
    {
        // The model is flat: a valid parent has no children.
        return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_captions.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only column 0 shows text; checkIndex rejects indices that belong to another model or lie
        // out of range.
        if (role != Qt::DisplayRole || index.column() != 0 || !checkIndex(index))
            return {};
        return m_texts.at(index.row());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= m_captions.size())
            return {};
        return m_captions.at(section);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    void addColumn(const QString& caption)
    {
        const int column = static_cast<int>(m_captions.size());
        // The new column goes after the last one, because its number equals the old column count.
        beginInsertColumns({}, column, column);
        m_captions.append(caption);
        endInsertColumns();
    }
    const TextList& texts() const { return m_texts; }
    void append(const TextList& texts)
    {
        // An empty batch returns early, because a last row of first + 0 - 1 would lie before the
        // first row.
        if (texts.isEmpty())
            return;
        const int first = static_cast<int>(m_texts.size());
        // The whole batch is announced as a single insertion, so the view updates once rather than
        // once per text.
        beginInsertRows({}, first, first + static_cast<int>(texts.size()) - 1);
        m_texts.append(texts);
        endInsertRows();
    }
    void insert(int row, const QString& text)
    {
        beginInsertRows({}, row, row);
        m_texts.insert(row, text);
        endInsertRows();
    }
    // The row count does not change, so only column 0's display data is reported as changed.
    void replace(int row, const QString& text)
    {
        m_texts.replace(row, text);
        const QModelIndex changed = index(row, 0);
        Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
    }
    void remove(int row)
    {
        beginRemoveRows({}, row, row);
        m_texts.removeAt(row);
        endRemoveRows();
    }
    // Clearing is reported as a model reset rather than as a row removal.
    void clear()
    {
        beginResetModel();
        m_texts.clear();
        endResetModel();
    }

private:
    QStringList m_captions;
    TextList m_texts;
};

ReportListControl::ReportListControl(QTableView* view)
    : m_view(view), m_model(new TextListModel(view))
{
    m_view->setModel(m_model);
    m_view->setSortingEnabled(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setTabKeyNavigation(false);
    m_view->setCornerButtonEnabled(false);
    // Rows of one height, as a list's: the view keeps no geometry per row.
    QHeaderView* rows = m_view->verticalHeader();
    rows->hide();
    // Fixed, equal row heights are what let the view skip storing geometry per row.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    QHeaderView* columns = m_view->horizontalHeader();
    // A minimum size of 0 keeps small twip widths from being raised to the style's minimum.
    columns->setMinimumSectionSize(0);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

const QAbstractItemModel* ReportListControl::model() const
{
    return m_model;
}

void ReportListControl::addColumn(const QString& caption, int widthTwips)
{
    const int column = m_model->columnCount({});
    m_model->addColumn(caption);
    // For example, 1440 twips gives 96 pixels.
    m_view->setColumnWidth(column, widthTwips / 15);
}

int ReportListControl::count() const
{
    return static_cast<int>(m_model->texts().size());
}

QString ReportListControl::text(int index) const
{
    checkIndex(index, count());
    // A 1-based index of 1 reads model row 0.
    return m_model->texts().at(index - 1);
}

void ReportListControl::setText(int index, const QString& text)
{
    checkIndex(index, count());
    m_model->replace(index - 1, text);
}

void ReportListControl::add(const QString& text)
{
    // Adding inserts at row count(), which is the end of the list.
    m_model->insert(count(), text);
}

void ReportListControl::addAll(const TextList& texts)
{
    m_model->append(texts);
}

TextList ReportListControl::all() const
{
    return m_model->texts();
}

void ReportListControl::insert(int index, const QString& text)
{
    // The bound is one larger than for the other calls; index count()+1 maps to row count(), which
    // appends.
    checkIndex(index, count() + 1);
    m_model->insert(index - 1, text);
}

void ReportListControl::remove(int index)
{
    checkIndex(index, count());
    m_model->remove(index - 1);
}

void ReportListControl::clear()
{
    m_model->clear();
}

int ReportListControl::selectedIndex() const
{
    // With row selection, selecting a row selects all of its cells, so selectedRows reports it;
    // the first selected row is returned, 1-based.
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return 0;
    return selected.first().row() + 1;
}

void ReportListControl::select(int index)
{
    checkIndex(index, count());
    // setCurrentIndex moves the current row, and under single-row selection this also selects it.
    m_view->setCurrentIndex(m_model->index(index - 1, 0));
}

void ReportListControl::ensureVisible(int index)
{
    checkIndex(index, count());
    m_view->scrollTo(m_model->index(index - 1, 0));
}

int ReportListControl::itemAt(const QPoint& point) const
{
    // The point is in viewport coordinates; empty space below the last row gives an invalid index,
    // which becomes 0.
    const QModelIndex item = m_view->indexAt(point);
    return item.isValid() ? item.row() + 1 : 0;
}

int ReportListControl::firstVisible() const
{
    // The first row is probed one pixel inside the viewport's top-left corner.
    return itemAt(QPoint(1, 1));
}

int ReportListControl::lastVisible() const
{
    const int viewportHeight = m_view->viewport()->height();
    // Probes upward from the bottom edge every 4 pixels, skipping empty space below the last row;
    // it returns 0 only if no probe finds a row.
    for (int y = viewportHeight - 1; y >= 0; y -= 4) {
        if (const int index = itemAt(QPoint(1, y)))
            return index;
    }
    return 0;
}

void ReportListControl::takeFocus()
{
    m_view->setFocus();
}
