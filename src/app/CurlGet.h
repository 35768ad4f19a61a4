#pragma once
// One HTTP GET from start to end, done by libcurl on a thread of its own.
//
// What an exchange holds stays bounded whatever the thread that started it is doing: the
// worker reads the answer as it comes and gives up once the head passes MaxHead or the body
// MaxBody, so at most those bytes (and libcurl's own small buffers) are held. One deadline
// covers the whole exchange (looking up the host, connecting, TLS, the head, the body and any
// redirects); it is not an idle timeout that every byte restarts. Redirects are followed
// MaxRedirects times at most and an https request is never led to plain http; only http and
// https are spoken. Certificates and host names are checked by libcurl as it always does.
// Proxies come from the environment (http_proxy, https_proxy, all_proxy, no_proxy).
//
// An answer counts only when it arrived whole: one cut off (a reset, a length not reached, a
// chunked body without its last chunk) fails. Over TLS an answer must carry its length or
// come in chunks, since libcurl does not tell a stream that stopped from one that ended.
// A failed exchange reports status 0 and nothing else, and prints nothing.
//
// The result comes back through the queued signal `answered`, on the thread that owns the
// object, never from inside a call into it.

#include "desktop/DesktopServices.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <thread>

class CurlGet : public QObject {
    Q_OBJECT
public:
    // The largest status line and header set of one answer, and the largest body, accepted.
    static constexpr qint64 MaxHead = 64 * 1024;
    static constexpr qint64 MaxBody = 4 * 1024 * 1024;
    static constexpr long MaxRedirects = 10;

    struct Options {
        int deadlineMs = 30000;
        // Certificates trusted in place of the system's (empty: the system's). Tests use it
        // for an authority of their own; nothing turns verification off.
        QString caFile;
    };

    // Starts the GET of `url` at once. Deleting the object ends a running exchange silently
    // (no `answered`); it waits for the worker, which stops within moments.
    CurlGet(const QUrl &url, const Options &options, QObject *parent = nullptr);
    ~CurlGet() override;

signals:
    // Emitted once, from the worker, queued to the object's thread. `reply.url` is the address
    // asked for, whatever redirects there were.
    void answered(const HttpReply &reply);

private:
    void run(QUrl url, Options options);

    std::atomic<bool> m_stop{false};
    void *m_multi = nullptr;  // the CURLM the worker waits in; woken to stop it
    std::thread m_worker;
};
