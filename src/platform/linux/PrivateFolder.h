#pragma once

#include "platform/linux/Descriptor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// A folder this program keeps files of its own in, trusted only when it is a real folder (not
// a link to one) of this user's that neither its group nor others may write in: anyone else
// who could write there could put a link where the program writes, or swap its files. The
// folder is opened once, without following a link, and every file is made, read, replaced and
// removed through that handle, never through a link at the file's name either.
class PrivateFolder
{
public:
    enum class Make { No, Yes };

    // Opens `path`; with Make::Yes, makes it first (mode 0700) when it is not there, the
    // folders above it as well. Whether it can be trusted is told by problem().
    explicit PrivateFolder(QString path, Make make = Make::No);

    QString path() const { return m_path; }
    // Why the folder cannot be trusted with this program's files ("is a symbolic link",
    // "belongs to user 65534", ...); empty when it can.
    QString problem() const { return m_problem; }
    bool isUsable() const { return m_problem.isEmpty(); }

    // A new file `name` opened for writing (mode 0600 unless told), never one already there
    // nor through a link at that name; -1 with errno set (EEXIST when the name is taken).
    int create(const QString& name, mode_t mode = 0600) const;
    // Puts `bytes` under `name` whole: written to a new file beside it, then renamed over the
    // name, which replaces a link there instead of writing where it points. Why not, or empty.
    QString replace(const QString& name, const QByteArray& bytes) const;
    // Up to `limit` bytes of the regular file `name`; nothing for a link or anything else.
    std::optional<QByteArray> read(const QString& name, qsizetype limit) const;
    // Removes `name` when it is a regular file: a link, a folder or a socket stays.
    bool removeFile(const QString& name) const;
    // The names in the folder, "." and ".." left out.
    QStringList names() const;

private:
    // Opens and checks `path` as the constructor says; -1 with `problem` set when it is not to
    // be trusted.
    static int open(const QString& path, Make make, QString* problem);

    QString m_path;
    QString m_problem;
    Descriptor m_fd;
};

// Why `path` cannot be trusted with this program's files, as PrivateFolder says; empty when
// it can.
QString privateFolderProblem(const QString& path);
