#pragma once

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

// A file descriptor, closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Writes all of `bytes` to `fd`, going on after interruptions and short writes: 0 once done,
// else the errno of the write that failed (EIO for one that wrote nothing).
inline int writeWhole(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t wrote =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (wrote > 0)
            written += wrote;
        else if (wrote == 0 || errno != EINTR)
            return wrote == 0 ? EIO : errno;
    }
    return 0;
}
