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
// Every step of a redirect chain runs on an easy handle of its own: libcurl counts the times it
// asked again on a fresh connection after a kept one died per handle, and gives up after five,
// so one handle for a whole chain would fail a chain through a server that closes idle
// connections. The steps still share the connections and the name cache of one multi handle.
//
// An answer counts only when it arrived whole: one cut off (a reset, a length not reached, a
// chunked body without its last chunk) fails, and so does one that gives two different
// lengths (libcurl would take the last). Over TLS an answer must carry its length or come in
// chunks, since libcurl does not tell a stream that stopped from one that ended. A failed
// exchange reports status 0 and nothing else, and prints nothing. Every option the exchange
// sets must take: one the library refuses (a protocol list an older libcurl does not know, say)
// fails the exchange before it sends anything, with the refused option named in `reply.error`,
// rather than letting it run without that rule.
//
// The answer is handed to the function given at construction, queued to the thread that owns
// the object (never from inside a call into it), so it cannot be lost however fast the
// exchange ends. Deleting the object returns at once whatever the exchange is doing, a name
// lookup included: libcurl leaves a lookup that has not ended to finish on its own thread.

#include "desktop/DesktopServices.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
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
        // For tests: `started` runs on the constructing thread as the constructor ends, the
        // exchange under way; `workerEnded` runs on the worker's thread as its last act, the
        // answer handed over (or, the object deleted first, given up).
        std::function<void()> started;
        std::function<void()> workerEnded;
        // For tests: the option, by libcurl's name for it ("PROTOCOLS_STR"), that is taken as
        // refused by the library when it is set.
        QByteArray refusedOption;
    };
    using Done = std::function<void(const HttpReply &reply)>;

    // Starts the GET of `url` at once. `done` is called once, on the object's thread, with the
    // answer (`reply.url` is `url`, whatever redirects there were); the object then deletes
    // itself. Deleting it first ends the exchange silently: `done` is never called.
    CurlGet(const QUrl &url, const Options &options, Done done, QObject *parent = nullptr);
    ~CurlGet() override;

private:
    void run(QUrl url, const Options &options);
    void deliver(const HttpReply &reply);

    Done m_done;
    std::atomic<bool> m_stop{false};
    void *m_multi = nullptr;  // the CURLM the worker waits in; woken to stop it
    std::thread m_worker;
};
