/*
 * Runs a small HTTP or HTTPS server for tests on a thread of its own, on a free port of the
 * loopback address. Each LocalHttpServer owns one Thread: construction starts it and returns only
 * once the listener has its port, and destruction stops its event loop and waits for it. On the
 * server thread, accept wraps each connection, read cuts requests at their blank line and answers
 * the first one on a connection, and end finishes that connection as its Ending asks. A hostile
 * server instead leaves one connection's answer unfinished. Requests and client closes are
 * recorded under a mutex, so the test thread can read them while the server runs.
 */
#include "support/LocalHttpServer.h"

#include <QDeadlineTimer>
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
#include <QWaitCondition>
#include <functional>
#include <vector>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// Hands each new connection's descriptor over, so that it can become a TLS socket.
class Listener : public QTcpServer {
public:
    // Called on the server thread for each connection; it must be set before listening starts.
    std::function<void(qintptr)> incoming;

protected:
    // The raw descriptor is passed on instead of letting Qt make a plain socket, so that a TLS
    // socket can be built on it.
    void incomingConnection(qintptr descriptor) override { incoming(descriptor); }
};

// The bytes still waiting in the kernel for the other side to take them.
int unacknowledged(const QTcpSocket *socket) {
    int queued = 0;
    // When the query fails, nothing counts as queued, so a reset goes ahead instead of waiting for
    // good.
    if (::ioctl(int(socket->socketDescriptor()), TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

qint64 waitingInQt(const QTcpSocket *socket) {
    qint64 waiting = socket->bytesToWrite();
    // For TLS, the encrypted bytes not yet written count too.
    if (auto *ssl = qobject_cast<const QSslSocket *>(socket))
        waiting += ssl->encryptedBytesToWrite();
    return waiting;
}

}  // namespace

class LocalHttpServer::Thread : public QThread {
public:
    Thread(Responder answer, Ending ending, const Tls &tls)
        : m_answer(std::move(answer)), m_ending(ending), m_tls(tls) {}
    explicit Thread(Hostile mode) : m_hostile(true), m_mode(mode) {}
    // Ending the event loop lets run leave its scope, which deletes the listener and every socket
    // with it; wait keeps the members alive until then.
    ~Thread() override {
        quit();
        wait();
    }
    void begin() {
        start();
        // Returns only after run has released m_ready, so port is already set, or left 0 when
        // listening failed.
        m_ready.acquire();
    }

    quint16 port = 0;
    bool tls() const { return !m_tls.certificate.isEmpty(); }
    QList<QByteArray> requests() const {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    QStringList answeredLines() const {
        QMutexLocker lock(&m_mutex);
        return m_answeredLines;
    }
    int clientCloses() const {
        QMutexLocker lock(&m_mutex);
        return m_clientCloses;
    }
    // Waits at most 60 seconds in all, across wake-ups; true once at least `count` client closes
    // were seen, even if that happened right at the deadline.
    bool waitForClientCloses(int count) const {
        QDeadlineTimer patience(60000);
        QMutexLocker lock(&m_mutex);
        while (m_clientCloses < count) {
            if (!m_closed.wait(&m_mutex, patience))
                return m_clientCloses >= count;
        }
        return true;
    }

protected:
    void run() override {
        if (tls()) {
            // Only the first certificate in the file is used, and the key is read as an
            // elliptic-curve key; if either cannot be read, the sockets get an empty one.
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
            // Only the trickling modes add a byte every 200 ms; Silent sends nothing after its
            // request.
            if (m_hostile && trickles()) {
                QObject::connect(&pump, &QTimer::timeout, &listener, [this] { trickle(); });
                pump.start(200);
            }
            m_ready.release();
            exec();
        }
        // The sockets went with the listener; the records that point to them are dropped only now
        // and are not used again.
        m_connections.clear();
    }

private:
    // Kept behind a unique_ptr, so its address stays fixed for the lambdas that capture it.
    struct Connection {
        QTcpSocket *socket = nullptr;
        QByteArray received;  // not yet taken as a request
        bool answered = false;
        // Set once the server has ended or dropped the connection; a disconnect after that is not
        // a client close.
        bool serverClosed = false;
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
        // The socket is made first, so that abort closes the descriptor.
        if (m_hostile && !m_connections.empty()) {  // a hostile server serves one connection
            socket->abort();
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection *c = connection.get();
        m_connections.push_back(std::move(connection));
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, c] { read(*c); });
        // Counts a close only if the server had not ended the connection itself, so a Close, Reset
        // or half-close by the server is never counted.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, c] {
            if (c->serverClosed)
                return;
            c->serverClosed = true;  // counted once
            QMutexLocker lock(&m_mutex);
            ++m_clientCloses;
            m_closed.wakeAll();
        });
        if (auto *ssl = qobject_cast<QSslSocket *>(socket))
            ssl->startServerEncryption();
    }

    void read(Connection &c) {
        // A head is taken only once its blank line has arrived: a GET split over two reads is
        // recorded once, after the second.
        c.received += c.socket->readAll();
        qsizetype headEnd;
        // Requests without a body (GET) follow one another on a kept connection.
        while (!c.serverClosed && (headEnd = c.received.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = c.received.left(headEnd + 4);
            c.received.remove(0, headEnd + 4);
            // Only the first request on a connection is answered; every head still goes into
            // m_requests.
            const bool answering = !c.answered;
            {
                QMutexLocker lock(&m_mutex);
                m_requests.append(head);
                // The request line alone, such as "GET /x HTTP/1.1"; a hostile server records
                // none.
                if (answering && !m_hostile)
                    m_answeredLines.append(QString::fromLatin1(head.left(head.indexOf("\r\n"))));
            }
            if (!answering) {
                // A second request closes the connection, and setting serverClosed ends the loop.
                if (m_ending == Ending::DropNextRequest) {
                    c.serverClosed = true;
                    c.socket->disconnectFromHost();
                }
                continue;  // otherwise a later request on the connection goes unanswered
            }
            c.answered = true;
            // The answer stays unfinished: a header cut off in mid-value, or a body of 15 bytes
            // under a Content-Length of 100000, which trickle then lengthens.
            if (m_hostile) {
                if (m_mode != Hostile::Silent)
                    c.socket->write(m_mode == Hostile::TrickleHeaders
                                        ? "HTTP/1.1 200 OK\r\nX-Slow: "
                                        : "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n1.6.0 released ");
                continue;
            }
            // The Responder receives the head only, never a body.
            c.socket->write(m_answer(head));
            end(c);
        }
    }

    // Ends the connection as told once Qt has handed the answer to the kernel (and, for a
    // reset, once the other side has acknowledged every byte, so the reset loses nothing).
    void end(Connection &c) {
        // These endings leave the connection open once answered.
        if (m_ending == Ending::DropNextRequest || m_ending == Ending::Hold)
            return;
        c.serverClosed = true;
        QTcpSocket *socket = c.socket;
        if (m_ending == Ending::Close) {
            socket->disconnectFromHost();
            return;
        }
        // Every other ending checks every 5 ms whether the answer has left; the timer is the
        // socket's child and dies with it.
        auto *poll = new QTimer(socket);
        QObject::connect(poll, &QTimer::timeout, socket, [this, socket, poll] {
            socket->flush();
            // The client has already gone, so there is nothing left to end.
            if (socket->state() != QAbstractSocket::ConnectedState) {
                poll->stop();
                return;
            }
            if (waitingInQt(socket) > 0 || (m_ending == Ending::Reset && unacknowledged(socket) > 0))
                return;
            poll->stop();
            // A reset uses linger on with a zero timeout, so the close sends RST instead of FIN;
            // any other ending shuts only the sending half, so the client sees the end of the data
            // while the socket stays open.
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

    // One byte of the trickling answer, to the one connection.
    void trickle() {
        if (m_connections.empty())
            return;
        // A hostile server keeps a single connection, so the front one is it.
        Connection &c = *m_connections.front();
        // Nothing is sent before the request is answered or after the connection has gone.
        if (c.answered && c.socket->state() == QAbstractSocket::ConnectedState)
            c.socket->write("a");
    }

    const Responder m_answer;
    const Ending m_ending = Ending::Close;
    const Tls m_tls;
    const bool m_hostile = false;
    const Hostile m_mode = Hostile::Silent;
    QSslCertificate m_certificate;
    QSslKey m_key;
    std::vector<std::unique_ptr<Connection>> m_connections;  // the server thread's alone

    QSemaphore m_ready;
    // Guards the three recorded values below, which the server thread writes while the test thread
    // reads them.
    mutable QMutex m_mutex;
    // Woken at each client close, for waitForClientCloses.
    mutable QWaitCondition m_closed;
    QList<QByteArray> m_requests;
    QStringList m_answeredLines;
    int m_clientCloses = 0;
};

LocalHttpServer::LocalHttpServer(QByteArray answer, Ending ending, const Tls &tls)
    : m_thread(std::make_unique<Thread>([answer](const QByteArray &) { return answer; }, ending, tls)) {
    m_thread->begin();
}

LocalHttpServer::LocalHttpServer(Responder answer, Ending ending)
    : m_thread(std::make_unique<Thread>(std::move(answer), ending, Tls())) {
    m_thread->begin();
}

LocalHttpServer::LocalHttpServer(Hostile mode) : m_thread(std::make_unique<Thread>(mode)) { m_thread->begin(); }

// Destroying m_thread stops and joins the server thread.
LocalHttpServer::~LocalHttpServer() = default;

QByteArray LocalHttpServer::page(int status, const QByteArray &body) {
    // For example, page(404, "no") gives "HTTP/1.1 404 Not Found", the headers with
    // Content-Length: 2, a blank line and "no"; statuses other than 200 and 404 get the reason
    // "Status".
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Status";
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
           "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// Port stays 0 when listening failed.
bool LocalHttpServer::isListening() const { return m_thread->port != 0; }

quint16 LocalHttpServer::port() const { return m_thread->port; }

QString LocalHttpServer::base() const {
    // The literal address the server listens on; the scheme follows whether a certificate was
    // given.
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_thread->tls() ? "https" : "http").arg(m_thread->port);
}

QUrl LocalHttpServer::url(const QString &pathAndQuery) const { return QUrl(base() + pathAndQuery); }

QList<QByteArray> LocalHttpServer::requests() const { return m_thread->requests(); }

// Every request received, answered or not, by its first line.
QStringList LocalHttpServer::requestLines() const {
    QStringList lines;
    for (const QByteArray &request : requests())
        lines.append(QString::fromLatin1(request.left(request.indexOf("\r\n"))));
    return lines;
}

QStringList LocalHttpServer::answeredLines() const { return m_thread->answeredLines(); }

int LocalHttpServer::clientCloses() const { return m_thread->clientCloses(); }

bool LocalHttpServer::waitForClientCloses(int count) const { return m_thread->waitForClientCloses(count); }
