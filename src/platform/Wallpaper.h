#pragma once

#include <QHash>
#include <QString>

// The desktop wallpaper, set in three steps as every desktop understands them.
// A step that fails throws Failure with a description naming the reason.
class Wallpaper
{
public:
    // The only style the program uses: stretch the picture over the screen, aspect ignored.
    static constexpr int StyleStretch = 2;

    virtual ~Wallpaper() = default;

    // Step 1: how the picture is fitted to the screen.
    virtual void setStyle(int style) = 0;
    // Step 2: the picture file.
    virtual void setPicture(const QString& path) = 0;
    // Step 3: shows the change and keeps it.
    virtual void apply() = 0;
};
