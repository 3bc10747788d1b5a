#pragma once

#include "platform/Wallpaper.h"

// The wallpaper of a session no backend suits: every step fails, saying why.
class NoWallpaper final : public Wallpaper
{
public:
    explicit NoWallpaper(QString reason) : m_reason(std::move(reason)) {}

    void setStyle(int) override { fail(); }
    void setPicture(const QString&) override { fail(); }
    void apply() override { fail(); }

private:
    [[noreturn]] void fail() const;

    QString m_reason;
};
