#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reads a picture file into an opaque Format_RGB32 image, ready to be stretched onto monitors
// no larger than `fitSize`. A JPEG much larger than that is decoded at a reduced scale, never
// below `fitSize`. Throws Failure naming the path and the reason when the file can't be used.
QImage decodePicture(const QString& path, const QSize& fitSize);

// The most memory one decoded picture may take; larger pictures are refused unread.
inline constexpr qint64 kMaxPictureBytes = 300LL * 1024 * 1024;
