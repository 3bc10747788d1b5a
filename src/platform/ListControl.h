#pragma once

#include <QByteArray>
#include <QList>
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
    // Adds many items at the end in one go.
    virtual void addMany(const QStringList& texts) = 0;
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

    QStringList texts() const
    {
        QStringList all;
        all.reserve(count());
        for (int i = 1; i <= count(); ++i)
            all.append(text(i));
        return all;
    }

protected:
    // Throws Failure unless 1 <= index <= last.
    static void checkIndex(int index, int last);
};

// The hidden playlist: the list operations over plain strings, no widget per item. The
// texts are kept as UTF-8, which halves what a long playlist of paths costs.
class StringListControl final : public ListControl
{
public:
    int count() const override { return static_cast<int>(m_items.size()); }
    QString text(int index) const override;
    void setText(int index, const QString& text) override;
    void add(const QString& text) override;
    void addMany(const QStringList& texts) override;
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
    QList<QByteArray> m_items;
    int m_selected = 0;
};
