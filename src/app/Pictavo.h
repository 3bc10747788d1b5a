#pragma once

#include "platform/InstanceChannel.h"

#include <QString>

class QApplication;

// The composition root: builds the real services once, hands them to the window and runs.
// request ("next", "toggle", "blank", "show" or empty) is carried out once the window is up,
// as if a later start had asked for it.
int runPictavo(QApplication& application, const QString& request = {});

// Hands request ("next", "toggle", "blank" or "show") to the copy of the program that runs
// already, if one does, before this start has made anything of its own.
InstanceReply askRunningPictavo(const QString& request);

// Tells whoever made request what came of it, by reply (on standard output when it was
// carried out, on standard error when not), and gives the status to end with.
int reportToCaller(const QString& request, const InstanceReply& reply);
