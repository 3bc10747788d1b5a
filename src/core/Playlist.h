#pragma once

#include "platform/ListControl.h"

// What switching plays (ListView3, rebuilt from the file and the folder list) and the place in
// it of the picture list order shows next: 1-based, and 0 until the playlist is first built.
class Playlist
{
public:
    explicit Playlist(ListControl& items) : m_items(items) {}

    ListControl& items() { return m_items; }
    const ListControl& items() const { return m_items; }
    int count() const { return m_items.count(); }

    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }
    // Back to the first picture, as after the playlist is built afresh.
    void rewind() { m_position = 1; }

private:
    ListControl& m_items;
    int m_position = 0;
};
