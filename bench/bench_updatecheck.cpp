// The update check's HTTP client against hostile servers on 127.0.0.1, through
// QtPlatform::httpGet as the program uses it. Each server runs on a thread of its own with
// blocking sockets, so it goes on sending while the main thread is held.
//
//   endless-body     a body without length that never ends; the main thread is held 5 s right
//                    after the request: the process's memory growth during the hold (largest
//                    VmRSS seen, sampled every 50 ms) and at its peak (VmHWM), and the bytes sent
//   endless-headers  header lines without end: time to the failure and bytes sent
//   trickle          one body byte a second, deadline 3 s: time to the failure
//   hung-lookup      a host name whose lookup never ends, and the program quits 1 s into the
//                    check: the time the platform takes to go (the process ends right after)
//   lookup-deadline  the same lookup, deadline 2 s: time to the failure
//                    These two need a resolver that never answers and are not run by default;
//                    scripts/hung-lookup.sh runs them beside one.
//
//   ./build/bench/bench_updatecheck            # all three
//   ./build/bench/bench_updatecheck trickle    # one

#include "app/QtPlatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtGlobal>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

qint64 statusKb(const char *field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

enum Mode { EndlessBody, EndlessHeaders, Trickle };

class Server {
public:
    explicit Server(Mode mode) : m_mode(mode) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~Server() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/version/versionb.html").arg(m_port)); }
    qint64 sent() const { return m_sent; }

private:
    void serve() {
        const int socket = ::accept(m_listener, nullptr, nullptr);
        if (socket < 0)
            return;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        const QByteArray head = m_mode == EndlessHeaders
                                    ? QByteArray("HTTP/1.1 200 OK\r\n")
                                    : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
        const QByteArray piece = m_mode == EndlessHeaders
                                     ? QByteArray("X-Filler: " + QByteArray(1014, 'a') + "\r\n").repeated(16)
                                 : m_mode == EndlessBody ? QByteArray(16 * 1024, 'x')
                                                         : QByteArray("x");
        bool ok = ::send(socket, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
        constexpr qint64 ceiling = 256 * 1024 * 1024;
        while (ok && !m_stop && m_sent < ceiling) {
            const ssize_t n = ::send(socket, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
            ok = n > 0;
            if (ok)
                m_sent += n;
            if (m_mode == Trickle)
                for (int i = 0; i < 10 && !m_stop; ++i)
                    QThread::msleep(100);
        }
        ::close(socket);
    }

    const Mode m_mode;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

struct Outcome {
    bool done = false;
    int status = -1;
    qint64 ms = 0;
};

Outcome runUntilDone(QtPlatform &platform, const QUrl &url, int holdMs, qint64 *largestGrowthKb) {
    Outcome outcome;
    QElapsedTimer clock;
    const qint64 rssBefore = statusKb("VmRSS:");
    clock.start();
    platform.httpGet(url, [&](const HttpReply &reply) {
        outcome.done = true;
        outcome.status = reply.status;
        outcome.ms = clock.elapsed();
    });
    if (holdMs > 0) {
        // The program busy on the main thread: no events, only a look at the memory.
        QElapsedTimer hold;
        hold.start();
        while (hold.elapsed() < holdMs) {
            QThread::msleep(50);
            *largestGrowthKb = qMax(*largestGrowthKb, statusKb("VmRSS:") - rssBefore);
        }
    }
    while (!outcome.done && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return outcome;
}

void endlessBody() {
    Server server(EndlessBody);
    QtPlatform platform;
    const qint64 rssBefore = statusKb("VmRSS:");
    const qint64 peakBefore = statusKb("VmHWM:");
    qint64 duringHold = 0;
    const Outcome outcome = runUntilDone(platform, server.url(), 5000, &duringHold);
    const qint64 peak = statusKb("VmHWM:");
    std::printf(
        "endless-body: status %d after %lld ms; growth during the 5 s hold %.1f MiB, at the peak %.1f MiB "
        "(peak before %.1f MiB); server sent %.1f MiB\n",
        outcome.status, qlonglong(outcome.ms), duringHold / 1024.0, (qMax(peak, peakBefore) - rssBefore) / 1024.0,
        peakBefore / 1024.0, server.sent() / 1048576.0);
}

void endlessHeaders() {
    Server server(EndlessHeaders);
    QtPlatform platform;
    qint64 unused = 0;
    const qint64 rssBefore = statusKb("VmRSS:");
    const Outcome outcome = runUntilDone(platform, server.url(), 0, &unused);
    std::printf("endless-headers: status %d after %lld ms; growth at the peak %.1f MiB; server sent %.0f KiB\n",
                outcome.status, qlonglong(outcome.ms), (statusKb("VmHWM:") - rssBefore) / 1024.0,
                server.sent() / 1024.0);
}

void trickle() {
    Server server(Trickle);
    QtPlatform platform;
    platform.setHttpDeadline(3000);
    qint64 unused = 0;
    const Outcome outcome = runUntilDone(platform, server.url(), 0, &unused);
    std::printf("trickle (deadline 3 s): status %d after %lld ms; server sent %lld bytes\n", outcome.status,
                qlonglong(outcome.ms), qlonglong(server.sent()));
}

// The resolver of the system asked about a name no one answers for; `HUNG_HOST` names another.
QUrl hungUrl() {
    const QByteArray host = qEnvironmentVariableIsSet("HUNG_HOST") ? qgetenv("HUNG_HOST") : "updates.quillet.test";
    return QUrl(QStringLiteral("http://%1/version/versionb.html").arg(QString::fromLatin1(host)));
}

// A DNS server on 127.0.0.1 that takes every question and never answers, when `SILENT_DNS` is
// set (scripts/hung-lookup.sh gives the bench a network of its own and points the resolver here).
class SilentDns {
public:
    SilentDns() {
        if (!qEnvironmentVariableIsSet("SILENT_DNS"))
            return;
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(53);
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            std::printf("no DNS server on 127.0.0.1:53: %s\n", std::strerror(errno));
    }
    ~SilentDns() {
        if (m_socket >= 0)
            ::close(m_socket);
    }

private:
    int m_socket = -1;
};

// The program quits 1 s into a check: the event loop has ended and the platform goes, as at the
// end of main. The process ends right after.
void hungLookup() {
    static SilentDns dns;  // lives until the process ends
    auto *platform = new QtPlatform;
    bool done = false;
    platform->httpGet(hungUrl(), [&](const HttpReply &) { done = true; });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("hung-lookup: quitting (answered before: %s)\n", done ? "yes" : "no");
    std::fflush(stdout);
    QElapsedTimer quit;
    quit.start();
    delete platform;
    std::printf("hung-lookup: the platform went in %lld ms\n", qlonglong(quit.elapsed()));
    std::fflush(stdout);
}

void lookupDeadline() {
    SilentDns dns;
    QtPlatform platform;
    platform.setHttpDeadline(2000);
    qint64 unused = 0;
    const Outcome outcome = runUntilDone(platform, hungUrl(), 0, &unused);
    std::printf("lookup-deadline (deadline 2 s): status %d after %lld ms\n", outcome.status, qlonglong(outcome.ms));
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (which.isEmpty() || which == QLatin1String("endless-body"))
        endlessBody();
    if (which.isEmpty() || which == QLatin1String("endless-headers"))
        endlessHeaders();
    if (which.isEmpty() || which == QLatin1String("trickle"))
        trickle();
    if (which == QLatin1String("hung-lookup"))
        hungLookup();
    if (which == QLatin1String("lookup-deadline"))
        lookupDeadline();
    return 0;
}
