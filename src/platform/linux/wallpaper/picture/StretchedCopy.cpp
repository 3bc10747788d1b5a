#include "platform/linux/wallpaper/picture/StretchedCopy.h"

#include "platform/Failure.h"
#include "platform/linux/Descriptor.h"
#include "platform/linux/DiskFull.h"
#include "platform/linux/PrivateFolder.h"
#include "platform/linux/wallpaper/picture/PictureDecoder.h"
#include "platform/linux/wallpaper/picture/WorkAside.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

StretchedCopy::StretchedCopy(QString folder, QString prefix)
    : m_folder(std::move(folder)), m_prefix(std::move(prefix))
{
}

QString StretchedCopy::write(const QString& picture, const QSize& size) const
{
    // Decoded, stretched and encoded away from the window's thread, which goes on meanwhile;
    // encoded in memory, so that the file is written through a descriptor of its own, where
    // what the system says of a failed write (a full disk above all) is told as it is.
    QByteArray png;
    runAside([&] {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // zlib's fastest level: a 1920x1080 photograph is written in a third of the default
        // level's time, into a file a sixth larger.
        writer.setQuality(80);
        if (!writer.write(stretchPicture(decodePicture(picture, size), size, QImage::Format_RGB32)))
            throw Failure(QStringLiteral("Cannot write the wallpaper for \"%1\": %2")
                              .arg(picture, writer.errorString()));
    });
    // Written in, and later cleared out of, a folder no one else can put a link or a file in.
    const PrivateFolder folder(m_folder, PrivateFolder::Make::Yes);
    if (!folder.isUsable()) {
        const QFileInfo there(m_folder);
        if (!there.isSymLink() && !there.isDir())
            throw Failure(
                QStringLiteral("Cannot make the folder \"%1\" for the wallpaper").arg(m_folder));
        throw Failure(QStringLiteral("Cannot keep the wallpaper in the folder \"%1\": %2; it "
                                     "must be a folder of this user's alone")
                          .arg(m_folder, folder.problem()));
    }

    // Named by the time, one more than the newest name if the clock has not moved on; a name
    // taken by anything at all, a link to nowhere too, means the next one.
    qint64 number = QDateTime::currentMSecsSinceEpoch();
    QString name;
    int fd = -1;
    do {
        name = m_prefix + QString::number(number++) + QStringLiteral(".png");
        fd = folder.create(name, 0644);
    } while (fd < 0 && errno == EEXIST);
    QString path = QDir(m_folder).filePath(name);
    const auto cannotWrite = [&path](int error) {
        return Failure(
            QStringLiteral("Cannot write the wallpaper \"%1\": %2").arg(path, systemError(error)));
    };
    if (fd < 0)
        throw cannotWrite(errno);
    const Descriptor file(fd);
    if (const int error = writeWhole(file.get(), png)) {
        folder.removeFile(name);
        throw cannotWrite(error);
    }
    return path;
}

void StretchedCopy::keepOnly(const QString& kept) const
{
    // Only what this program names its copies, and only regular files: the user's own files
    // that share the beginning of the name, links and anything else stay.
    const QRegularExpression copy(QLatin1Char('^') + QRegularExpression::escape(m_prefix) +
                                  QStringLiteral("[0-9]+\\.png$"));
    const PrivateFolder folder(m_folder);
    const QString keptName = QFileInfo(kept).fileName();
    for (const QString& name : folder.names()) {
        if (name != keptName && copy.match(name).hasMatch())
            folder.removeFile(name);
    }
}
