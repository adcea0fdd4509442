#pragma once
// A request in a character's queue: what Speak, Play, Show and Wait return. It is shared by
// the queue and whoever keeps it (the other character's Wait, a reader's last request), so it
// outlives its completion.
#include <QObject>
#include <QString>

#include <memory>

namespace talvora::agent {

class AgentRequest : public QObject {
    Q_OBJECT
public:
    // The Agent platform's status numbers.
    enum Status { Complete = 0, Failed = 1, Pending = 2, Interrupted = 3, InProgress = 4 };
    enum class Kind { Speak, Play, Show, Wait };

    AgentRequest(Kind kind, QString argument);

    int ID() const { return m_id; }
    Status status() const { return m_status; }
    bool isDone() const { return m_status == Complete || m_status == Failed || m_status == Interrupted; }
    Kind kind() const { return m_kind; }
    // The speech text, the animation name or the Show flag as text.
    const QString& argument() const { return m_argument; }

signals:
    // Raised once, after the owner's OnRequestComplete.
    void completed();

private:
    friend class AgentCharacter;
    const int m_id;
    const Kind m_kind;
    const QString m_argument;
    Status m_status = Pending;
    std::shared_ptr<AgentRequest> m_waitFor;
};

using Request = std::shared_ptr<AgentRequest>;

} // namespace talvora::agent
