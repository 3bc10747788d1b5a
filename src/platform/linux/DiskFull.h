#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

// Whether a write failed, with `error` (an errno value), for want of room: the file system is
// full or the user's quota used up. Reports say so in plain words rather than as an error
// number or a generic failure.
inline bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// What the system said with `error`, for a report: "the disk is full" for want of room.
inline QString systemError(int error)
{
    return isDiskFull(error) ? QStringLiteral("the disk is full")
                             : QString::fromLocal8Bit(std::strerror(error));
}
