/*
 * Finds the shipped files by probing for none.ico, first beside the executable, then at the
 * install's relative path, and otherwise falls back to the executable's folder.
 */
#include "platform/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {
// One file every layout ships, and that the program cannot do without.
bool holdsProgramFiles(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/none.ico")).isFile();
}
} // namespace

QString programFilesFolder(const QString& executableFolder, const QString& filesFromExecutable)
{
    if (holdsProgramFiles(executableFolder))
        return executableFolder;
    // For example, /usr/bin with ../share/pictavo cleans to /usr/share/pictavo.
    QString installed =
        QDir::cleanPath(QDir(executableFolder).absoluteFilePath(filesFromExecutable));
    if (holdsProgramFiles(installed))
        return installed;
    return executableFolder;
}

QString programFilesFolder(const QString& executableFolder)
{
    return programFilesFolder(executableFolder, QStringLiteral(PICTAVO_FILES_FROM_EXECUTABLE));
}
