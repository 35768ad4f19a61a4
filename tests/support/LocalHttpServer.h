#pragma once
// An HTTP server on 127.0.0.1 for the tests of the program's HTTP client. It runs on a thread of
// its own, so it goes on answering (or misbehaving) while the test holds the main thread, and it
// keeps the head of every request it was sent.
//
// A scripted server answers the first request of every connection with the bytes it was given,
// plain or over TLS, and then ends that connection the way it was told:
//
//   LocalHttpServer server(LocalHttpServer::page(200, "LATEST"));
//   client.get(server.url("/version"));
//   QCOMPARE(server.requestLines(), QStringList{"GET /version HTTP/1.1"});
//
// A hostile server takes one connection and misbehaves on it, writing no faster than the kernel
// takes the bytes and counting what the kernel took.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class LocalHttpServer {
public:
    // How a scripted server ends a connection once its answer is written out.
    enum class Ending {
        Close,          // the connection's normal end, over TLS after the close notice
        Reset,          // once the client's side has taken every byte: a reset (RST), nothing else
        NoCloseNotice,  // the connection's normal end, over TLS without the close notice
    };
    enum class Hostile {
        EndlessBody,       // a body without length that never ends
        EndlessHeaders,    // header lines without end
        EndlessChunkSize,  // a chunked body whose first size line never ends
        Silent,            // takes the request and never answers
        TrickleHeaders,    // one byte of a header every 200 ms
        TrickleBody,       // one byte of the body every 200 ms
    };
    // The server's certificate and its EC private key, PEM files.
    struct Tls {
        QString certificate;
        QString key;
    };
    // A client that reads without limit would fill the test's memory; a hostile server stops
    // sending here.
    static constexpr qint64 Ceiling = 64 * 1024 * 1024;

    explicit LocalHttpServer(QByteArray answer, Ending ending = Ending::Close, const Tls &tls = Tls());
    // Nothing is sent before go() when `held` is set.
    explicit LocalHttpServer(Hostile mode, bool held = false);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    // A whole answer: the status line, a text/html body with its length, "Connection: close".
    static QByteArray page(int status, const QByteArray &body);

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>", or https over TLS.
    QString base() const;
    QUrl url(const QString &pathAndQuery) const;

    // The head of every request received (request line, header lines, the empty line), in order.
    QList<QByteArray> requests() const;
    QStringList requestLines() const;
    bool requested() const { return !requests().isEmpty(); }

    void go();
    // The bytes the kernel took from the server.
    qint64 sent() const;

private:
    class Thread;
    std::unique_ptr<Thread> m_thread;
};
