#pragma once

#include "platform/InstanceChannel.h"

#include <memory>

class InstanceServer;

// The instance channel as a local socket of the user's alone (InstanceChannel.h beside this).
class SocketInstanceChannel final : public InstanceChannel
{
public:
    // The socket at path: instanceChannelPath() for the program.
    explicit SocketInstanceChannel(QString path);
    ~SocketInstanceChannel() override;

    QString path() const override;
    InstanceReply ask(const QByteArray& request) const override;
    // Takes the place of a socket left at the path by a copy that is gone: the caller holds the
    // instance lock, so no live copy listens there.
    bool listen(Answer answer, Ready ready, QString* error) override;

private:
    QString m_path;
    std::unique_ptr<InstanceServer> m_server;
};
