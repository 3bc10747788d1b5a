#pragma once

#include <QString>

class QApplication;

// The composition root: builds the real services once, hands them to the window and runs.
// request ("next", "toggle", "blank", "show" or empty) is carried out once the window is up,
// as if a later start had asked for it.
int runPictavo(QApplication& application, const QString& request = {});
