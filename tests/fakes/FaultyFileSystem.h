#pragma once

#include "platform/linux/PosixFileSystem.h"

#include <QHash>
#include <QStringList>

// The real file system, with refusals and made-up folders staged per path (root may read
// anything, and the real root is too big to walk) and a record of the folders listed.
class FaultyFileSystem final : public FileSystem
{
public:
    QHash<QString, int> listingErrors;          // folder path as asked -> error code
    QHash<QString, int> attributeOverrides;     // path as asked -> attribute value
    QHash<QString, FolderListing> fakeListings; // folder path as asked -> its entries
    QStringList listed;

    std::optional<int> attributes(const QString& path) override
    {
        if (const auto found = attributeOverrides.constFind(path); found != attributeOverrides.constEnd())
            return *found;
        return m_real.attributes(path);
    }
    FolderListing listFolder(const QString& folder) override
    {
        listed.append(folder);
        if (const auto found = listingErrors.constFind(folder); found != listingErrors.constEnd())
            return FolderListing{*found, {}};
        if (const auto found = fakeListings.constFind(folder); found != fakeListings.constEnd())
            return *found;
        return m_real.listFolder(folder);
    }
    bool fileReallyExists(const QString& path) override { return m_real.fileReallyExists(path); }
    bool pathExists(const QString& path) override { return m_real.pathExists(path); }

private:
    PosixFileSystem m_real;
};
