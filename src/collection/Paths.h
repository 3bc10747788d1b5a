#pragma once

#include <QString>

// Path rules of this platform: the separator, the length limit, and the tidying that
// glued paths get.
namespace Paths {

inline constexpr QChar Separator = QLatin1Char('/');
inline constexpr int MaxPath = 4096; // PATH_MAX

// Tidies a path glued together with separators: doubled separators become one in a
// single left-to-right pass (three in a row become two); a path that begins with two or
// more separators keeps exactly two there, as a network path does.
QString FixDoubleBackslashes(const QString& path);

// The folder with one separator at its end. The root stays "/", where a plain
// folder + separator would make the start of a network path.
QString withSeparator(const QString& folder);

// True for a folder name that the file-name encoding cannot carry: control characters
// (below 32, 127 to 159) and "?".
bool HasInvalidChars(const QString& name);

bool isRoot(const QString& folder);

// True for a path that names its place from the root (a network path included), not from
// whatever the current folder is.
bool isAbsolute(const QString& path);

} // namespace Paths
