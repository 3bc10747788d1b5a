#pragma once

#include <QIcon>

// The program's own icon, for its windows: the one the launcher shows, from the icon theme
// once installed and from the program itself otherwise, at the sizes window managers ask for.
QIcon programIcon();
