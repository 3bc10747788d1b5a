#pragma once

#include <QString>

// Where the files the program ships (the blank picture, pointers, samples) are found: beside
// the executable, as in the build tree and a plain copy of it, or else where an install puts
// them, filesFromExecutable (a path relative to the executable's folder, such as
// "../share/pictavo"). With neither in place, beside the executable, where a missing file then
// reports itself.
QString programFilesFolder(const QString& executableFolder, const QString& filesFromExecutable);

// The same, with the install's own layout.
QString programFilesFolder(const QString& executableFolder);
