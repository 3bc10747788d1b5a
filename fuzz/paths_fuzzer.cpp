// The path rules (Paths.h): the tidying of glued paths, the folder with its separator, and the
// folder names the file-name encoding cannot carry. The input is a path.
#include "FuzzCheck.h"
#include "collection/Paths.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using fuzz::check;

namespace {
// The tidying told by runs of separators: at the start, two or more stay two; anywhere else a
// run of k becomes (k + 1) / 2, as a single pass over pairs leaves it.
QString tidiedByRuns(const QString& path)
{
    QString out;
    qsizetype i = 0;
    while (i < path.size()) {
        if (path[i] != Paths::Separator) {
            out += path[i++];
            continue;
        }
        qsizetype run = 0;
        while (i + run < path.size() && path[i + run] == Paths::Separator)
            ++run;
        const qsizetype kept = i == 0 && run >= 2 ? 2 : (run + 1) / 2;
        out += QString(kept, Paths::Separator);
        i += run;
    }
    return out;
}

QString withoutSeparators(QString path)
{
    return path.remove(Paths::Separator);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::text(data, size);

    const QString tidied = Paths::FixDoubleBackslashes(path);
    check(tidied == tidiedByRuns(path), "each run of separators is halved, the start kept at two",
          path);
    check(withoutSeparators(tidied) == withoutSeparators(path), "only separators are taken out",
          path);
    check(tidied.size() <= path.size(), "tidying never lengthens a path", path);
    if (!path.contains(QStringLiteral("///")))
        check(!QStringView(tidied).mid(1).contains(QStringLiteral("//")),
              "without runs of three, no doubled separator is left past the start", path);
    check(path.startsWith(QStringLiteral("//")) == tidied.startsWith(QStringLiteral("//")),
          "a network path stays one, and no other path becomes one", path);

    const QString folder = Paths::withSeparator(path);
    check(folder.endsWith(Paths::Separator), "a folder ends with a separator", path);
    check(Paths::isRoot(path) ? folder == path : folder.chopped(1) == path,
          "the folder is the path with a separator", path);
    check(!folder.startsWith(QStringLiteral("//")) || path.startsWith(QStringLiteral("//")),
          "the root gives no network path", path);

    // The characters Unicode calls control characters (U+0000 to U+001F, U+007F to U+009F),
    // and "?"; a name of two parts has one when a part has.
    bool invalid = false;
    for (const QChar c : path)
        invalid = invalid || c.category() == QChar::Other_Control || c == QLatin1Char('?');
    check(Paths::HasInvalidChars(path) == invalid, "control characters and ? are invalid", path);
    const qsizetype half = path.size() / 2;
    check(Paths::HasInvalidChars(path) ==
              (Paths::HasInvalidChars(path.left(half)) || Paths::HasInvalidChars(path.mid(half))),
          "a name has an invalid character when one of its parts has", path);
    return 0;
}
