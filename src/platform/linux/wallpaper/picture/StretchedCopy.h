#pragma once

#include <QSize>
#include <QString>

// A picture already stretched to the screen, for a desktop that keeps its own picture mode:
// shown at the screen's size in any mode but a plain colour, it looks the same zoomed,
// fitted, centred, tiled or stretched. Each copy gets a name no copy before it had, so a
// desktop that skips a picture it already shows takes it as new.
class StretchedCopy
{
public:
    // Copies are kept in `folder`, named `prefix`, a number and ".png". The folder (made for
    // this user alone when it is not there) must be a real folder of this user's that neither
    // its group nor others may write in: nothing is written in, or removed from, any other.
    StretchedCopy(QString folder, QString prefix);

    // Writes `picture` stretched to `size` as a new copy and returns its path; the copies
    // before it stay. A copy is always a new file, never written over a name already taken nor
    // through a link. Throws Failure when the picture can't be read, the folder can't be
    // trusted or the copy written; then nothing new is left in the folder.
    QString write(const QString& picture, const QSize& size) const;
    // Removes every copy but `kept`: the regular files named as copies are (`prefix`, digits
    // and ".png"), and nothing else, no link and no file of the user's named otherwise.
    void keepOnly(const QString& kept) const;

private:
    QString m_folder;
    QString m_prefix;
};
