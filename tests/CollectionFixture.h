/*
 * Builds a Collection over in-memory list controls, fake services and a real temporary folder
 * tree, so a test can drive it and read what it did. Members are built in the order they are
 * declared, each from those above it, so moving one above what it uses would hand it an unbuilt
 * neighbour. The pump counts every yield in `pumped` and runs `onPump` when it is set, so a test
 * can act in the middle of a walk.
 */
#pragma once

#include "Fakes.h"
#include "collection/Collection.h"
#include "collection/FolderWalk.h"
#include "core/ErrorReport.h"
#include "core/Playlist.h"
#include "core/SettingsStore.h"
#include "platform/EventPump.h"
#include "platform/ListControl.h"
#include "platform/Pointer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The collection over in-memory lists, fakes at the seams and a real temporary folder tree.
struct CollectionFixture
{
    FakeServices fakes;
    ErrorReport errors{fakes.dialogs};
    SettingsStore store{fakes.settings, errors};
    PlainPointer pointer;
    std::function<void()> onPump;
    int pumped = 0;
    EventPump pump{[this] {
                       ++pumped;
                       if (onPump)
                           onPump();
                   },
                   0};
    FolderWalk walk{fakes.fileSystem, errors, pump};
    StringListControl files, folders, playlist;
    Playlist queue{playlist}; // the playlist with the position of its next picture
    Collection collection{{files, folders, queue},
                          {walk, fakes.dialogs, fakes.shell, store, errors, pointer, pump,
                           fakes.programFolder.path(), QStringLiteral("Pictavo")}};
    QTemporaryDir tree;

    QString at(const QString& relative) const { return tree.filePath(relative); }

    // Makes the files (and their folders) named relative to the tree.
    void make(const QStringList& relatives) const
    {
        for (const QString& relative : relatives) {
            const QString path = at(relative);
            QDir().mkpath(QFileInfo(path).absolutePath());
            // A path ending in '/' names a folder: mkpath above has already made it, so no file is
            // created for it.
            if (relative.endsWith(QLatin1Char('/')))
                continue;
            QFile file(path);
            // Files are created empty; one that cannot be created ends the test run at once.
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot create %s", qPrintable(path));
        }
    }

    QStringList atAll(const QStringList& relatives) const
    {
        QStringList paths;
        for (const QString& relative : relatives)
            paths.append(at(relative));
        return paths;
    }

    // Each message the fake dialogs recorded counts as one error box shown.
    int errorBoxes() const { return static_cast<int>(fakes.dialogs.messages().size()); }
};
