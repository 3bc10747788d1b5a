#pragma once

#include "platform/FileSystem.h"

// The file system through POSIX calls: one readdir pass per folder, stat only where needed.
class PosixFileSystem final : public FileSystem
{
public:
    std::optional<int> attributes(const QString& path) override;
    FolderListing listFolder(const QString& folder) override;
    std::optional<FolderStamp> folderStamp(const QString& folder) override;
    std::optional<bool> writable(const QString& path) override;
    QList<std::optional<bool>> writableIn(const QString& folder, const QStringList& names) override;
    bool fileReallyExists(const QString& path) override;
    bool pathExists(const QString& path) override;
};
