#include "WallpaperChoice.h"

#include "platform/Failure.h"
#include "platform/linux/X11Wallpaper.h"

namespace {

class NoWallpaper final : public Wallpaper
{
public:
    void setStyle(int) override { fail(); }
    void setPicture(const QString&) override { fail(); }
    void apply() override { fail(); }

private:
    [[noreturn]] static void fail()
    {
        throw Failure(QStringLiteral("No desktop to set the wallpaper on: no X display"));
    }
};

bool isSet(const QHash<QString, QString>& environment, const QString& name)
{
    return !environment.value(name).isEmpty();
}

} // namespace

WallpaperBackend chooseWallpaperBackend(const QHash<QString, QString>& environment)
{
    // The first that fits wins, so the more particular desktops go above plain X.
    if (isSet(environment, QStringLiteral("DISPLAY")))
        return WallpaperBackend::X11;
    return WallpaperBackend::None;
}

std::unique_ptr<Wallpaper> makeWallpaper(WallpaperBackend backend,
                                         const QHash<QString, QString>& environment)
{
    switch (backend) {
    case WallpaperBackend::X11:
        return std::make_unique<X11Wallpaper>(environment.value(QStringLiteral("DISPLAY")));
    case WallpaperBackend::None:
        break;
    }
    return std::make_unique<NoWallpaper>();
}
