/*
 * Turns braced pairs of Latin-1 strings into a name-to-value hash: one test row's session
 * environment.
 */
#pragma once

#include <QHash>
#include <QString>

#include <initializer_list>
#include <utility>

using Environment = QHash<QString, QString>;

// A session's environment, written as a table row.
inline Environment environment(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    Environment result;
    // A name given twice keeps its later value.
    for (const auto& [name, value] : variables)
        result.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return result;
}
