#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What a later start hears back when it asks the copy that runs.
struct InstanceReply
{
    enum Outcome {
        NoCopy,   // nobody listens there: no copy runs
        Answered, // text is the answer
        Failed,   // text says why: a channel not the user's own, no answer in time, ...
    };
    Outcome outcome = NoCopy;
    QString text;
};

// How a later start of the program reaches the copy that runs: one short request, answered
// with one line, between processes of the same user only. A request the later start is told
// has failed is never carried out.
class InstanceChannel
{
public:
    using Answer = std::function<QByteArray(const QByteArray& request)>;
    // Whether a request may be carried out now.
    using Ready = std::function<bool()>;

    virtual ~InstanceChannel() = default;

    // Where the copy that runs listens, as the system names it.
    virtual QString path() const = 0;
    // A later start's end: hands request to the copy that runs and waits for its answer, as
    // long as that copy says it is held, and a little more.
    virtual InstanceReply ask(const QByteArray& request) const = 0;
    // The running copy's end: answers every later start's request by answer while this lives,
    // one at a time, in the order they came, each once ready says so; until then they are
    // held. Ends (the socket, the file gone) with this object.
    virtual bool listen(Answer answer, Ready ready, QString* error) = 0;
};
