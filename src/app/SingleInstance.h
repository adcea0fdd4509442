#pragma once
// One running copy per user: a lock file in the user's runtime folder, held until the
// process ends (a crashed holder's lock is taken over). Beside it the running copy listens on
// a local socket (only the user can reach it) for the requests of later starts
// (InstanceRequest.h), and answers each one.

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace talvora {

struct InstanceTimeouts {
    // How long a later start tries to reach a holder that may still be starting up.
    int connectMs = 10000;
    // How long it waits for the answer once the request is sent.
    int answerMs = 5000;
    // How long the holder gives a peer to send its request line: an idle or slow peer is
    // dropped, so that idle connections never pile up and block the socket.
    int peerMs = 2000;
};

class SingleInstance {
public:
    using Timeouts = InstanceTimeouts;
    // At most this many peers are served at once; a new one beyond them drops the oldest.
    static constexpr int kMaxPeers = 32;

    // The lock and the socket in `folder`; empty: the user's runtime folder (else the
    // temporary folder).
    explicit SingleInstance(QString folder = {}, Timeouts timeouts = {});
    ~SingleInstance();

    // False when another copy holds the lock.
    bool acquire();
    // The holder: starts listening; `onOpen` gets the tool each request names and says whether
    // it takes it (a tool the program has). Requests that name no tool are refused.
    void listen(std::function<bool(const QString& tool)> onOpen);
    // A later start: hands the request to open `tool` to the holder. Nothing when the holder
    // took it, else the one line (a text of the text table) that says it was refused or lost.
    std::optional<QString> send(const QString& tool) const;

private:
    void serve(QLocalSocket* peer);

    QString m_folder;
    Timeouts m_timeouts;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<bool(const QString&)> m_onOpen;
};

} // namespace talvora
