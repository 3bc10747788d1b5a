#pragma once

#include "platform/Wallpaper.h"

#include <QHash>
#include <QString>

// The wallpaper of the Wayland compositors with the wlroots layer shell that have no wallpaper
// command of their own (Wayfire, Hyprland, river, labwc...): swaybg draws the picture on the
// background layer of every screen. Each change starts a new swaybg, in a session of its own so
// that it outlives this program, and not as a child of this program's, so that one that ends is
// reaped whenever it ends; it ends the one before only once the new one has drawn, so the screen
// does not go black in between. The swaybg started last is named in a file in the user's
// runtime folder: a later start of the program replaces it too, instead of adding one.
class SwaybgWallpaper final : public Wallpaper
{
public:
    // `environment` is the session's: WAYLAND_DISPLAY and XDG_RUNTIME_DIR find the compositor,
    // PATH finds swaybg, and swaybg gets all of it.
    explicit SwaybgWallpaper(QHash<QString, QString> environment);

    void setStyle(int style) override;
    void setPicture(const QString& path) override;
    void apply() override;

    // The file naming the swaybg started last for the display of `environment`: its process id
    // and its start time (in clock ticks after boot, as /proc/PID/stat gives it). Empty
    // without XDG_RUNTIME_DIR. It is kept only in a runtime folder of this user's that no one
    // else may write in, and never read or written through a link.
    static QString recordPath(const QHash<QString, QString>& environment);

    // How long the compositor may take to answer, and swaybg to draw the picture; a swaybg
    // still running without having drawn by then is taken as up all the same.
    static constexpr int answerTimeoutMs = 5000;
    static constexpr int drawTimeoutMs = 10000;
    // How long a swaybg ended with SIGTERM has before SIGKILL.
    static constexpr int endTimeoutMs = 2000;

private:
    QString desktop() const;

    QHash<QString, QString> m_environment;
    QString m_picture;
};
