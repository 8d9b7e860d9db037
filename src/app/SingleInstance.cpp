#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

using namespace Qt::StringLiterals;

namespace {

constexpr char ShowRequest[] = "show\n";

// A socket path must stay short; the lock's path makes the name unique to one set of files.
QString socketName(const QString& lockPath)
{
    const QByteArray hash = QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha256).toHex();
    return u"tessaly-desktop-"_s + QString::fromLatin1(hash.left(20));
}

} // namespace

SingleInstance::SingleInstance(const QString& lockPath, QObject* parent)
    : QObject(parent)
    , m_lockPath(lockPath)
    , m_lock(lockPath)
{
    // A live holder keeps its lock however old; only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(ShowRequest))
                    emit showRequested();
            });
        }
    });
}

bool SingleInstance::claim()
{
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    const QString name = socketName(m_lockPath);
    if (m_lock.tryLock(0)) {
        QLocalServer::removeServer(name); // left by a killed process: the lock says it is gone
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_server.listen(name);
        return true;
    }
    if (m_lock.error() != QLockFile::LockFailedError)
        return true;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(2000)) {
        socket.write(ShowRequest);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    return false;
}
