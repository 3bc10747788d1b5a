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
    // Copies are kept in `folder`, named `prefix`, a number and ".png".
    StretchedCopy(QString folder, QString prefix);

    // Writes `picture` stretched to `size` as a new copy and returns its path; the copies
    // before it stay. Throws Failure when the picture can't be read or the copy written; then
    // nothing new is left in the folder.
    QString write(const QString& picture, const QSize& size) const;
    // Removes every copy but `kept`.
    void keepOnly(const QString& kept) const;

private:
    QString m_folder;
    QString m_prefix;
};
