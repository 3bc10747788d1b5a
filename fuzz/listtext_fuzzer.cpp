// The text forms the file list and the folder list are stored in (ListText). The input is read
// twice: as a stored list, split; and as one path a line, joined and split back.
#include "FuzzCheck.h"
#include "core/SettingsStore.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using fuzz::check;

namespace {
// True when the pieces occur in the text in their order, none overlapping the one before.
bool inOrderWithin(const QStringList& pieces, const QString& text)
{
    qsizetype from = 0;
    for (const QString& piece : pieces) {
        const qsizetype at = text.indexOf(piece, from);
        if (at < 0)
            return false;
        from = at + piece.size();
    }
    return true;
}

void checkSplitting(const QString& stored)
{
    const QStringList files = ListText::splitFiles(stored);
    for (const QString& file : files) {
        check(!file.isEmpty() && !file.contains(ListText::FileSeparator),
              "a file split off is neither empty nor holds the separator", stored);
    }
    check(inOrderWithin(files, stored), "the files split off are the stored text's, in order",
          stored);
    check(ListText::splitFiles(ListText::joinFiles(files)) == files,
          "the files split off, stored again, split the same", stored);

    const QStringList folders = ListText::splitFolders(stored);
    for (const QString& folder : folders) {
        check(!folder.trimmed().isEmpty() && !folder.contains(ListText::FolderSeparator),
              "a folder split off is neither blank nor holds the separator", stored);
    }
    check(inOrderWithin(folders, stored), "the folders split off are the stored text's, in order",
          stored);
    check(ListText::splitFolders(ListText::joinFolders(folders)) == folders,
          "the folders split off, stored again, split the same", stored);
}

// True when the file list can carry the file followed by another: the separator stored after
// it is the first one found. A name ending in "||MySeparator" or "||MySeparator|" lends its end
// to the separator: "x||MySeparator|" and "y" are stored as the same text as "x" and
// "|MySeparator||y", and no reading can tell the two apart.
bool carriedBeforeAnother(const QString& file)
{
    const QString followed = file + ListText::FileSeparator;
    return followed.indexOf(ListText::FileSeparator) == file.size();
}

void checkRoundTrip(const QStringList& lines)
{
    QStringList files;
    for (const QString& line : lines) {
        if (!line.isEmpty() && carriedBeforeAnother(line))
            files.append(line);
    }
    const QString storedFiles = ListText::joinFiles(files);
    check(ListText::splitFiles(storedFiles) == files,
          "files that are not empty and leave the separators alone are stored and split back",
          storedFiles);

    QStringList folders;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty() && !line.contains(ListText::FolderSeparator))
            folders.append(line);
    }
    const QString storedFolders = ListText::joinFolders(folders);
    check(ListText::splitFolders(storedFolders) == folders,
          "folders that are not blank and hold no separator are stored and split back",
          storedFolders);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A few paths show every way the separators meet; longer inputs only make each run slower.
    if (size > 1024)
        return 0;
    const QString text = fuzz::text(data, size);
    checkSplitting(text);
    checkRoundTrip(text.split(QLatin1Char('\n')));
    return 0;
}
