#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Many short texts (paths, mostly) in one block of memory: their characters back to back and
// where each one ends, with no object per text. While every character fits in one byte (all
// of Latin-1, and so every ASCII path) each takes one byte; the first text that needs more
// widens the whole block to UTF-16. Either way each text reads back exactly as it was given.
// Copies share the block until one of them changes, so copying a long list costs nothing.
// Positions here are 0-based.
class TextList
{
public:
    TextList() = default;
    static TextList fromStringList(const QStringList& texts);

    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    QString at(qsizetype i) const;
    // Whether text i is exactly this text, without making a QString of it.
    bool equals(qsizetype i, QStringView text) const;
    bool contains(QStringView text) const;
    // The length of text i in characters.
    qsizetype lengthAt(qsizetype i) const { return end(i) - begin(i); }

    // Room for this many characters in all, so that filling a long list moves nothing.
    void reserve(qsizetype characters);
    void append(QStringView text);
    void append(const TextList& more);
    // Every part's texts in order, with room made for them all at once.
    void append(const QList<TextList>& parts);
    void insert(qsizetype i, QStringView text);
    void replace(qsizetype i, QStringView text);
    void removeAt(qsizetype i);
    void clear();

    // All the texts with the separator between them.
    QString join(QStringView separator) const;
    QStringList toStringList() const;

    bool operator==(const TextList& other) const;

private:
    qsizetype begin(qsizetype i) const { return i == 0 ? 0 : m_ends.at(i - 1); }
    qsizetype end(qsizetype i) const { return m_ends.at(i); }
    // Text i as it is kept; only one of the two is in use.
    QLatin1StringView narrowAt(qsizetype i) const
    {
        return {m_narrow.constData() + begin(i), lengthAt(i)};
    }
    QStringView wideAt(qsizetype i) const
    {
        return QStringView(m_wide).sliced(begin(i), lengthAt(i));
    }
    // Replaces the characters from..from + count with text, and moves the ends after them.
    void splice(qsizetype from, qsizetype count, QStringView text, qsizetype firstEndToMove);
    void widen();
    // The characters and the ends of more, after what is here; room is made beforehand.
    void appendWithin(const TextList& more);
    static bool fitsOneByte(QStringView text);

    QByteArray m_narrow; // one byte per character, while every text fits in one
    QString m_wide;      // and once one doesn't
    bool m_isWide = false;
    QList<qsizetype> m_ends; // where each text ends, in characters
};
