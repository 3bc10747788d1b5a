#include "platform/linux/wallpaper/picture/PictureDecoder.h"
#include "platform/WallpaperFactory.h"

#include <QImageReader>

void prepareImageReaders()
{
    // Qt's ceiling (256 MB by default) is in whole megabytes; one more than the decoder's own
    // limit, so that is the one that speaks.
    QImageReader::setAllocationLimit(int(kMaxPictureBytes >> 20) + 1);
    hearJpegReader();
}
