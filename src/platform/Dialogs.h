#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The modal dialogs the program asks the user through.
class Dialogs
{
public:
    enum class Icon { None, Warning };

    virtual ~Dialogs() = default;

    // A message with an OK button.
    virtual void message(const QString& title, const QString& text, Icon icon) = 0;
    // A Yes/No question without icon; true for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // A one-line prompt; nothing when cancelled.
    virtual std::optional<QString> askText(const QString& title, const QString& prompt,
                                           const QString& proposed) = 0;
    // The multi-select open-files dialog; the chosen full paths, empty when cancelled.
    virtual QStringList openFiles(const QString& title, const QString& filter) = 0;
    // The folder dialog opening at startFolder (when it exists); empty when cancelled.
    virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;
};
