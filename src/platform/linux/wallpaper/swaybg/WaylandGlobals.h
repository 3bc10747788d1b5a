#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What a Wayland compositor offers its clients, as its registry lists it.
struct WaylandGlobals
{
    QStringList interfaces; // every global's interface name, in the order announced
    int outputs = 0;        // the wl_output globals: one for each screen
    QString problem;        // why the compositor could not be asked; empty when it answered
};

// The socket of the Wayland display `environment` names: WAYLAND_DISPLAY, under
// XDG_RUNTIME_DIR unless it is an absolute path. Empty when the two do not say where it is.
QString waylandSocket(const QHash<QString, QString>& environment);

// Connects to the compositor listening on `socket` and reads its globals in one round trip,
// giving up after `timeoutMs` without an answer.
WaylandGlobals askWaylandGlobals(const QString& socket, int timeoutMs);
