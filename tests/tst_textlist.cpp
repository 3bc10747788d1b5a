/*
 * Drives TextList through a seeded random run of appends, inserts, replacements, removals,
 * whole-list appends and clears, and makes each edit on a plain QStringList as well. After every
 * step it compares each way of reading the list back against that QStringList. The data rows
 * change only the characters the words are drawn from: plain ASCII, Latin-1, an alphabet where a
 * wide character turns up partway through the run, and surrogates both paired and lone. A second
 * test checks that a copy keeps its contents while the original is edited, and that whole lists
 * can be appended between one-byte and wide lists in either direction.
 */
#include "platform/TextList.h"

#include <QtTest>

#include <random>

// The packed list of texts against a plain QStringList doing the same edits: every text reads
// back exactly as given, whichever characters it holds and however the list was edited.
class TestTextList : public QObject
{
    Q_OBJECT

    static void check(const TextList& list, const QStringList& expected)
    {
        // Each comparison uses a different way of reading the list: size, whole conversion,
        // per-index equality and length, joining, and equality with a list rebuilt from the
        // expected strings. A slip in any one of them fails here.
        QCOMPARE(list.size(), expected.size());
        QCOMPARE(list.toStringList(), expected);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QVERIFY(list.equals(i, expected.at(i)));
            // lengthAt must count UTF-16 units as QString::size does, so a text holding only
            // U+1F600 gives 2 and one holding only the lone half 0xD800 gives 1.
            QCOMPARE(list.lengthAt(i), expected.at(i).size());
        }
        QCOMPARE(list.join(u"||"), expected.join(QStringLiteral("||")));
        QVERIFY(list == TextList::fromStringList(expected));
    }

private Q_SLOTS:
    void editsReadBackExactly_data()
    {
        QTest::addColumn<QString>("alphabet");
        QTest::newRow("ASCII paths") << QStringLiteral("/ab.jpg 0");
        QTest::newRow("Latin-1") << QStringLiteral("/aé ÿ\u00a0");
        // U+65E5 is the only character beyond Latin-1, one of ten to draw from, so early words are
        // often all narrow and the first wide word arrives only partway through the run.
        QTest::newRow("widening midway") << QStringLiteral("/abcdefgh\u65e5");
        // alphabet.at draws single UTF-16 units, so the emoji's two halves are also drawn
        // separately. Words therefore hold lone halves and pairs formed by chance, such as 0xD800
        // followed by 0xDFFF.
        QTest::newRow("outside the BMP and lone halves")
            << QStringLiteral("/a\U0001F600") + QChar(0xD800) + QChar(0xDFFF);
    }
    void editsReadBackExactly()
    {
        QFETCH(QString, alphabet);
        // With a fixed seed and the same standard library, each run replays the same edits, so the
        // step named in a failure can be reproduced.
        std::mt19937 random(7);
        // Returns a value in 0 to n-1 and needs n of at least 1. That is why insert draws from n +
        // 1 and the other edits check n > 0 first.
        const auto pick = [&](qsizetype n) {
            return static_cast<qsizetype>(
                std::uniform_int_distribution<qsizetype>(0, n - 1)(random));
        };
        const auto word = [&] {
            QString text;
            // Lengths run from 0 to 11, so about one word in twelve is empty.
            const qsizetype length = pick(12);
            for (qsizetype i = 0; i < length; ++i)
                text += alphabet.at(pick(alphabet.size()));
            return text;
        };
        TextList list;
        QStringList expected;
        for (int step = 0; step < 600; ++step) {
            const qsizetype n = expected.size();
            // Appends and removals each take two ninths of the steps, and the other five cases one
            // ninth each. The last ninth clears the list only on a further one-in-twenty draw and
            // otherwise leaves it unchanged.
            switch (pick(9)) {
            case 0:
            case 1: {
                const QString text = word();
                list.append(text);
                expected.append(text);
                break;
            }
            case 2: {
                // at may equal n, which inserts at the end.
                const qsizetype at = pick(n + 1);
                const QString text = word();
                list.insert(at, text);
                expected.insert(at, text);
                break;
            }
            case 3:
                if (n > 0) {
                    const qsizetype at = pick(n);
                    const QString text = word();
                    list.replace(at, text);
                    expected.replace(at, text);
                }
                break;
            case 4:
            case 5:
                if (n > 0) {
                    const qsizetype at = pick(n);
                    list.removeAt(at);
                    expected.removeAt(at);
                }
                break;
            case 6: {
                const QStringList more{word(), word()};
                list.append(TextList::fromStringList(more));
                expected.append(more);
                break;
            }
            case 7: {
                // Parts, empty ones among them, and while it is short the list itself: that part
                // shares the block the list is growing.
                const QStringList more{word(), word(), word()};
                // Each self-append roughly doubles the list, for example 39 entries become 39 + 39
                // + 3 = 81, so it is allowed only below 40 to keep the list's size bounded.
                const bool itself = n < 40;
                list.append(QList<TextList>{TextList(), TextList::fromStringList(more.mid(0, 1)),
                                            itself ? list : TextList(), TextList(),
                                            TextList::fromStringList(more.mid(1))});
                // The order must match the TextList's: the first word, then the list as it stood
                // before this step, then the other two words. The right-hand side is built in full
                // before += changes expected.
                expected += more.mid(0, 1) + (itself ? expected : QStringList()) + more.mid(1);
                break;
            }
            default:
                if (pick(20) == 0) {
                    list.clear();
                    expected.clear();
                }
                break;
            }
            // Checking after every step, not only at the end, ties a failure to the edit that
            // caused it.
            check(list, expected);
            // QCOMPARE and QVERIFY inside check return only from check, so this test must ask
            // whether a check failed before it can stop and report the step.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after step %1").arg(step)));
        }
    }

    void aCopyKeepsWhatItWasWhileTheOriginalChanges()
    {
        // A snapshot taken for saving must not see the edits made after it.
        TextList list = TextList::fromStringList({QStringLiteral("/a"), QStringLiteral("/b")});
        const TextList before = list;
        // The list goes from [/a,/b] to [/c,/b], then to [/c,日,/b], then to [/c,日]. One of these
        // edits brings in a character beyond Latin-1, and all of them happen after the copy was
        // taken.
        list.replace(0, QStringLiteral("/c"));
        list.insert(1, QStringLiteral("/\u65e5"));
        list.removeAt(2);
        check(before, {QStringLiteral("/a"), QStringLiteral("/b")});
        check(list, {QStringLiteral("/c"), QStringLiteral("/\u65e5")});

        // Appended whole, in either direction between one-byte and wide lists.
        TextList wide = TextList::fromStringList({QStringLiteral("/\u65e5")});
        wide.append(before);
        check(wide, {QStringLiteral("/\u65e5"), QStringLiteral("/a"), QStringLiteral("/b")});
        // narrow starts as a copy of before, so appending to it must not reach before, which is
        // checked again just below.
        TextList narrow = before;
        narrow.append(list);
        check(narrow, {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c"),
                       QStringLiteral("/\u65e5")});
        check(before, {QStringLiteral("/a"), QStringLiteral("/b")});
        QVERIFY(!before.contains(u"/c"));
        QVERIFY(narrow.contains(u"/\u65e5"));
    }
};

QTEST_GUILESS_MAIN(TestTextList)
#include "tst_textlist.moc"
