/*
 * Stands in for the program's dialogs without showing any: each call adds one entry to asked, then
 * takes the next queued answer of its kind. A test queues answers before the code under test runs
 * and checks asked or messages() afterwards; an empty queue gives no, no text, no files or no
 * folder.
 */
#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QQueue>

#include <functional>

// Dialogs answered in advance; remembers everything it was asked.
class FakeDialogs final : public Dialogs
{
public:
    // One entry per call; text and extra stay empty where a call has none to give.
    struct Asked
    {
        QString kind; // "message", "yesno", "text", "files", "folder"
        QString title;
        QString text;
        Icon icon = Icon::None;
        QString extra; // proposed answer, filter or start folder
    };

    QList<Asked> asked;
    QQueue<bool> yesNoAnswers;
    QQueue<std::optional<QString>> textAnswers;
    QQueue<QStringList> fileAnswers;
    QQueue<QString> folderAnswers;
    // Runs while a message box is "open", as the event loop of a real one would.
    std::function<void()> whileMessageOpen;

    void message(const QString& title, const QString& text, Icon icon) override
    {
        asked.append({QStringLiteral("message"), title, text, icon, {}});
        // Runs after the entry is logged, so code it sets off already finds this message in asked.
        if (whileMessageOpen)
            whileMessageOpen();
    }
    bool askYesNo(const QString& title, const QString& text) override
    {
        asked.append({QStringLiteral("yesno"), title, text, Icon::None, {}});
        // A question with no queued answer gets no.
        return yesNoAnswers.isEmpty() ? false : yesNoAnswers.dequeue();
    }
    std::optional<QString> askText(const QString& title, const QString& prompt,
                                   const QString& proposed) override
    {
        asked.append({QStringLiteral("text"), title, prompt, Icon::None, proposed});
        return textAnswers.isEmpty() ? std::nullopt : textAnswers.dequeue();
    }
    QStringList openFiles(const QString& title, const QString& filter) override
    {
        asked.append({QStringLiteral("files"), title, {}, Icon::None, filter});
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
    }
    QString chooseFolder(const QString& title, const QString& startFolder) override
    {
        asked.append({QStringLiteral("folder"), title, {}, Icon::None, startFolder});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
    }

    // The message entries alone, in the order they were shown.
    QList<Asked> messages() const
    {
        QList<Asked> found;
        for (const Asked& a : asked) {
            if (a.kind == QStringLiteral("message"))
                found.append(a);
        }
        return found;
    }
};
