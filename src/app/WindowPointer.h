#pragma once

#include "platform/Pointer.h"

#include <QCursor>
#include <QString>

#include <optional>

class QWidget;

// The main window's mouse pointer, which doubles as the busy flag, and the pictures it takes:
// each read from beside the program once.
class WindowPointer final : public Pointer
{
public:
    WindowPointer(QWidget& window, QString programFolder);

    int value() const override { return m_value; }
    void set(int value) override;

    // The hand shown over the push buttons, from a .CUR file.
    void useHand(const QString& cursorFile);
    // What a carried file-list item looks like: drag.ico, or a closed hand without it.
    const QCursor& dragCursor();

private:
    QWidget& m_window;
    QString m_programFolder;
    int m_value = Pointer::Default;
    std::optional<QCursor> m_hand;
    std::optional<QCursor> m_drag;
};
