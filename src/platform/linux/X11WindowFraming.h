#pragma once

#include "platform/WindowFraming.h"

#include <QAbstractNativeEventFilter>

// Framings asked of the X server the program's windows are on, and its events about them.
class X11WindowFraming final : public WindowFraming, private QAbstractNativeEventFilter
{
public:
    X11WindowFraming() = default;
    ~X11WindowFraming() override;
    X11WindowFraming(const X11WindowFraming&) = delete;
    X11WindowFraming& operator=(const X11WindowFraming&) = delete;

    bool available() const override;
    Framing framing(quintptr window) const override;
    void watch(quintptr window, std::function<void()> changed) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    quintptr m_window = 0;
    std::function<void()> m_changed;
    bool m_filtering = false;
};
