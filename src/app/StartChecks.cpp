#include "app/StartChecks.h"

#include "app/FatalEnd.h"
#include "package/TLxVP.h"
#include "support/Log.h"
#include "support/TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace talvora {

namespace {
constexpr qint64 kMaxRequestBytes = 256;
constexpr int kSendTimeoutMs = 2000;
} // namespace

QStringList requiredFiles()
{
    return {tx(Text::ContentPackageFile), tx(Text::DefaultCharacterAFile), tx(Text::DefaultCharacterBFile),
            tx(Text::HelpFile)};
}

bool contentPackageHasMarker(const QString& programDir)
{
    TLxVP package;
    if (const package::Status opened = package.OpenArchive(programDir + tx(Text::ContentPackageFile)); !opened)
        endProcess(opened.error());
    const bool found = package.IndexOfEntry(tx(Text::ContentMarkerEntry)) >= 0;
    package.CloseArchive();
    return found;
}

QStringList missingFiles(const QString& programDir, const QStringList& required)
{
    QStringList missing;
    for (const QString& name : required)
        if (!QFileInfo(programDir + name).isFile())
            missing.append(name);
    return missing;
}

SingleInstance::SingleInstance()
    : m_folder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
{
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

void SingleInstance::listen(std::function<void(const QString& request)> onRequest)
{
    const QString name = m_folder + u'/' + tx(Text::SingleInstanceSocket);
    // We hold the lock: a socket file left there belongs to a copy that has died.
    QLocalServer::removeServer(name);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        qCWarning(lcApp).noquote() << "cannot listen for requests of later starts:" << m_server->errorString();
        return;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this, onRequest] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, onRequest] {
                while (peer->canReadLine())
                    onRequest(QString::fromUtf8(peer->readLine(kMaxRequestBytes)).trimmed());
                // A peer that sends no line end within the limit is not one of ours.
                if (peer->bytesAvailable() > kMaxRequestBytes)
                    peer->abort();
            });
        }
    });
}

bool SingleInstance::send(const QString& request) const
{
    QLocalSocket socket;
    socket.connectToServer(m_folder + u'/' + tx(Text::SingleInstanceSocket));
    if (!socket.waitForConnected(kSendTimeoutMs))
        return false;
    socket.write(request.toUtf8() + '\n');
    const bool sent = socket.waitForBytesWritten(kSendTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

} // namespace talvora
