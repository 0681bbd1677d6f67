#include "mainwindow/startup/RestoreChannel.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray RestoreCommand = QByteArrayLiteral("RESTORE\n");

QString withoutKnoExtension(const QString &path)
{
    return path.endsWith(QLatin1String(".kno"), Qt::CaseInsensitive) ? path.left(path.size() - 4) : path;
}

// The user of the process at the other end of the socket (either end: the
// server checks the copy that asks, the copy that asks checks the server).
bool peerIsThisUser(const QLocalSocket &socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const qintptr fd = socket.socketDescriptor();
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == ::getuid();
}

// A folder that only this user can enter: owned by the user, with no rights
// for the group or others.
bool privateFolder(const QString &folder)
{
    struct stat status {};
    return !folder.isEmpty() && ::stat(QFile::encodeName(folder).constData(), &status) == 0
           && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

} // namespace

QString RestoreChannelFolder()
{
    // The user's runtime folder, which the session makes private to the user
    // (Qt makes one in the temporary folder where the session has none).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return privateFolder(folder) ? folder : QString();
}

QString RestoreChannelName(const QString &collectionPath)
{
    const QString path = QFileInfo(withoutKnoExtension(collectionPath)).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    const QString name = QStringLiteral("quorvalen-restore-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
    const QString folder = RestoreChannelFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + name;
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
    if (name.isEmpty())
        return false;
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
        if (!peerIsThisUser(*socket)) {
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
    const QString name = RestoreChannelName(collectionPath);
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Only a copy of this user's takes the request.
    if (!peerIsThisUser(socket)) {
        socket.abort();
        return false;
    }
    socket.write(RestoreCommand);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}
