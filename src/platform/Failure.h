#pragma once

#include <QString>

#include <stdexcept>

// A failed step. Guarded procedures catch it, report it and go on with their next step.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    const QString& description() const noexcept { return m_description; }

private:
    QString m_description;
};
