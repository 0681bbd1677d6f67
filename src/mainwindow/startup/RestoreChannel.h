#pragma once
// The channel through which another running copy of the program asks this one
// to come back from the notification area (when the user picks the collection
// that this copy has open): a local server named from the user and the open
// collection's path, in the user's runtime folder, which nobody else can
// enter. It serves only processes of the same user, and only its one command;
// anything else is dropped. A copy that asks sends only to a server of its own
// user.
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

// The folder of the channels: the user's runtime folder when it is private to
// the user; empty otherwise (then there is no channel).
QString RestoreChannelFolder();
// The server's full name for a collection (its path with or without ".kno");
// empty when there is no private folder for it.
QString RestoreChannelName(const QString &collectionPath);

class TRestoreChannel : public QObject {
    Q_OBJECT
public:
    // onRestore runs for every accepted request.
    explicit TRestoreChannel(std::function<void()> onRestore, QObject *parent = nullptr);
    ~TRestoreChannel() override;

    // Serves the collection's channel (ending the one served before); false
    // when it cannot listen.
    bool Listen(const QString &collectionPath);
    void Close();

private:
    void accept();
    void read(QLocalSocket *socket);

    std::function<void()> FOnRestore;
    QLocalServer *FServer = nullptr;
};

// Asks the copy that has the collection open to restore its windows; true when
// a copy took the request.
bool RequestRestore(const QString &collectionPath, int timeoutMs = 2000);
