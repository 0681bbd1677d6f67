#include "mainwindow/startup/RestoreChannel.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray RestoreCommand = QByteArrayLiteral("RESTORE\n");

QString withoutKnoExtension(const QString &path)
{
    return path.endsWith(QLatin1String(".kno"), Qt::CaseInsensitive) ? path.left(path.size() - 4) : path;
}

// The user of the process at the other end of the socket.
bool peerIsThisUser(const QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const qintptr fd = socket->socketDescriptor();
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == ::getuid();
}

} // namespace

QString RestoreChannelName(const QString &collectionPath)
{
    const QString path = QFileInfo(withoutKnoExtension(collectionPath)).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return QStringLiteral("quorvalen-restore-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

TRestoreChannel::TRestoreChannel(std::function<void()> onRestore, QObject *parent)
    : QObject(parent), FOnRestore(std::move(onRestore))
{
}

TRestoreChannel::~TRestoreChannel()
{
    Close();
}

bool TRestoreChannel::Listen(const QString &collectionPath)
{
    Close();
    const QString name = RestoreChannelName(collectionPath);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TRestoreChannel::accept);
    if (FServer->listen(name))
        return true;
    // A channel left behind by a copy that ended abnormally: the collection is
    // locked by this copy now, so no other copy can be serving it.
    QLocalServer::removeServer(name);
    return FServer->listen(name);
}

void TRestoreChannel::Close()
{
    if (!FServer)
        return;
    FServer->close();
    delete FServer;
    FServer = nullptr;
}

void TRestoreChannel::accept()
{
    while (QLocalSocket *socket = FServer ? FServer->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void TRestoreChannel::read(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < RestoreCommand.size())
        return;
    const QByteArray command = socket->read(RestoreCommand.size());
    const bool valid = command == RestoreCommand && socket->bytesAvailable() == 0;
    socket->disconnectFromServer();
    if (valid && FOnRestore)
        FOnRestore();
}

bool RequestRestore(const QString &collectionPath, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(RestoreChannelName(collectionPath));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(RestoreCommand);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}
