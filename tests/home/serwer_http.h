/*
 * Serves canned HTTP answers for client tests. After the constructor has bound a free port, each
 * accepted socket collects bytes in its own buffer until the blank line that ends the request
 * head. The head is stored in zadania, and the current tryb picks the reply. A test can set tryb,
 * status and tresc at any time before the request arrives, because they are read only when a head
 * is complete. The request body is never read.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the update check: answers every request with a fixed
// status and body, drips it slowly, streams without end, or never answers at all.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class SerwerHttp : public QTcpServer {
public:
    enum class Tryb { Odpowiedz, Milczy, Kapie, BezKonca };

    SerwerHttp()
    {
        // Port 0 lets the system choose a free port, and adres reads the real one back through
        // serverPort.
        listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                // With the server as parent, sockets are destroyed together with it.
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { czytaj(s); });
            }
        });
    }

    QString adres(const QString& sciezka = QStringLiteral("/wersja.json")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(sciezka);
    }

    Tryb tryb = Tryb::Odpowiedz;
    int status = 200;
    QByteArray tresc;
    QList<QByteArray> zadania; // the heads of the requests received

private:
    void czytaj(QTcpSocket* s)
    {
        // Each socket keeps its own buffer, because a request head can arrive in several readyRead
        // chunks.
        QByteArray& bufor = bufory_[s];
        bufor += s->readAll();
        const qsizetype koniec = bufor.indexOf("\r\n\r\n");
        if (koniec < 0)
            return;
        zadania.append(bufor.left(koniec));
        bufor.clear();
        switch (tryb) {
        case Tryb::Milczy:
            return;
        case Tryb::Odpowiedz:
            s->write(naglowek(tresc.size()) + tresc);
            s->disconnectFromHost();
            return;
        case Tryb::Kapie: {
            // Announces 100000 body bytes but sends one space every 50 ms, so the client keeps
            // getting data without ever getting the whole body. The timer is a child of the socket
            // and goes away with it.
            s->write(naglowek(100000));
            auto* t = new QTimer(s);
            connect(t, &QTimer::timeout, s, [s] { s->write(" "); });
            t->start(50);
            return;
        }
        case Tryb::BezKonca: {
            // Sends no Content-Length, and with Connection: close the body ends only when the
            // connection closes, which never happens here.
            QByteArray h = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
            s->write(h);
            auto* t = new QTimer(s);
            QPointer<QTcpSocket> ps(s);
            connect(t, &QTimer::timeout, s, [ps] {
                // The QPointer skips writes after the socket is gone. The 1 MiB limit on unsent
                // bytes keeps the server's own buffer from growing when the client stops reading.
                if (ps && ps->bytesToWrite() < 1 << 20)
                    ps->write(QByteArray(256 * 1024, '['));
            });
            t->start(5);
            return;
        }
        }
    }

    QByteArray naglowek(qsizetype dlugosc) const
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(dlugosc) + "\r\nConnection: close\r\n\r\n";
    }

    QHash<QTcpSocket*, QByteArray> bufory_;
};
