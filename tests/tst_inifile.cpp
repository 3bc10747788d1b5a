/*
 * Checks the INI reader and writer against QSettings, which reads and writes the same files.
 * Values are stored with IniFile::store into a parsed IniFile::Document and read back by both
 * IniFile::parse and QSettings. The written bytes must equal what QSettings writes for the same
 * key. Other checks cover spellings QSettings accepts but never writes, damaged text, and storing
 * into an existing file while keeping every other byte. Every key goes in the group named by
 * kGroup.
 */
#include "core/SettingsStore.h"
#include "platform/linux/IniFile.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

using IniFile::Values;

namespace {
// Every key in these checks is stored under this section header.
const QString kGroup = QStringLiteral("Pictavo");

// An empty array also comes back if the file cannot be opened.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when the whole array is written over a truncated file.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The value of one key of a text, as our reader gives it.
std::optional<QString> ourRead(const QByteArray& text, const QString& key)
{
    // Our reader reads through the same parse a store starts from. A found entry may still hold no
    // value, which is returned as nullopt.
    const IniFile::Document document = IniFile::parse(text, kGroup);
    const IniFile::Entry* entry = document.find(key);
    return entry ? entry->value : std::nullopt;
}

QString stored(const QString& key, const QString& value)
{
    // A document parsed from no text, with one key stored into an empty original. This is a new
    // file's whole text.
    IniFile::Document document = IniFile::parse({}, kGroup);
    return QString::fromUtf8(IniFile::store({}, document, {{key, value}}, kGroup));
}
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts the files made so far in this run. Each new path uses the next number.
    int m_files = 0;

    // A file name not used before in this run: QSettings keeps what it read of a file and only
    // looks again when its size or time changed, which a quick rewrite may not show.
    QString freshPath() { return m_dir.filePath(QStringLiteral("%1.ini").arg(++m_files)); }

    // What QSettings reads from text: the value as text, or nothing for an invalid QVariant.
    std::optional<QString> qsettingsRead(const QByteArray& text, const QString& key)
    {
        const QString path = freshPath();
        // A visible marker is returned instead of nullopt, so a failed write shows up as a
        // mismatch rather than looking like a missing value.
        if (!writeBytes(path, text))
            return QStringLiteral("<not written>");
        const QSettings settings(path, QSettings::IniFormat);
        const QVariant value = settings.value(kGroup + QLatin1Char('/') + key);
        // QSettings gives an invalid QVariant for a missing key or an @Invalid() value. Both map
        // to nullopt, which is how our reader reports them.
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    }

    // The file QSettings writes for one key of [Pictavo].
    QByteArray qsettingsWrites(const QString& key, const QString& value)
    {
        // The inner scope ends the QSettings object before the file is read. Its destructor writes
        // the pending value, so the bytes read include the key.
        const QString path = freshPath();
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(kGroup + QLatin1Char('/') + key, value);
        }
        return fileBytes(path);
    }

