#include "platform/linux/wallpaper/picture/StretchedCopy.h"

#include "platform/Failure.h"
#include "platform/linux/wallpaper/picture/PictureDecoder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

StretchedCopy::StretchedCopy(QString folder, QString prefix)
    : m_folder(std::move(folder)), m_prefix(std::move(prefix))
{
}

QString StretchedCopy::write(const QString& picture, const QSize& size) const
{
    const QImage stretched =
        stretchPicture(decodePicture(picture, size), size, QImage::Format_RGB32);
    if (!QDir().mkpath(m_folder))
        throw Failure(
            QStringLiteral("Cannot make the folder \"%1\" for the wallpaper").arg(m_folder));

    // Named by the time, one more than the newest name if the clock has not moved on.
    const QDir folder(m_folder);
    qint64 number = QDateTime::currentMSecsSinceEpoch();
    QString path;
    do
        path = folder.filePath(m_prefix + QString::number(number++) + QStringLiteral(".png"));
    while (QFileInfo::exists(path));

    QSaveFile file(path);
    QImageWriter writer(&file, "png");
    // zlib's fastest level: a 1920x1080 photograph is written in a third of the default
    // level's time, into a file a sixth larger.
    writer.setQuality(80);
    if (!file.open(QIODevice::WriteOnly) || !writer.write(stretched) || !file.commit())
        throw Failure(QStringLiteral("Cannot write the wallpaper \"%1\": %2")
                          .arg(path, file.error() != QFileDevice::NoError ? file.errorString()
                                                                          : writer.errorString()));
    return path;
}

void StretchedCopy::keepOnly(const QString& kept) const
{
    const QDir folder(m_folder);
    const QString name = QFileInfo(kept).fileName();
    for (const QString& copy :
         folder.entryList({m_prefix + QStringLiteral("*.png")}, QDir::Files | QDir::Hidden)) {
        if (copy != name)
            QFile::remove(folder.filePath(copy));
    }
}
