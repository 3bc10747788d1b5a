#pragma once

#include "platform/ListControl.h"

class QAbstractItemModel;
class QTableView;
class TextListModel;

// The list operations over a report-style list view (the file and folder lists). The view
// shows a model over the texts alone, so a long list costs no object per item; the view asks
// only for the rows it draws.
class ReportListControl final : public ListControl
{
public:
    explicit ReportListControl(QTableView* view);

    // Adds a column with its caption and a width in twips (15 twips to a pixel). The texts
    // show in the first.
    void addColumn(const QString& caption, int widthTwips);

    int count() const override;
    QString text(int index) const override;
    void setText(int index, const QString& text) override;
    void add(const QString& text) override;
    void addAll(const TextList& texts) override;
    TextList all() const override;
    void insert(int index, const QString& text) override;
    void remove(int index) override;
    void clear() override;
    int selectedIndex() const override;
    void select(int index) override;
    void ensureVisible(int index) override;
    int itemAt(const QPoint& point) const override;
    int firstVisible() const override;
    int lastVisible() const override;
    void takeFocus() override;

    QTableView* widget() const { return m_view; }
    // What tells of every change to the list.
    const QAbstractItemModel* model() const;

private:
    QTableView* m_view;
    TextListModel* m_model; // a child of the view
};
