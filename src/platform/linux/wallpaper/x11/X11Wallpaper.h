#pragma once

#include "platform/Wallpaper.h"

#include <QImage>

#include <xcb/xproto.h>

#include <memory>

class XcbConnection;

// The wallpaper of a plain X session: the picture is drawn into a pixmap that becomes the root
// window's background and is published the way esetroot does (_XROOTPMAP_ID and
// ESETROOT_PMAP_ID), so terminals with "transparent" backgrounds find it and the next setter,
// this program or another, can free it. Needs no QGuiApplication.
class X11Wallpaper final : public Wallpaper
{
public:
    // An empty name means $DISPLAY.
    explicit X11Wallpaper(const QString& displayName = QString());
    ~X11Wallpaper() override;

    void setStyle(int style) override;
    // Decodes the picture and draws the wallpaper for the current monitors, unseen until
    // applied; on failure the picture set before stays.
    void setPicture(const QString& path) override;
    void apply() override;

private:
    QString m_displayName;
    QImage m_picture;
    // The connection holding the drawn pixmap until it is applied.
    std::unique_ptr<XcbConnection> m_drawn;
    xcb_pixmap_t m_pixmap = XCB_NONE;
};
