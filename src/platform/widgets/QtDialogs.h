#pragma once

#include "platform/Dialogs.h"

#include <QPointer>
#include <QWidget>

// The dialogs as Qt shows them, parented to the main window once it exists.
class QtDialogs final : public Dialogs
{
public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void message(const QString& title, const QString& text, Icon icon) override;
    bool askYesNo(const QString& title, const QString& text) override;
    std::optional<QString> askText(const QString& title, const QString& prompt,
                                   const QString& proposed) override;
    QStringList openFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;

    // "Description|*.a;*.b" as a Qt name filter whose patterns match any letter case.
    static QString toQtFilter(const QString& windowsFilter);

private:
    QPointer<QWidget> m_parent;
};
