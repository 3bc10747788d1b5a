#pragma once

#include "platform/Autostart.h"

// An XDG autostart entry, $XDG_CONFIG_HOME/autostart/<program file name>.desktop.
class XdgAutostart final : public Autostart
{
public:
    // The folder the entries go in: $XDG_CONFIG_HOME/autostart, by default ~/.config/autostart.
    static QString defaultFolder();

    explicit XdgAutostart(const QString& folder = defaultFolder());

    bool enable(const QString& program) override;
    bool disable(const QString& program) override;

    QString entryPath(const QString& program) const;
    // A path as one argument of a desktop entry's Exec key.
    static QString quotedForExec(const QString& path);
    // Text as a desktop entry's string value.
    static QString escapedValue(QString text);

private:
    QString m_folder;
};
