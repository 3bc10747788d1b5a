#pragma once

#include <QRect>
#include <QtGlobal>

#include <functional>

// The frame a window manager puts around a top-level window, as the window system has it at
// this moment, and word of each step of the framing. Qt's own idea of the frame
// (frameGeometry()) only catches up at a later configure event, which a window manager need not
// send once it has framed the window where it was asked to.
class WindowFraming
{
public:
    struct Framing
    {
        bool mapped = false; // nothing else is known while the window is not mapped
        QRect client;        // the window's own area, in the window system's pixels
        QRect frame;         // with the window manager's frame; null while none frames it
    };

    virtual ~WindowFraming() = default;

    // Whether this window system tells framings at all.
    virtual bool available() const = 0;
    // The window's framing now.
    virtual Framing framing(quintptr window) const = 0;
    // Calls changed at each step of the window's framing (reparenting, the frame's extents, the
    // map, any move), in place of the window watched before; an empty changed stops watching.
    virtual void watch(quintptr window, std::function<void()> changed) = 0;
};
