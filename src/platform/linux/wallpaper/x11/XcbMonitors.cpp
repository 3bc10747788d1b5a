#include "platform/linux/wallpaper/x11/XcbMonitors.h"

#include "platform/linux/wallpaper/xcb/XcbConnection.h"

#include <QRegion>

#include <xcb/randr.h>

namespace {

struct Monitor
{
    QRect area;
    bool automatic = false;
};

QList<Monitor> randrMonitors(XcbConnection& x, const QRect& screen)
{
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(x.get(), &xcb_randr_id);
    if (!randr || !randr->present)
        return {};
    const auto version =
        x.reply(xcb_randr_query_version_reply, xcb_randr_query_version(x.get(), 1, 5),
                QStringLiteral("tell its RandR version"));
    if (version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return {};
    const auto listed =
        x.reply(xcb_randr_get_monitors_reply, xcb_randr_get_monitors(x.get(), x.root(), 1),
                QStringLiteral("list its monitors"));
    QList<Monitor> monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(listed.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const QRect area = QRect(it.data->x, it.data->y, it.data->width, it.data->height) & screen;
        if (!area.isEmpty())
            monitors << Monitor{area, it.data->automatic != 0};
    }
    return monitors;
}

} // namespace

QList<QRect> wallpaperAreas(XcbConnection& x)
{
    const QRect screen(0, 0, x.screen().width_in_pixels, x.screen().height_in_pixels);
    const QList<Monitor> monitors = randrMonitors(x, screen);

    // Monitors the user defined (xrandr --setmonitor) say how they want the screen divided. The
    // server keeps listing its automatic monitor of the same output when the user's ones name
    // no output, so an automatic monitor they cover is left out, and the user's are drawn last.
    QRegion defined;
    for (const Monitor& monitor : monitors) {
        if (!monitor.automatic)
            defined += monitor.area;
    }
    QList<QRect> areas;
    for (const Monitor& monitor : monitors) {
        if (monitor.automatic && !QRegion(monitor.area).subtracted(defined).isEmpty())
            areas << monitor.area;
    }
    for (const Monitor& monitor : monitors) {
        if (!monitor.automatic)
            areas << monitor.area;
    }
    if (areas.isEmpty())
        areas << screen;
    return areas;
}