private Q_SLOTS:
    void hostileValuesAreStoredAsQSettingsStoresThem_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QString controls;
        // All C0 control characters from 1 to 0x1F, with DEL added. NUL gets a row of its own.
        for (char16_t c = 1; c < 0x20; ++c)
            controls += QChar(c);
        controls += QChar(0x7F);

        QTest::newRow("semicolons") << Key::Listview5 << QStringLiteral("/a/;/b/;");
        QTest::newRow("commas") << Key::Text1 << QStringLiteral("a,b, c");
        QTest::newRow("equals") << Key::Text1 << QStringLiteral("x=1");
        QTest::newRow("quotes and backslashes")
            << Key::Text1 << QStringLiteral("say \"hi\" to C:\\dir\\");
        QTest::newRow("leading and trailing spaces") << Key::Text1 << QStringLiteral("  pad  ");
        QTest::newRow("only spaces") << Key::Text1 << QStringLiteral("   ");
        QTest::newRow("tabs at the ends") << Key::Text1 << QStringLiteral("\ta b\t");
        QTest::newRow("control characters") << Key::Text1 << controls;
        // A control character followed by a letter that is a hex digit. This checks that the
        // letter after each escaped character is read as itself, not as more of the escape.
        QTest::newRow("a hex digit after an escape")
            << Key::Text1
            << (QString(QChar(1)) + QStringLiteral("F") + QChar(2) + QStringLiteral("a9"));
        QTest::newRow("line breaks") << Key::Text1 << QStringLiteral("one\ntwo\r\nthree\r");
        // NUL in the middle and at the end, once followed by a digit that could be read as part of
        // an escape.
        QTest::newRow("NUL characters")
            << Key::Snapshot << (QStringLiteral("a") + QChar(0) + QStringLiteral("1b") + QChar(0));
        QTest::newRow("non-ASCII letters")
            << Key::LastFolder << QStringLiteral("/home/zoë/Фото/日本の写真 €/");
        QTest::newRow("outside the basic plane") << Key::Text1 << QStringLiteral("😀 🖼️");
        // A leading @ marks QSettings' typed forms. These rows make sure plain text that starts
        // with @ stays plain text.
        QTest::newRow("a leading @") << Key::Text1 << QStringLiteral("@home");
        QTest::newRow("a leading @@") << Key::Text1 << QStringLiteral("@@x");
        QTest::newRow("a typed form's spelling") << Key::Text1 << QStringLiteral("@String(x)");
        QTest::newRow("the invalid form's spelling") << Key::Text1 << QStringLiteral("@Invalid()");
        QTest::newRow("empty") << Key::Text1 << QString();
        QTest::newRow("percent signs and brackets")
            << Key::Text1 << QStringLiteral("%20 [Pictavo] #x ;y");
        QTest::newRow("a key with spaces") << Key::WeeklyTime << QStringLiteral("12:30:00");
        // The key itself carries the characters INI reserves, and letters outside ASCII, so key
        // escaping is checked as well as value escaping.
        QTest::newRow("a key with symbols and letters")
            << QStringLiteral("a=b;c,d\"e[f]% Ünï ключ") << QStringLiteral("1");

        // 200 KB of the list's form, every file name hostile.
        QStringList files;
        // File names are added until the joined list reaches at least 200,000 characters. Every
        // name carries spaces, =, commas, quotes, semicolons, brackets, a backslash, @ and a tab.
        for (int i = 0; files.join(ListText::FileSeparator).size() < 200'000; ++i) {
            files << QStringLiteral("/home/zoë/my pics/x=%1, \"q\"; [b] \\back @ \t.jpg").arg(i);
        }
        QTest::newRow("200 KB of file names") << Key::ImageFiles << ListText::joinFiles(files);
    }
    void hostileValuesAreStoredAsQSettingsStoresThem()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        IniFile::Document document = IniFile::parse({}, kGroup);
        // Stored into an empty file, this gives the whole text of a file holding only this key.
        const QByteArray ours = IniFile::store({}, document, {{key, value}}, kGroup);

        // Our reader and QSettings must both read back exactly the value that was stored.
        QCOMPARE(ourRead(ours, key), value);
        QCOMPARE(qsettingsRead(ours, key), value);
        // The same bytes as QSettings writes, so each reads what the other wrote.
        QCOMPARE(ours, qsettingsWrites(key, value));

        // Rewritten where it stands in a file that holds more.
        const QByteArray before =
            "[Other]\nx=1\n\n[Pictavo]\nText0=0\n" + IniFile::escapedKey(key) + "=old\nText9=9\n";
        // The key is written with the same escaping the store uses, so the parse finds the old
        // entry and the store rewrites it in place rather than adding a second one.
        document = IniFile::parse(before, kGroup);
        const QByteArray after = IniFile::store(before, document, {{key, value}}, kGroup);
        QCOMPARE(ourRead(after, key), value);
        QCOMPARE(qsettingsRead(after, key), value);
        // A neighbour after the rewritten line must read as before.
        QCOMPARE(qsettingsRead(after, QStringLiteral("Text9")), QStringLiteral("9"));
    }

    void randomTextRoundTrips()
    {
        // Characters that the escaping treats each in its own way.
        QStringList alphabet;
        for (const QChar c : QStringLiteral("aF9 \t\n\r;,=\"\\@#[]%x0é日"))
            alphabet << c;
        alphabet << QString(QChar(0)) << QString(QChar(1)) << QString(QChar(0x1F))
                 << QString(QChar(0x7F)) << QStringLiteral("😀");
        // The fixed seed makes every run draw the same values, so a failure repeats.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 3000; ++round) {
            QString value;
            // Lengths run from 0 to 11, so empty values are drawn too.
            const int length = int(random.bounded(12));
            for (int i = 0; i < length; ++i)
                value += alphabet.at(int(random.bounded(int(alphabet.size()))));
            const std::optional<QString> back =
                IniFile::unescapedValue(IniFile::escapedValue(value));
            // The failure message is percent-encoded, so control characters and NUL can be read in
            // the log.
            QVERIFY2(back == value, value.toUtf8().toPercentEncoding().constData());
            // Comparing bytes with QSettings writes a file, so it is done only every 20th round,
            // 150 times in all.
            if (round % 20 == 0) {
                QCOMPARE(stored(QStringLiteral("k"), value).toUtf8(),
                         qsettingsWrites(QStringLiteral("k"), value));
            }
        }
    }

    // Values spelled in ways QSettings never writes but reads: ours reads them the same.
    void spellingsReadAsQSettingsReadsThem_data()
    {
        QTest::addColumn<QByteArray>("spelling");
        QTest::newRow("blanks around") << QByteArray("  spaced out \t");
        QTest::newRow("quoted with more after") << QByteArray("\"quoted\"  rest ");
        QTest::newRow("quoted blanks kept") << QByteArray("\"  in quotes  \"");
        QTest::newRow("hex escapes") << QByteArray("\\x41\\x42c\\x263a!");
        QTest::newRow("octal escapes") << QByteArray("\\101\\0\\7x");
        QTest::newRow("unknown escapes dropped") << QByteArray("a\\qb\\?\\'");
        QTest::newRow("a list") << QByteArray("a, b");
        QTest::newRow("an empty second item") << QByteArray("a,");
        QTest::newRow("an invalid value") << QByteArray("@Invalid()");
        QTest::newRow("a byte array") << QByteArray("@ByteArray(abc)");
        QTest::newRow("a string with NUL") << QByteArray("@String(a\\0b)");
        QTest::newRow("an escaped @") << QByteArray("@@x");
        QTest::newRow("a lone @") << QByteArray("@x");
        QTest::newRow("a comment after") << QByteArray("a ; the rest is a comment");
        QTest::newRow("quoted semicolons") << QByteArray("\"a;b\"");
        QTest::newRow("a backslash ends it") << QByteArray("abc  \\x");
        QTest::newRow("UTF-8") << QByteArray("zoë 日本");
        QTest::newRow("byte order marks") << QByteArray("\xEF\xBB\xBF"
                                                        "a\xEF\xBB\xBF\\n\xEF\xBB\xBF");
        QTest::newRow("a byte order mark after an escape")
            << QByteArray("\\t\xEF\xBB\xBF\\\"\xEF\xBB\xBF"
                          "b");
        QTest::newRow("nothing") << QByteArray("");
    }
    void spellingsReadAsQSettingsReadsThem()
    {
        QFETCH(QByteArray, spelling);
        // The spelling becomes the value of k in one [Pictavo] section, ending with a line break.
        const QByteArray text = "[Pictavo]\nk=" + spelling + "\n";
        // Every spelling here is one QSettings accepts, so none may mark the text damaged.
        QVERIFY(!IniFile::parse(text, kGroup).damaged);
        QCOMPARE(ourRead(text, QStringLiteral("k")), qsettingsRead(text, QStringLiteral("k")));
    }

    void damageIsFoundAnywhere_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("damaged");
        // Rows marked false are unusual but allowed layouts. Damage must not be reported for them.
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("a byte order mark")
            << QByteArray("\xEF\xBB\xBF[Pictavo]\nText1=1\n") << false;
        QTest::newRow("comments and blank lines")
            << QByteArray("; one\n# two\n\n   \n\t; three\n[Pictavo]\n# four\nText1=1\n") << false;
        QTest::newRow("CR LF line breaks") << QByteArray("[Pictavo]\r\nText1=1\r\n\r\n") << false;
        QTest::newRow("keys before any section") << QByteArray("a=1\n[Pictavo]\n") << false;
        QTest::newRow("blanks around a header and a key")
            << QByteArray("  [ Pictavo ]  ; note\n  Text1 = 1 \n") << false;
        QTest::newRow("a comment after a value") << QByteArray("[X]\nk=v ; \"note\n") << false;
        QTest::newRow("quoted and escaped") << QByteArray("[X]\nk=\"a;b\" \\\" \\x41\n") << false;
        QTest::newRow("no line break at the end") << QByteArray("[X]\nk=v") << false;

        // From here on, each row holds a single fault somewhere in the text.
        QTest::newRow("a line without =") << QByteArray("[X]\nsome words\n") << true;
        QTest::newRow("a header without ]") << QByteArray("[X\nk=v\n") << true;
        QTest::newRow("more after a header") << QByteArray("[X] and more\n") << true;
        QTest::newRow("a quote left open") << QByteArray("[X]\nk=\"open\nj=1\n") << true;
        QTest::newRow("a backslash ending a line") << QByteArray("[X]\nk=a\\\nb\n") << true;
        QTest::newRow("an empty key") << QByteArray("[X]\n=v\n") << true;
        // The explicit length of 10 keeps the NUL and the bytes after it. Without it the array
        // would end at the NUL.
        QTest::newRow("a NUL byte") << QByteArray("[X]\nk=a\0b\n", 10) << true;
        QTest::newRow("a control character") << QByteArray("[X]\nk=a\x01z\n") << true;
        QTest::newRow("not UTF-8") << QByteArray("[X]\nk=\xFF\xFE\n") << true;
        // A byte order mark is allowed only at the very start of the text.
        QTest::newRow("a byte order mark later on")
            << QByteArray("[X]\n\xEF\xBB\xBF[Pictavo]\n") << true;
    }
    void damageIsFoundAnywhere()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, damaged);
        QCOMPARE(IniFile::parse(text, kGroup).damaged, damaged);
    }

    void aDamagedTextStillGivesItsGoodValues()
    {
        const QByteArray text = "[Pictavo]\nText1=7\nsome junk\nWeekly=Friday\n"
                                "[Pictavo\nText2=5\n"     // no longer in [Pictavo]
                                "[Pictavo]\nText3=\"x\n"; // open quote
        // Damaged lines are skipped. Text2 is lost because the broken header ends the [Pictavo]
        // section, and Text3 is lost to its open quote.
        const IniFile::Document document = IniFile::parse(text, kGroup);
        QVERIFY(document.damaged);
        QStringList keys;
        // An entry with no value would show as "-". None is expected, since only the two good keys
        // remain.
        for (const IniFile::Entry& entry : document.entries)
            keys << entry.key + QLatin1Char('=') + entry.value.value_or(QStringLiteral("-"));
        QCOMPARE(keys, (QStringList{QStringLiteral("Text1=7"), QStringLiteral("Weekly=Friday")}));
    }

    void storingKeepsEveryOtherByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("values"); // key=value|key=value...
        QTest::addColumn<QByteArray>("after");
        // New keys are escaped as QSettings escapes them: the space in "Image Files" becomes %20.
        QTest::newRow("an empty file") << QByteArray() << QStringLiteral("Text1=1|Image Files=a")
                                       << QByteArray("[Pictavo]\nText1=1\nImage%20Files=a\n");
        QTest::newRow("a key rewritten where it stands")
            << QByteArray("[A]\nx=1\n\n[Pictavo]\nText1=1\nText2=2\n\n[B]\n; b\ny=2\n")
            << QStringLiteral("Text1=9")
            << QByteArray("[A]\nx=1\n\n[Pictavo]\nText1=9\nText2=2\n\n[B]\n; b\ny=2\n");
        // Text1 is rewritten where it stands. Text2 and Text3 follow the section's last key in the
        // order given, ahead of the comment and the blank line.
        QTest::newRow("new keys after the section's last line")
            << QByteArray("[Pictavo]\nText1=1\n; note\n\n[B]\ny=2\n")
            << QStringLiteral("Text2=2|Text1=0|Text3=3")
            << QByteArray("[Pictavo]\nText1=0\nText2=2\nText3=3\n; note\n\n[B]\ny=2\n");
        QTest::newRow("a section with no keys yet")
            << QByteArray("[Pictavo]\n[B]\ny=2\n") << QStringLiteral("Text1=1")
            << QByteArray("[Pictavo]\nText1=1\n[B]\ny=2\n");
        QTest::newRow("no such section yet")
            << QByteArray("[A]\nx=1\n") << QStringLiteral("Text1=1")
            << QByteArray("[A]\nx=1\n\n[Pictavo]\nText1=1\n");
        QTest::newRow("no line break at the end")
            << QByteArray("[Pictavo]\nText1=1") << QStringLiteral("Text2=2")
            << QByteArray("[Pictavo]\nText1=1\nText2=2\n");
        QTest::newRow("no line break, no section")
            << QByteArray("[A]\nx=1") << QStringLiteral("Text1=1")
            << QByteArray("[A]\nx=1\n\n[Pictavo]\nText1=1\n");
        QTest::newRow("CR LF line breaks")
            << QByteArray("[Pictavo]\r\nText1=1\r\n") << QStringLiteral("Text1=2|Text2=3")
            << QByteArray("[Pictavo]\r\nText1=2\r\nText2=3\r\n");
        // The new value is quoted because of its semicolon, and the comment after it is kept.
        QTest::newRow("a comment after the value")
            << QByteArray("[Pictavo]\nText1=1 ; note\n") << QStringLiteral("Text1=a;b")
            << QByteArray("[Pictavo]\nText1=\"a;b\"; note\n");
        // With the section and key both doubled, only the last Text1 is rewritten, and the new key
        // goes into the last [Pictavo].
        QTest::newRow("the last of a doubled key and section")
            << QByteArray("[Pictavo]\nText1=1\n[B]\n[Pictavo]\nText1=2\n")
            << QStringLiteral("Text1=3|Text2=4")
            << QByteArray("[Pictavo]\nText1=1\n[B]\n[Pictavo]\nText1=3\nText2=4\n");
        QTest::newRow("only a byte order mark")
            << QByteArray("\xEF\xBB\xBF") << QStringLiteral("Text1=1")
            << QByteArray("\xEF\xBB\xBF[Pictavo]\nText1=1\n");
        // The indentation is kept, while the blanks around = and after the value are dropped.
        QTest::newRow("indented, blanks around =")
            << QByteArray("[Pictavo]\n  Text1 = 1 \n") << QStringLiteral("Text1=2")
            << QByteArray("[Pictavo]\n  Text1=2\n");
        // A key found under its unescaped spelling is rewritten under the escaped one.
        QTest::newRow("a key spelled unescaped")
            << QByteArray("[Pictavo]\nImage Files=a\n") << QStringLiteral("Image Files=b")
            << QByteArray("[Pictavo]\nImage%20Files=b\n");
        // When one key is stored twice in a single call, only the last value is written.
        QTest::newRow("the same key twice in one go")
            << QByteArray() << QStringLiteral("Text1=1|Text1=2")
            << QByteArray("[Pictavo]\nText1=2\n");
    }
    void storingKeepsEveryOtherByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, values);
        QFETCH(QByteArray, after);
        Values pairs;
        // Each pair splits at its first =, so a value may itself contain = or ;.
        for (const QString& pair : values.split(QLatin1Char('|'))) {
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            pairs.append({pair.left(equals), pair.mid(equals + 1)});
        }
        IniFile::Document document = IniFile::parse(before, kGroup);
        QVERIFY(!document.damaged);
        // The store also updates the document to match the text it returns.
        const QByteArray text = IniFile::store(before, document, pairs, kGroup);
        QCOMPARE(text, after);
        // What the store says the text holds now is what reading it gives.
        QCOMPARE(document, IniFile::parse(text, kGroup));
        // QSettings must read each stored key as the updated document holds it.
        for (const auto& [key, value] : std::as_const(pairs))
            QCOMPARE(qsettingsRead(text, key), document.find(key)->value);
    }
};

// No window is needed, so the checks run without a GUI application.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
