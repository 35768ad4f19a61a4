#pragma once
// An HTTP server on 127.0.0.1 for the tests of the program's HTTP client. It runs on a thread of
// its own, so it goes on answering (or misbehaving) while the test holds the main thread, and it
// keeps the head of every request it was sent.
//
// A scripted server answers the first request of every connection with the bytes it was given
// (or that a function of the request gives), plain or over TLS, and then ends that connection
// the way it was told:
//
//   LocalHttpServer server(LocalHttpServer::page(200, "LATEST"));
//   client.get(server.url("/version"));
//   QCOMPARE(server.requestLines(), QStringList{"GET /version HTTP/1.1"});
//
// A request is recorded before the first byte of its answer is written, so once a client holds
// an answer, the server's record holds the request that brought it; what a client that is done
// sent is all there.
//
// A hostile server takes one connection and misbehaves on it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class LocalHttpServer {
public:
    // How a scripted server ends a connection once its answer is written out.
    enum class Ending {
        Close,          // the connection's normal end, over TLS after the close notice
        Reset,          // once the client's side has taken every byte: a reset (RST), nothing else
        NoCloseNotice,  // the connection's normal end, over TLS without the close notice
        // Kept open, as an HTTP/1.1 server keeps an idle connection; the next request on it is
        // read and the connection closed without an answer, as when the server's idle timer
        // strikes just as the client reuses the connection (the client must ask again on a
        // new connection).
        DropNextRequest,
        Hold,  // kept open and silent until the client closes it
    };
    // The answer to a request, given the request's head.
    using Responder = std::function<QByteArray(const QByteArray &head)>;
    enum class Hostile {
        Silent,          // takes the request and never answers
        TrickleHeaders,  // one byte of a header every 200 ms
        TrickleBody,     // one byte of the body every 200 ms
    };
    // The server's certificate and its EC private key, PEM files.
    struct Tls {
        QString certificate;
        QString key;
    };
    explicit LocalHttpServer(QByteArray answer, Ending ending = Ending::Close, const Tls &tls = Tls());
    // `answer` runs on the server's thread.
    explicit LocalHttpServer(Responder answer, Ending ending = Ending::Close);
    explicit LocalHttpServer(Hostile mode);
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
    // The request lines of the requests that were answered, in order.
    QStringList answeredLines() const;

    // Connections the client closed (not the server).
    int clientCloses() const;
    // Holds the calling thread until the client has closed `count` connections; false when it
    // has not after a minute, far beyond any test's need.
    bool waitForClientCloses(int count = 1) const;

private:
    class Thread;
    std::unique_ptr<Thread> m_thread;
};
