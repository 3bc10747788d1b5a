#pragma once

#include <QByteArray>
#include <QString>

class EventPump;

// The keyed scrambling the sample list is stored in. Codes are bytes 1 to 255, and the key
// is used cyclically; a text without the code 0 unscrambles to itself.
QByteArray ScrambleText(const QByteArray& text, const QByteArray& key, EventPump* pump = nullptr);
QByteArray UnscrambleText(const QByteArray& text, const QByteArray& key, EventPump* pump = nullptr);

// The stored form of a text: its UTF-8 bytes scrambled, each byte kept as one character.
QString scrambleForStore(const QString& text, const QByteArray& key, EventPump* pump = nullptr);
QString unscrambleFromStore(const QString& stored, const QByteArray& key,
                            EventPump* pump = nullptr);
