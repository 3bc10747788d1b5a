#pragma once

#include "platform/Failure.h"
#include "platform/Wallpaper.h"

#include <QStringList>

#include <functional>
#include <memory>

// What the desktop was asked to do, across every wallpaper setter made.
struct WallpaperLog
{
    QStringList calls;       // "style 2", "picture /x.jpg", "apply"
    QStringList applied;     // pictures that reached "apply"
    QString failPictureWith; // when set, setPicture fails with this description
    // When set, run by setPicture: what happens while a picture is being set.
    std::function<void()> whilePictureIsSet;
    int made = 0;
};

class RecordingWallpaper final : public Wallpaper
{
public:
    explicit RecordingWallpaper(WallpaperLog& log) : m_log(log) { ++m_log.made; }
    void setStyle(int style) override { m_log.calls.append(QStringLiteral("style %1").arg(style)); }
    void setPicture(const QString& path) override
    {
        m_log.calls.append(QStringLiteral("picture ") + path);
        if (m_log.whilePictureIsSet)
            m_log.whilePictureIsSet();
        if (!m_log.failPictureWith.isEmpty())
            throw Failure(m_log.failPictureWith);
        m_picture = path;
    }
    void apply() override
    {
        m_log.calls.append(QStringLiteral("apply"));
        m_log.applied.append(m_picture);
    }

private:
    WallpaperLog& m_log;
    QString m_picture;
};

// What apply() failed with, or "(no failure)".
inline QString applyFailure(Wallpaper& wallpaper)
{
    try {
        wallpaper.apply();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return QStringLiteral("(no failure)");
}
