#pragma once

#include "platform/linux/PosixFileSystem.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTest>

#include <algorithm>

// The real file system, with refusals and made-up folders staged per path (root may read
// anything, and the real root is too big to walk) and a record of the folders listed.
class FaultyFileSystem final : public FileSystem
{
public:
    QHash<QString, ListingError> listingErrors; // folder path as asked -> its error
    QHash<QString, int> attributeOverrides;     // path as asked -> attribute value
    QHash<QString, FolderListing> fakeListings; // folder path as asked -> its entries
    QStringList listed;
    QStringList askedWritable; // paths as asked
    // False: listings do not tell which real folder they read, as where the platform cannot.
    bool tellsIdentity = true;
    // A walk that goes round would list for ever (or until the test's time-out): past this
    // many listings the test fails at once, and every further folder is missing, which ends
    // the walk.
    qsizetype listingLimit = 1000;

    std::optional<int> attributes(const QString& path) override
    {
        if (const auto found = attributeOverrides.constFind(path);
            found != attributeOverrides.constEnd())
            return *found;
        return m_real.attributes(path);
    }
    FolderListing listFolder(const QString& folder) override
    {
        listed.append(folder);
        if (listed.size() > listingLimit) {
            if (listed.size() == listingLimit + 1)
                QTest::qFail(qPrintable(QStringLiteral("more than %1 folders listed, the last %2: "
                                                       "the walk goes round")
                                            .arg(listingLimit)
                                            .arg(folder)),
                             __FILE__, __LINE__);
            return FolderListing{ListingError::PathNotFound, {}, {}};
        }
        if (const auto found = listingErrors.constFind(folder); found != listingErrors.constEnd())
            return FolderListing{*found, {}, {}};
        FolderListing listing = m_real.listFolder(folder);
        if (const auto found = fakeListings.constFind(folder); found != fakeListings.constEnd())
            listing = *found;
        if (!tellsIdentity)
            listing.identity.reset();
        // A listing tells what it knows of each entry, staged values included.
        const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        for (FolderEntry& entry : listing.entries) {
            const int staged =
                attributeOverrides.value(base + entry.name + QLatin1Char('/'),
                                         attributeOverrides.value(base + entry.name, -1));
            if (staged >= 0)
                entry.knownAttributes = staged & ~Attr::ReadOnly;
            else if (entry.knownAttributes == 0)
                entry.knownAttributes =
                    entry.kind == FolderEntry::Kind::Folder ? Attr::Directory : Attr::Archive;
        }
        return listing;
    }
    std::optional<FolderStamp> folderStamp(const QString& folder) override
    {
        // What is staged changes with the test, not on disk: a folder with a staged listing,
        // refusal or folder value is never vouched for. (A file's value is not in the listing.)
        const auto staged = [&](const QString& path) {
            return path.startsWith(folder) &&
                   (path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir());
        };
        if (fakeListings.contains(folder) || listingErrors.contains(folder) ||
            std::any_of(attributeOverrides.keyBegin(), attributeOverrides.keyEnd(), staged))
            return std::nullopt;
        return m_real.folderStamp(folder);
    }
    std::optional<bool> writable(const QString& path) override
    {
        askedWritable.append(path);
        if (const auto found = attributeOverrides.constFind(path);
            found != attributeOverrides.constEnd())
            return !(*found & Attr::ReadOnly);
        return m_real.writable(path);
    }
    QList<std::optional<bool>> writableIn(const QString& folder, const QStringList& names) override
    {
        // The real folder-wide answers, with what a test staged in their place.
        QList<std::optional<bool>> answers = m_real.writableIn(folder, names);
        for (qsizetype i = 0; i < names.size(); ++i) {
            askedWritable.append(folder + QLatin1Char('/') + names.at(i));
            if (const auto found = attributeOverrides.constFind(askedWritable.last());
                found != attributeOverrides.constEnd())
                answers[i] = !(*found & Attr::ReadOnly);
        }
        return answers;
    }
    bool fileReallyExists(const QString& path) override { return m_real.fileReallyExists(path); }
    bool pathExists(const QString& path) override { return m_real.pathExists(path); }

private:
    PosixFileSystem m_real;
};
