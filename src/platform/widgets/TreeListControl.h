#pragma once

#include "platform/ListControl.h"

class QTreeWidget;

// The list operations over a report-style QTreeWidget (the file and folder lists).
class TreeListControl final : public ListControl
{
public:
    explicit TreeListControl(QTreeWidget* tree);

    // Adds a column with its caption and a width in twips (15 twips to a pixel).
    void addColumn(const QString& caption, int widthTwips);

    int count() const override;
    QString text(int index) const override;
    void setText(int index, const QString& text) override;
    void add(const QString& text) override;
    void addMany(const QStringList& texts) override;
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

    QTreeWidget* widget() const { return m_tree; }

private:
    QTreeWidget* m_tree;
};
