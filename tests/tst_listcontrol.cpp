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
    std::unique_ptr<ListControl> m_list;

    void make(const QString& kind, const QStringList& items)
    {
        if (kind == QStringLiteral("tree")) {
            m_view = std::make_unique<QTableView>();
            auto tree = std::make_unique<ReportListControl>(m_view.get());
            tree->addColumn(QStringLiteral("Image File(s)"), 6500);
            m_list = std::move(tree);
        } else {
            m_list = std::make_unique<StringListControl>();
        }
        m_list->addMany(items);
    }

    static void kinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("widget list") << "tree";
        QTest::newRow("playlist") << "strings";
    }

private Q_SLOTS:
    void insertAtOneThenRemoveThree_data() { kinds(); }
    void insertAtOneThenRemoveThree()
    {
        QFETCH(QString, kind);
        make(kind, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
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
        QVERIFY_THROWS_EXCEPTION(Failure, m_list->insert(5, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(Failure, m_list->select(0));
        QCOMPARE(m_list->count(), 3);
    }

    void selection_data() { kinds(); }
    void selection()
    {
        QFETCH(QString, kind);
        make(kind, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QCOMPARE(m_list->selectedIndex(), 0);
        m_list->select(3);
        QCOMPARE(m_list->selectedIndex(), 3);
        m_list->select(2);
        QCOMPARE(m_list->selectedIndex(), 2);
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
        const int rowHeight = m_view->visualRect(m_view->model()->index(0, 0)).height();
        QCOMPARE(m_list->itemAt(QPoint(5, rowHeight / 2)), 1);
        QCOMPARE(m_list->itemAt(QPoint(5, rowHeight + rowHeight / 2)), 2);
        QCOMPARE(m_list->firstVisible(), 1);
        const int last = m_list->lastVisible();
        QVERIFY(last > 2 && last < 50);
        m_list->ensureVisible(50);
        QCOMPARE(m_list->lastVisible(), 50);
        QVERIFY(m_list->firstVisible() > 1);
        // Below the last row there is no item.
        make(QStringLiteral("tree"), {QStringLiteral("only")});
        m_view->resize(300, 200);
        m_view->show();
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
        QCOMPARE(tree.columnWidth(0), 453);
        QCOMPARE(tree.columnWidth(1), 0);
    }
};

QTEST_MAIN(TestListControl)
#include "tst_listcontrol.moc"
