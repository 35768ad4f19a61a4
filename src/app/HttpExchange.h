#pragma once
// One HTTP GET from start to end: HTTP/1.1 over a socket of its own (TLS for https), read on
// the thread that started it.
//
// What an exchange holds stays bounded whatever that thread is doing. The socket is read
// only by this object, so while the thread is busy nothing is read at all and the peer is
// held back by TCP itself; the socket's own buffer and the kernel's receive buffer are kept to
// a small window; the status line and headers may take MaxHead bytes and the body MaxBody.
// One deadline covers the whole exchange (looking up the host, connecting, the headers, the
// body and any redirects); it is not an idle timeout that every byte restarts. An exchange
// that fails or is cut off reports status 0 and nothing else, and prints nothing.

#include "platform/PlatformServices.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>

class QTcpSocket;

class HttpExchange : public QObject {
public:
    // The largest status line and header set, and the largest body, accepted.
    static constexpr qint64 MaxHead = 64 * 1024;
    static constexpr qint64 MaxBody = 4 * 1024 * 1024;
    // How much the socket buffers, and asks the kernel to buffer, ahead of the reader.
    static constexpr qint64 Window = 64 * 1024;
    // Redirects followed; https is never left for http.
    static constexpr int MaxRedirects = 10;

    // Starts the GET of `url`. `done` runs once, later, on this thread, unless the exchange is
    // deleted first (deleting it ends the exchange silently). The exchange deletes itself
    // once `done` has run.
    HttpExchange(const QUrl &url, int deadlineMs, std::function<void(const HttpReply &)> done,
                 QObject *parent = nullptr);
    ~HttpExchange() override;

private:
    enum State { Head, FixedBody, BodyToClose, ChunkSize, ChunkData, ChunkEnd };

    void connectTo(const QUrl &url);
    void sendRequest();
    void readAvailable();
    void parse();
    bool parseHead(const QByteArray &head);
    void closed();
    void succeed();
    void fail();
    void finish(const HttpReply &answer);
    void dropSocket();

    const QUrl m_requested;  // the address asked for; the reply names it whatever redirects there were
    QUrl m_url;              // the address of the current request
    std::function<void(const HttpReply &)> m_done;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
    QPointer<QTcpSocket> m_socket;
    int m_redirects = 0;
    bool m_finished = false;

    State m_state = Head;
    QByteArray m_in;          // bytes read and not yet taken apart
    qsizetype m_scanned = 0;  // of the head in m_in: where the line not yet looked at starts
    HttpReply m_answer;
    qint64 m_remaining = 0;  // of the fixed-length body or of the current chunk
};
