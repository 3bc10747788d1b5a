/*
 * Builds a Collection wired the way the window wires it, but over in-memory list controls, with
 * one Unattended object answering every dialog, shell and settings call. A caller supplies only
 * the FileSystem. It then fills the lists and calls the collection's methods. Dialog messages go
 * to stderr, and every question is answered no or empty.
 */
#pragma once

#include "collection/Collection.h"
#include "collection/FolderWalk.h"
#include "core/ErrorReport.h"
#include "core/Playlist.h"
#include "core/SettingsStore.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/ListControl.h"
#include "platform/Pointer.h"
#include "platform/Settings.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QTextStream>

// No one to ask: the rebuild never asks anything, and the folder dialog is answered ahead.
class Unattended final : public Dialogs, public Shell, public Settings
{
public:
    // Returned by chooseFolder. Set it before any call that asks for a folder; until then it is
    // empty.
    QString folderAnswer;

    void message(const QString&, const QString& text, Icon) override
    {
        QTextStream(stderr) << text << '\n';
    }
    bool askYesNo(const QString&, const QString&) override { return false; }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QStringList openFiles(const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return folderAnswer; }
    bool openFolder(const QString&) override { return false; }
    std::optional<QString> read(const QString&) override { return {}; }
    // Writes store nothing yet report Ok, and read always returns nothing, so saved settings never
    // come back within a run.
    Status write(const QString&, const QString&) override { return Status::Ok; }
    Status writeMany(const QList<std::pair<QString, QString>>&) override { return Status::Ok; }
    Status lastStatus() const override { return Status::Ok; }
    QString describe(Status) const override { return {}; }
};

// The collection as the window has it, over the given file system, with its lists in memory.
struct CollectionRig
{
    // Members are built in declaration order, so errors and pump already exist when walk takes
    // them here. The collection, declared last, is built from all of them.
    explicit CollectionRig(FileSystem& fileSystem) : walk(fileSystem, errors, pump) {}

    Unattended unattended;
    ErrorReport errors{unattended};
    SettingsStore store{unattended, errors};
    PlainPointer pointer;
    EventPump pump{[] { QCoreApplication::processEvents(); }};
    FolderWalk walk;
    StringListControl files, folders, playlist;
    Playlist queue{playlist};
    Collection collection{{files, folders, queue},
                          {walk, unattended, unattended, store, errors, pointer, pump,
                           QCoreApplication::applicationDirPath(), QStringLiteral("Pictavo")}};
};
