#include "app/SingleInstance.h"

#include "app/InstanceRequest.h"
#include "support/Log.h"
#include "support/TextTable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace talvora {

namespace {

constexpr unsigned long kConnectRetryMs = 100;

void drop(QLocalSocket* peer)
{
    peer->disconnect();
    peer->setParent(nullptr); // no longer counted among the server's peers
    peer->abort();
    peer->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(QString folder, Timeouts timeouts)
    : m_folder(std::move(folder))
    , m_timeouts(timeouts)
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    m_lock = std::make_unique<QLockFile>(m_folder + u'/' + tx(Text::SingleInstanceLock));
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

void SingleInstance::listen(std::function<bool(const QString& tool)> onOpen)
{
    m_onOpen = std::move(onOpen);
    const QString name = m_folder + u'/' + tx(Text::SingleInstanceSocket);
    // We hold the lock: a socket file left there belongs to a copy that has died.
    QLocalServer::removeServer(name);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        qCWarning(lcApp).noquote() << "cannot listen for requests of later starts:" << m_server->errorString();
        return;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection())
            serve(peer);
    });
}

void SingleInstance::serve(QLocalSocket* peer)
{
    const QList<QLocalSocket*> peers = m_server->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i + kMaxPeers < peers.size(); ++i)
        drop(peers.at(i)); // the oldest, which are the idle ones when the socket is flooded
    peer->setReadBufferSize(instance::kMaxRequestBytes + 1);
    QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    QTimer::singleShot(m_timeouts.peerMs, peer, [peer] { drop(peer); });
    auto reader = std::make_shared<instance::LineReader>();
    QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer, reader] {
        const instance::LineReader::State state = reader->feed(peer->readAll());
        if (state == instance::LineReader::State::Waiting)
            return;
        if (state == instance::LineReader::State::TooLong) {
            drop(peer);
            return;
        }
        QObject::disconnect(peer, &QLocalSocket::readyRead, nullptr, nullptr);
        const std::optional<QString> tool = instance::parseRequest(reader->line());
        const bool taken = tool && m_onOpen(*tool);
        peer->write(instance::answerLine(taken));
        peer->disconnectFromServer();
        if (!taken)
            qCWarning(lcApp).noquote() << "refused a request of a later start:" << reader->line().left(80);
    });
}

std::optional<QString> SingleInstance::send(const QString& tool) const
{
    const QString& request = tool;
    const auto lost = [&request](const QString& why) { return tx(Text::OpenRequestLost).arg(request, why); };
    QLocalSocket socket;
    const QDeadlineTimer connectDeadline(m_timeouts.connectMs);
    // The holder may still be starting up: it listens only once its window exists.
    for (;;) {
        socket.connectToServer(m_folder + u'/' + tx(Text::SingleInstanceSocket));
        if (socket.waitForConnected(static_cast<int>(connectDeadline.remainingTime())))
            break;
        if (connectDeadline.hasExpired())
            return lost(socket.errorString());
        QThread::msleep(kConnectRetryMs);
    }
    socket.write(instance::requestLine(tool));
    const QDeadlineTimer answerDeadline(m_timeouts.answerMs);
    instance::LineReader answer;
    for (;;) {
        const instance::LineReader::State state = answer.feed(socket.readAll());
        if (state == instance::LineReader::State::Complete)
            break;
        if (state == instance::LineReader::State::TooLong || answerDeadline.hasExpired()
            || (!socket.waitForReadyRead(static_cast<int>(answerDeadline.remainingTime())) && socket.bytesAvailable() == 0
                && socket.state() != QLocalSocket::ConnectedState))
            return lost(tx(Text::OpenRequestNoAnswer));
    }
    const std::optional<bool> taken = instance::parseAnswer(answer.line());
    if (!taken)
        return lost(tx(Text::OpenRequestNoAnswer));
    if (!*taken)
        return tx(Text::OpenRequestRefused).arg(request);
    return std::nullopt;
}

} // namespace talvora
