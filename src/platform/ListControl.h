#pragma once

#include "platform/TextList.h"

#include <QPoint>
#include <QString>
#include <QStringList>

// The list operations the collection logic relies on. Positions are 1-based;
// an out-of-range position throws Failure, as reading a missing list item fails.
class ListControl
{
public:
    virtual ~ListControl() = default;

    virtual int count() const = 0;
    virtual QString text(int index) const = 0;
    virtual void setText(int index, const QString& text) = 0;
    virtual void add(const QString& text) = 0;
    // Adds many items at the end in one go; into an empty list, they share the texts' block.
    virtual void addAll(const TextList& texts) = 0;
    void addMany(const QStringList& texts) { addAll(TextList::fromStringList(texts)); }
    // Adds every part's items at the end, in order, making room for them all at once.
    virtual void addParts(const QList<TextList>& parts)
    {
        TextList texts;
        texts.append(parts);
        addAll(texts);
    }
    // All the items: a copy that costs nothing until one side changes.
    virtual TextList all() const = 0;
    // Inserts so that the new item stands at index (1 ... count + 1).
    virtual void insert(int index, const QString& text) = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;
    // The selected item's position, 0 when nothing is selected.
    virtual int selectedIndex() const = 0;
    virtual void select(int index) = 0;
    virtual void ensureVisible(int index) = 0;
    // The item under a point in the list's own coordinates, 0 when none.
    virtual int itemAt(const QPoint& point) const = 0;
    // The first and last rows currently visible, 0 when none.
    virtual int firstVisible() const = 0;
    virtual int lastVisible() const = 0;
    virtual void takeFocus() = 0;

    QStringList texts() const { return all().toStringList(); }

protected:
    // Throws Failure unless 1 <= index <= last.
    static void checkIndex(int index, int last);
};

// The hidden playlist: the list operations over the texts alone. Its items are kept as the
// blocks they were added in, shared with whoever made them: built from the file list and the
// folders' pictures, it copies none of them. A change inside the items first makes them one
// block.
class StringListControl final : public ListControl
{
public:
    int count() const override { return m_ends.isEmpty() ? 0 : int(m_ends.last()); }
    QString text(int index) const override;
    void setText(int index, const QString& text) override;
    void add(const QString& text) override;
    void addAll(const TextList& texts) override;
    void addParts(const QList<TextList>& parts) override;
    TextList all() const override;
    void insert(int index, const QString& text) override;
    void remove(int index) override;
    void clear() override;
    int selectedIndex() const override { return m_selected; }
    void select(int index) override;
    void ensureVisible(int) override {}
    int itemAt(const QPoint&) const override { return 0; }
    int firstVisible() const override { return 0; }
    int lastVisible() const override { return 0; }
    void takeFocus() override {}

private:
    // The items as one block, the only one left.
    TextList& single();

    QList<TextList> m_parts; // none empty
    QList<qsizetype> m_ends; // how many items the parts up to each one hold
    int m_selected = 0;
};
