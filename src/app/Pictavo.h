#pragma once

class QApplication;

// The composition root: builds the real services once, hands them to the window and runs.
int runPictavo(QApplication& application);
