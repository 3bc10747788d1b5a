/*
 * Runs the same checks on two ListControl kinds: ReportListControl over a QTableView, and the
 * in-memory StringListControl. Each kind is filled either by one addMany call or through addParts.
 * Every data-driven slot takes its four rows from kinds(), and make() builds a fresh list for the
 * row's kind before each check. Positions are 1-based: insert and text count from 1, selectedIndex
 * reads 0 before any select, and a position out of range throws Failure without changing the list.
 * The other slots cover parts of mixed sizes, hit testing on a shown view, and column widths given
 * in twips.
 */
#include "platform/Failure.h"
#include "platform/ListControl.h"
#include "platform/widgets/ReportListControl.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

#include <memory>

// The same 1-based contract over the widget list and the in-memory playlist.
class TestListControl : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTableView> m_view;
    // Declared after m_view, so when the test object goes the list is destroyed before the view it
    // was built over.
    std::unique_ptr<ListControl> m_list;

    // Replaces both members. Kinds starting with "tree" get a new view and a report list with one
    // 6500-twip column, and the others get a playlist. Kinds ending in "in parts" go through
    // addParts, and the rest through addMany.
    void make(const QString& kind, const QStringList& items)
    {
        if (kind.startsWith(QStringLiteral("tree"))) {
            m_view = std::make_unique<QTableView>();
            auto tree = std::make_unique<ReportListControl>(m_view.get());
            tree->addColumn(QStringLiteral("Image File(s)"), 6500);
            m_list = std::move(tree);
        } else {
            m_list = std::make_unique<StringListControl>();
        }
        if (!kind.endsWith(QStringLiteral("in parts"))) {
            m_list->addMany(items);
            return;
        }
        // A part per item, the first of them empty, as a rebuild adds a folder's pictures.
        QList<TextList> parts{TextList()};
        // For a, b, c this passes four parts, the empty one and then one item each, and the list
        // must read a, b, c just as addMany would leave it.
        for (const QString& item : items)
            parts << TextList::fromStringList({item});
        m_list->addParts(parts);
    }

    static void kinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("widget list") << "tree";
        QTest::newRow("widget list, added in parts") << "tree in parts";
        QTest::newRow("playlist") << "strings";
        QTest::newRow("playlist, added in parts") << "strings in parts";
    }

