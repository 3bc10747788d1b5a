/*
 * Puts the instance channel on a local socket path. ask() goes through askRunningCopy, while
 * listen() starts an InstanceServer.
 */
#include "SocketInstanceChannel.h"

#include "InstanceChannel.h"

SocketInstanceChannel::SocketInstanceChannel(QString path) : m_path(std::move(path)) {}

SocketInstanceChannel::~SocketInstanceChannel() = default;

QString SocketInstanceChannel::path() const
{
    return m_path;
}

InstanceReply SocketInstanceChannel::ask(const QByteArray& request) const
{
    return askRunningCopy(m_path, request);
}

bool SocketInstanceChannel::listen(Answer answer, Ready ready, QString* error)
{
    auto server = std::make_unique<InstanceServer>(std::move(answer), std::move(ready));
    // On failure the new server is dropped and m_server keeps what it held before.
    if (!server->listen(m_path, error))
        return false;
    m_server = std::move(server);
    return true;
}
