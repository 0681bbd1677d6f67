/*
 * Answers HTTP requests on a loopback port that the system picks, from a table that the test
 * fills. The constructor listens and hands each new connection to Serve, which gathers the request
 * head, records it in Requests and replies from Routes. This all runs on socket signals, so a
 * reply needs a running event loop. Routes is read anew for each request, so a test can change a
 * route between downloads.
 */
#pragma once
// Test helper: a small HTTP server on this computer for download tests.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

// A small HTTP server on 127.0.0.1: each path answers with its route; a route
// with Stall sends only that many bytes of its body and keeps the connection
// open.
class TLocalHttpServer : public QObject {
public:
    struct TRoute {
        QByteArray Status = "200 OK";
        QByteArray Type = "application/octet-stream";
        QByteArray Body;
        // -1 sends the whole body; 0 sends the headers alone.
        qsizetype Stall = -1;
    };
    QMap<QByteArray, TRoute> Routes;
    QList<QByteArray> Requests;

    TLocalHttpServer()
    {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection())
                Serve(socket);
        });
    }
    bool Listening() const { return FServer.isListening(); }
    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path);
    }

private:
    void Serve(QTcpSocket *socket)
    {
        // Shared by the calls of the lambda, since a head can arrive in several pieces.
        auto head = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            *head += socket->readAll();
            if (!head->contains("\r\n\r\n"))
                return;
            Requests << *head;
            // "GET /a.png HTTP/1.1" gives "/a.png"; a query string stays part of the key.
            const QByteArray path = head->split(' ').value(1);
            head->clear();
            const TRoute route = Routes.value(path, TRoute{"404 Not Found", "text/html", "<html>no</html>", -1});
            QByteArray reply = "HTTP/1.1 " + route.Status + "\r\nContent-Type: " + route.Type
                               + "\r\nContent-Length: " + QByteArray::number(route.Body.size())
                               + "\r\nCache-Control: max-age=3600\r\nConnection: close\r\n\r\n";
            if (route.Stall >= 0) {
                socket->write(reply + route.Body.left(route.Stall));
                return;
            }
            socket->write(reply + route.Body);
            // Closes only after the pending bytes are written.
            socket->disconnectFromHost();
        });
    }
    QTcpServer FServer;
};
