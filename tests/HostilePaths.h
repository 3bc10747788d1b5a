#pragma once

#include <QDir>
#include <QFile>
#include <QtTest>

#include <utility>
#include <vector>

// Picture names that would break a path pasted into a shell, a script, a URI or a desktop's
// command language. Every desktop must get each one exactly.
inline std::vector<std::pair<const char*, QString>> hostilePictureNames()
{
    return {
        {"plain", QStringLiteral("plain.jpg")},
        {"spaces", QStringLiteral("two  spaces and one.jpg")},
        {"single quote", QStringLiteral("it's.jpg")},
        {"double quote", QStringLiteral("say \"cheese\".jpg")},
        {"backslash", QStringLiteral("back\\slash\\.jpg")},
        {"quotes with backslashes", QStringLiteral("\\\"mix\\'.jpg")},
        {"newline", QStringLiteral("first\nsecond.jpg")},
        {"command substitution", QStringLiteral("$(touch pwned)`touch pwned2`.jpg")},
        {"shell separators", QStringLiteral("a;b|c&d>e<f,g.jpg")},
        {"percent", QStringLiteral("100%25 %s %1.jpg")},
        {"variables", QStringLiteral("$HOME $mod ${X}.jpg")},
        {"non-ASCII", QStringLiteral("M\u00fcller \u5199\u771f \u2603.jpg")},
        {"line separators", QStringLiteral("a\u2028b\u2029c.jpg")},
        {"URL specials", QStringLiteral("#anchor?query=1&x.jpg")},
        {"glob", QStringLiteral("*?[a]{b,c}~.jpg")},
        {"trailing space", QStringLiteral("trailing .jpg ")},
        {"tab", QStringLiteral("tab\there.jpg")},
        {"leading dash", QStringLiteral("-rf.jpg")},
    };
}

// A "name" column with a row for each hostile picture name.
inline void addHostilePictureNames()
{
    QTest::addColumn<QString>("name");
    for (const auto& [row, name] : hostilePictureNames())
        QTest::newRow(row) << name;
}

// Creates a small picture file called `name` in `folder`; returns its absolute path.
inline QString makePicture(const QString& folder, const QString& name)
{
    QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("not really a JPEG") < 0)
        qFatal("cannot create the picture %s", qPrintable(path));
    return path;
}
