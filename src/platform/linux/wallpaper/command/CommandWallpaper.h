#pragma once

#include "platform/Wallpaper.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

// The wallpaper of desktops that take it from a command of their own: pcmanfm-qt (LXQt),
// pcmanfm (LXDE) and swaymsg (sway and its wlroots relatives). The program is started
// directly with an argument list, never through a shell, and stopped if it hangs. When
// neither pcmanfm draws the desktop of an X session, the root window is drawn on instead.
class CommandWallpaper final : public Wallpaper
{
public:
    enum class Program { PcmanfmQt, Pcmanfm, Swaymsg };
    // The wallpaper of the named X display's root window, drawn on when no pcmanfm draws the
    // desktop there. The X backend's, handed over by the factory, which knows both.
    using RootWallpaper = std::function<std::unique_ptr<Wallpaper>(const QString& display)>;

    // `environment` is the session's: its PATH finds the program, and the program gets all
    // of it (swaymsg finds sway through SWAYSOCK). Without `root`, a desktop nobody draws on
    // fails as it does in a session without an X display.
    CommandWallpaper(Program program, QHash<QString, QString> environment, RootWallpaper root = {});

    void setStyle(int style) override;
    void setPicture(const QString& path) override;
    void apply() override;

    static QString programName(Program program);
    // What follows the program name for `picture`.
    static QStringList arguments(Program program, const QString& picture);
    // `path` as sway's output command reads back exactly that path.
    static QString swayQuoted(const QString& path);

    static constexpr int timeoutMs = 5000;

private:
    // The session's X display, none in a Wayland session.
    QString xDisplay() const;
    // Runs `program` (the full path of the program's name) on `picture` and waits for it.
    void run(const QString& program, const QString& picture) const;

    Program m_program;
    QHash<QString, QString> m_environment;
    RootWallpaper m_root;
    QString m_picture;
};
