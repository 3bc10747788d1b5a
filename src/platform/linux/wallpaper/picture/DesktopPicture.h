#pragma once

#include <QString>

// The checks every desktop's backend makes before handing anything to the desktop, so all of
// them fail the same way, naming the reason.

// Throws Failure unless `style` is the one style the program uses (stretch).
void requireStretch(int style, const QString& desktop);

// The picture's path as the desktop should get it: absolute, otherwise exactly as given.
// Throws Failure for an empty path or a file that does not exist.
QString existingPicture(const QString& path);

// Throws Failure when apply() comes before a picture was set.
void requirePicture(const QString& path, const QString& desktop);
