#pragma once

#include <QString>

// Case-insensitive wildcard matching of file names: "*" any run, "?" one character,
// and "*.*" every name, dot or not.
bool wildcardMatch(const QString& pattern, const QString& name);
