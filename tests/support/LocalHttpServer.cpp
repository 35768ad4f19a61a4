#include "support/LocalHttpServer.h"

#include <QAtomicInteger>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <functional>
#include <vector>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// Hands each new connection's descriptor over, so that it can become a TLS socket.
class Listener : public QTcpServer {
public:
    std::function<void(qintptr)> incoming;

protected:
    void incomingConnection(qintptr descriptor) override { incoming(descriptor); }
};

// The bytes still waiting in the kernel for the other side to take them.
int unacknowledged(const QTcpSocket *socket) {
    int queued = 0;
    if (::ioctl(int(socket->socketDescriptor()), TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

qint64 waitingInQt(const QTcpSocket *socket) {
    qint64 waiting = socket->bytesToWrite();
    if (auto *ssl = qobject_cast<const QSslSocket *>(socket))
        waiting += ssl->encryptedBytesToWrite();
    return waiting;
}

}  // namespace

class LocalHttpServer::Thread : public QThread {
public:
    Thread(QByteArray answer, Ending ending, const Tls &tls)
        : m_answer(std::move(answer)), m_ending(ending), m_tls(tls) {}
    Thread(Hostile mode, bool held) : m_hostile(true), m_mode(mode), m_go(held ? 0 : 1) {}
    ~Thread() override {
        quit();
        wait();
    }
    void begin() {
        start();
        m_ready.acquire();
    }

    quint16 port = 0;
    bool tls() const { return !m_tls.certificate.isEmpty(); }
    QList<QByteArray> requests() const {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    void go() { m_go.storeRelease(1); }
    qint64 sent() const { return m_sent.loadAcquire(); }

protected:
    void run() override {
        if (tls()) {
            m_certificate = QSslCertificate::fromPath(m_tls.certificate).value(0);
            QFile keyFile(m_tls.key);
            if (keyFile.open(QIODevice::ReadOnly))
                m_key = QSslKey(&keyFile, QSsl::Ec);
        }
        {
            Listener listener;  // owns the sockets
            listener.incoming = [&](qintptr descriptor) { accept(listener, descriptor); };
            if (listener.listen(QHostAddress::LocalHost, 0))
                port = listener.serverPort();
            QTimer pump;
            if (m_hostile) {
                QObject::connect(&pump, &QTimer::timeout, &listener, [this] { feed(true); });
                pump.start(trickles() ? 200 : 5);
            }
            m_ready.release();
            exec();
        }
        m_connections.clear();
    }

private:
    struct Connection {
        QTcpSocket *socket = nullptr;
        QByteArray request;
        bool answered = false;
        bool headSent = false;
        qint64 queued = 0;
    };

    bool trickles() const { return m_mode == Hostile::TrickleHeaders || m_mode == Hostile::TrickleBody; }

    void accept(Listener &listener, qintptr descriptor) {
        QTcpSocket *socket;
        if (tls()) {
            auto *ssl = new QSslSocket(&listener);
            ssl->setLocalCertificate(m_certificate);
            ssl->setPrivateKey(m_key);
            ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            socket = ssl;
        } else {
            socket = new QTcpSocket(&listener);
        }
        socket->setSocketDescriptor(descriptor);
        if (m_hostile && !m_connections.empty()) {  // a hostile server serves one connection
            socket->abort();
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection *c = connection.get();
        m_connections.push_back(std::move(connection));
        if (m_hostile)
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 32 * 1024);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] { read(*c); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this](qint64 written) {
            m_sent.fetchAndAddOrdered(written);
            if (m_hostile)
                feed(false);
        });
        if (auto *ssl = qobject_cast<QSslSocket *>(socket))
            ssl->startServerEncryption();
    }

    void read(Connection &c) {
        c.request += c.socket->readAll();
        const qsizetype headEnd = c.request.indexOf("\r\n\r\n");
        if (c.answered || headEnd < 0)
            return;
        c.answered = true;
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(c.request.left(headEnd + 4));
        }
        if (m_hostile) {
            feed(false);
            return;
        }
        c.socket->write(m_answer);
        end(c.socket);
    }

    // Ends the connection as told once Qt has handed the answer to the kernel (and, for a
    // reset, once the other side has acknowledged every byte, so the reset loses nothing).
    void end(QTcpSocket *socket) {
        if (m_ending == Ending::Close) {
            socket->disconnectFromHost();
            return;
        }
        auto *poll = new QTimer(socket);
        QObject::connect(poll, &QTimer::timeout, socket, [this, socket, poll] {
            socket->flush();
            if (socket->state() != QAbstractSocket::ConnectedState) {
                poll->stop();
                return;
            }
            if (waitingInQt(socket) > 0 || (m_ending == Ending::Reset && unacknowledged(socket) > 0))
                return;
            poll->stop();
            if (m_ending == Ending::Reset) {
                const linger reset{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                socket->abort();
            } else {
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
            }
        });
        poll->start(5);
    }

    void feed(bool tick) {
        if (m_connections.empty())
            return;
        Connection &c = *m_connections.front();
        QTcpSocket *socket = c.socket;
        if (socket->state() != QAbstractSocket::ConnectedState || !c.answered || !m_go.loadAcquire() ||
            m_mode == Hostile::Silent)
            return;
        if (!c.headSent) {
            static const char *const heads[] = {
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n1.6.0 released ",
                "HTTP/1.1 200 OK\r\n",
                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                "",
                "HTTP/1.1 200 OK\r\nX-Slow: ",
                "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n1.6.0 released ",
            };
            c.queued += socket->write(heads[int(m_mode)]);
            c.headSent = true;
        }
        if (trickles()) {
            if (tick)
                c.queued += socket->write("a");
            return;
        }
        static const QByteArray filler(64 * 1024, 'x');
        static const QByteArray headerLines = QByteArray("X-Filler: " + QByteArray(1014, 'a') + "\r\n").repeated(64);
        static const QByteArray zeros(64 * 1024, '0');
        const QByteArray &piece = m_mode == Hostile::EndlessBody      ? filler
                                  : m_mode == Hostile::EndlessHeaders ? headerLines
                                                                      : zeros;
        while (socket->bytesToWrite() < piece.size() && c.queued < Ceiling)
            c.queued += socket->write(piece);
    }

    const QByteArray m_answer;
    const Ending m_ending = Ending::Close;
    const Tls m_tls;
    const bool m_hostile = false;
    const Hostile m_mode = Hostile::Silent;
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::vector<std::unique_ptr<Connection>> m_connections;  // the server thread's alone

    QSemaphore m_ready;
    QAtomicInt m_go{1};
    QAtomicInteger<qint64> m_sent{0};
    mutable QMutex m_mutex;
    QList<QByteArray> m_requests;
};

LocalHttpServer::LocalHttpServer(QByteArray answer, Ending ending, const Tls &tls)
    : m_thread(std::make_unique<Thread>(std::move(answer), ending, tls)) {
    m_thread->begin();
}

LocalHttpServer::LocalHttpServer(Hostile mode, bool held) : m_thread(std::make_unique<Thread>(mode, held)) {
    m_thread->begin();
}

LocalHttpServer::~LocalHttpServer() = default;

QByteArray LocalHttpServer::page(int status, const QByteArray &body) {
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Status";
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
           "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

bool LocalHttpServer::isListening() const { return m_thread->port != 0; }

quint16 LocalHttpServer::port() const { return m_thread->port; }

QString LocalHttpServer::base() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_thread->tls() ? "https" : "http").arg(m_thread->port);
}

QUrl LocalHttpServer::url(const QString &pathAndQuery) const { return QUrl(base() + pathAndQuery); }

QList<QByteArray> LocalHttpServer::requests() const { return m_thread->requests(); }

QStringList LocalHttpServer::requestLines() const {
    QStringList lines;
    for (const QByteArray &request : requests())
        lines.append(QString::fromLatin1(request.left(request.indexOf("\r\n"))));
    return lines;
}

void LocalHttpServer::go() { m_thread->go(); }

qint64 LocalHttpServer::sent() const { return m_thread->sent(); }