private Q_SLOTS:
    // Each _data slot calls kinds(), so every check here runs four times, once for each list kind
    // and way of filling it.
    void insertAtOneThenRemoveThree_data() { kinds(); }
    void insertAtOneThenRemoveThree()
    {
        QFETCH(QString, kind);
        make(kind, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Position 1 is the front, so the list becomes new, a, b, c: a moves to 2, and removing 3
        // takes b.
        m_list->insert(1, QStringLiteral("new"));
        QCOMPARE(m_list->text(2), QStringLiteral("a"));
        m_list->remove(3);
        QCOMPARE(m_list->texts(),
                 (QStringList{QStringLiteral("new"), QStringLiteral("a"), QStringLiteral("c")}));
    }

    void insertAtTheEndAndEdit_data() { kinds(); }
    void insertAtTheEndAndEdit()
    {
        QFETCH(QString, kind);
        make(kind, {QStringLiteral("a"), QStringLiteral("b")});
        // On a two-item list, 3 is count + 1 and appends; it is the highest insert position
        // allowed.
        m_list->insert(3, QStringLiteral("c"));
        m_list->setText(1, QStringLiteral("A"));
        m_list->add(QStringLiteral("d"));
        QCOMPARE(m_list->texts(), (QStringList{QStringLiteral("A"), QStringLiteral("b"),
                                               QStringLiteral("c"), QStringLiteral("d")}));
        m_list->clear();
        QCOMPARE(m_list->count(), 0);
    }

    void positionsOutOfRangeFail_data() { kinds(); }
    void positionsOutOfRangeFail()
    {
        QFETCH(QString, kind);
        make(kind, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QVERIFY_THROWS_EXCEPTION(Failure, m_list->text(0));
        QVERIFY_THROWS_EXCEPTION(Failure, m_list->text(4));
        QVERIFY_THROWS_EXCEPTION(Failure, m_list->remove(4));
        // With three items, 4 would still append, so 5 is the first insert position past the end.
        QVERIFY_THROWS_EXCEPTION(Failure, m_list->insert(5, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(Failure, m_list->select(0));
        // None of the failing calls changed the list.
        QCOMPARE(m_list->count(), 3);
    }

    void selection_data() { kinds(); }
    void selection()
    {
        QFETCH(QString, kind);
        make(kind, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Nothing has been selected yet, which reads as 0; select(0) above threw rather than
        // clearing the selection.
        QCOMPARE(m_list->selectedIndex(), 0);
        m_list->select(3);
        QCOMPARE(m_list->selectedIndex(), 3);
        m_list->select(2);
        QCOMPARE(m_list->selectedIndex(), 2);
    }

    void aPlaylistInPartsReadsAsOneList()
    {
        // Parts of many sizes, one-byte and wide, as a rebuild of many folders makes them.
        StringListControl list;
        QList<TextList> parts;
        QStringList expected;
        // Part k holds k % 7 items, so every seventh part is empty, and the 40 parts hold 115
        // items (116 with the one added first). Every fifth part uses a wide character.
        for (int k = 0; k < 40; ++k) {
            QStringList part;
            for (int i = 0; i < k % 7; ++i)
                part << (k % 5 == 0 ? QStringLiteral("/\u65e5/%1-%2") : QStringLiteral("/p/%1-%2"))
                            .arg(k)
                            .arg(i);
            parts << TextList::fromStringList(part);
            expected << part;
        }
        list.addAll(TextList::fromStringList({QStringLiteral("/file.jpg")}));
        expected.prepend(QStringLiteral("/file.jpg"));
        list.addParts(parts);
        // The parts are the maker's to change afterwards; the list keeps what it was given.
        parts.first().append(u"/changed");
        parts[1].replace(0, u"/changed");
        QCOMPARE(list.count(), expected.size());
        for (int i = 1; i <= list.count(); ++i)
            QCOMPARE(list.text(i), expected.at(i - 1));
        QCOMPARE(list.texts(), expected);
        QVERIFY_THROWS_EXCEPTION(Failure, list.text(list.count() + 1));
        // Changes in the middle, then more parts after them.
        list.remove(3);
        expected.removeAt(2);
        // Inserting at count puts the item before the last one, hence size - 1 in expected.
        list.insert(list.count(), QStringLiteral("/in.jpg"));
        expected.insert(expected.size() - 1, QStringLiteral("/in.jpg"));
        list.addParts({TextList(), TextList::fromStringList({QStringLiteral("/last.jpg")})});
        expected << QStringLiteral("/last.jpg");
        list.add(QStringLiteral("/one more.jpg"));
        expected << QStringLiteral("/one more.jpg");
        QCOMPARE(list.texts(), expected);
        // The item added last pushed /last.jpg back to count - 1.
        QCOMPARE(list.text(list.count() - 1), QStringLiteral("/last.jpg"));
    }

    void itemUnderAPoint()
    {
        make(QStringLiteral("tree"), {});
        QStringList many;
        for (int i = 1; i <= 50; ++i)
            many << QStringLiteral("item %1").arg(i);
        m_list->addMany(many);
        m_view->resize(300, 200);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Row height is measured on the shown view, so the points fall in the middle of rows 1 and
        // 2 whatever height the style gives a row.
        const int rowHeight = m_view->visualRect(m_view->model()->index(0, 0)).height();
        QCOMPARE(m_list->itemAt(QPoint(5, rowHeight / 2)), 1);
        QCOMPARE(m_list->itemAt(QPoint(5, rowHeight + rowHeight / 2)), 2);
        QCOMPARE(m_list->firstVisible(), 1);
        const int last = m_list->lastVisible();
        // A 200-pixel-high view shows more than two of the 50 rows but not all of them.
        QVERIFY(last > 2 && last < 50);
        // Scrolling to 50 brings it to the bottom, so the first visible row moves past 1.
        m_list->ensureVisible(50);
        QCOMPARE(m_list->lastVisible(), 50);
        QVERIFY(m_list->firstVisible() > 1);
        // Below the last row there is no item.
        make(QStringLiteral("tree"), {QStringLiteral("only")});
        m_view->resize(300, 200);
        m_view->show();
        // y = 150 lies below the single row, so itemAt gives 0.
        QCOMPARE(m_list->itemAt(QPoint(5, 150)), 0);
    }

    void columnsAreSetInTwips()
    {
        QTableView tree;
        ReportListControl list(&tree);
        list.addColumn(QStringLiteral("Image Folder(s)"), 6800);
        list.addColumn(QString(), 1);
        QCOMPARE(tree.model()->columnCount(), 2);
        QCOMPARE(tree.model()->headerData(0, Qt::Horizontal), QStringLiteral("Image Folder(s)"));
        // 453 is 6800 / 15 with the fraction dropped, and the 1-twip column comes out as 0 pixels.
        QCOMPARE(tree.columnWidth(0), 453);
        QCOMPARE(tree.columnWidth(1), 0);
    }
};

QTEST_MAIN(TestListControl)
#include "tst_listcontrol.moc"
