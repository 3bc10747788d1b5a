#pragma once

#include "platform/linux/PosixFileSystem.h"

#include <QHash>
#include <QStringList>

// The real file system, with listing errors injected per folder (root may read anything,
// so refusals are staged here) and a record of the folders listed.
class FaultyFileSystem final : public FileSystem
{
public:
    QHash<QString, int> listingErrors; // folder path as asked -> error code
    QStringList listed;

    std::optional<int> attributes(const QString& path) override { return m_real.attributes(path); }
    FolderListing listFolder(const QString& folder) override
    {
        listed.append(folder);
        if (const auto found = listingErrors.constFind(folder); found != listingErrors.constEnd())
            return FolderListing{*found, {}};
        return m_real.listFolder(folder);
    }
    bool fileReallyExists(const QString& path) override { return m_real.fileReallyExists(path); }
    bool pathExists(const QString& path) override { return m_real.pathExists(path); }

private:
    PosixFileSystem m_real;
};
