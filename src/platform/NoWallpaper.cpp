/*
 * Throws the reason given at construction, so every wallpaper step fails with it.
 */
#include "platform/NoWallpaper.h"

#include "platform/Failure.h"

void NoWallpaper::fail() const
{
    throw Failure(m_reason);
}
