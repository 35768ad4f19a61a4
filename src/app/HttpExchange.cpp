#include "app/HttpExchange.h"

#include <QTcpSocket>
#include <QtNetwork/qtnetworkglobal.h>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace {

// A chunk-size line is a few hex digits and, rarely, an extension.
constexpr qsizetype MaxChunkLine = 1024;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Every value of the header `name` (matched without regard to case), in order.
QList<QByteArray> fieldValues(const QList<QPair<QByteArray, QByteArray>> &headers, const char *name) {
    QList<QByteArray> values;
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(header.second);
    }
    return values;
}

// Content-Length: digits only; repeated values (in one field or several) must agree.
// Returns -1 for anything else.
qint64 contentLength(const QList<QByteArray> &values) {
    qint64 length = -1;
    for (const QByteArray &value : values) {
        for (const QByteArray &part : value.split(',')) {
            const QByteArray digits = part.trimmed();
            if (digits.isEmpty() || digits.size() > 18)
                return -1;
            for (char c : digits) {
                if (c < '0' || c > '9')
                    return -1;
            }
            const qint64 n = digits.toLongLong();
            if (length >= 0 && n != length)
                return -1;
            length = n;
        }
    }
    return length;
}

// A chunk size: hex digits, optionally followed by ";extension". -1 when malformed or beyond
// any body accepted.
qint64 chunkSize(QByteArray line) {
    const qsizetype semicolon = line.indexOf(';');
    if (semicolon >= 0)
        line.truncate(semicolon);
    line = line.trimmed();
    qsizetype first = 0;
    while (first < line.size() - 1 && line.at(first) == '0')
        ++first;
    if (line.isEmpty() || line.size() - first > 15)
        return -1;
    qint64 size = 0;
    for (qsizetype i = first; i < line.size(); ++i) {
        const char c = line.at(i);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        size = size * 16 + digit;
    }
    return size;
}

}  // namespace

HttpExchange::HttpExchange(const QUrl &url, int deadlineMs, std::function<void(const HttpReply &)> done,
                           QObject *parent)
    : QObject(parent), m_requested(url), m_done(std::move(done)), m_deadline(qMax(0, deadlineMs), Qt::PreciseTimer) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early
    connect(&m_timer, &QTimer::timeout, this, &HttpExchange::fail);
    m_timer.start(qMax(0, deadlineMs));
    // Start from the event loop, so that `done` never runs before the caller has returned.
    QMetaObject::invokeMethod(
        this, [this] { connectTo(m_requested); }, Qt::QueuedConnection);
}

HttpExchange::~HttpExchange() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpExchange::connectTo(const QUrl &url) {
    m_url = url;
    m_state = Head;
    m_in.clear();
    m_scanned = 0;
    m_answer = HttpReply();
    m_remaining = 0;
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    if ((!secure && scheme != QLatin1String("http")) || url.host().isEmpty()) {
        fail();
        return;
    }
    QTcpSocket *socket = nullptr;
#if QT_CONFIG(ssl)
    if (secure) {
        if (!QSslSocket::supportsSsl()) {
            fail();
            return;
        }
        auto *ssl = new QSslSocket(this);
        connect(ssl, &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
        socket = ssl;
    }
#else
    if (secure) {
        fail();
        return;
    }
#endif
    if (!socket)
        socket = new QTcpSocket(this);
    m_socket = socket;
    // Qt reads no further ahead than this; the kernel is asked to hold no more either (it
    // would otherwise grow the receive buffer to many megabytes for a fast sender).
    socket->setReadBufferSize(Window);
    connect(socket, &QAbstractSocket::connected, this, [this, socket, secure] {
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(Window));
        if (!secure)
            sendRequest();
    });
    connect(socket, &QIODevice::readyRead, this, &HttpExchange::readAvailable);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpExchange::closed);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A peer that closes the connection is how some answers end: closed() decides.
        if (error != QAbstractSocket::RemoteHostClosedError)
            fail();
    });
    const quint16 port = quint16(url.port(secure ? 443 : 80));
#if QT_CONFIG(ssl)
    if (secure) {
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(url.host(), port);
        return;
    }
#endif
    socket->connectToHost(url.host(), port);
}

void HttpExchange::sendRequest() {
    if (!m_socket)
        return;
    QByteArray target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = m_url.port();
    const int defaultPort = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    if (port >= 0 && port != defaultPort)
        host += ':' + QByteArray::number(port);
    // One request per connection: the answer ends, at the latest, when the server closes it.
    m_socket->write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                    "\r\nUser-Agent: Mozilla/5.0\r\nConnection: close\r\n\r\n");
}

void HttpExchange::readAvailable() {
    // A redirect replaces the socket; the new one is read when it has something.
    QTcpSocket *const socket = m_socket;
    while (socket && m_socket == socket && !m_finished) {
        const QByteArray bytes = socket->read(Window);
        if (bytes.isEmpty())
            break;
        m_in += bytes;
        parse();
    }
    // The deadline timer may not have had its turn yet when this thread was busy.
    if (!m_finished && m_deadline.hasExpired())
        fail();
}

void HttpExchange::parse() {
    while (!m_finished) {
        switch (m_state) {
        case Head: {
            // The head ends at the first empty line; lines end in CRLF or LF alone.
            qsizetype headEnd = -1, bodyStart = -1;
            while (m_scanned < m_in.size()) {
                const qsizetype newline = m_in.indexOf('\n', m_scanned);
                if (newline < 0)
                    break;  // the line is not finished; it is looked at again with more bytes
                const qsizetype lineLength = newline - m_scanned;
                const bool empty = lineLength == 0 || (lineLength == 1 && m_in.at(m_scanned) == '\r');
                if (empty && m_scanned > 0) {
                    headEnd = m_scanned;
                    bodyStart = newline + 1;
                    break;
                }
                m_scanned = newline + 1;
            }
            if (headEnd < 0 ? m_in.size() > MaxHead : headEnd > MaxHead) {
                fail();
                return;
            }
            if (headEnd < 0)
                return;
            const QByteArray head = m_in.left(headEnd);
            m_in.remove(0, bodyStart);
            m_scanned = 0;
            if (!parseHead(head)) {
                fail();
                return;
            }
            const int status = m_answer.status;
            if (status == 101) {  // nobody asked to switch protocols
                fail();
                return;
            }
            if (status < 200) {  // an interim answer; the real one follows
                m_answer = HttpReply();
                continue;
            }
            const QList<QByteArray> location = fieldValues(m_answer.headers, "location");
            if (isRedirect(status) && !location.isEmpty()) {
                const QUrl next = m_url.resolved(QUrl::fromEncoded(location.first().trimmed()));
                const QString scheme = next.scheme().toLower();
                const bool wasSecure = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
                if (++m_redirects > MaxRedirects || !next.isValid() ||
                    (scheme != QLatin1String("https") && (wasSecure || scheme != QLatin1String("http")))) {
                    fail();
                    return;
                }
                dropSocket();
                connectTo(next);
                return;
            }
            if (status == 204 || status == 304) {
                succeed();
                return;
            }
            const QList<QByteArray> codings = fieldValues(m_answer.headers, "transfer-encoding");
            const QList<QByteArray> lengths = fieldValues(m_answer.headers, "content-length");
            if (!codings.isEmpty()) {
                // Chunked, when used, is the last coding; any other framing runs to the close.
                m_state = codings.last().trimmed().toLower().endsWith("chunked") ? ChunkSize : BodyToClose;
            } else if (!lengths.isEmpty()) {
                const qint64 length = contentLength(lengths);
                if (length < 0 || length > MaxBody) {
                    fail();
                    return;
                }
                if (length == 0) {
                    succeed();
                    return;
                }
                m_remaining = length;
                m_state = FixedBody;
            } else {
                m_state = BodyToClose;
            }
            continue;
        }
        case FixedBody: {
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, m_in.size()));
            m_answer.body += m_in.left(take);
            m_in.remove(0, take);
            m_remaining -= take;
            if (m_remaining == 0)
                succeed();
            return;
        }
        case BodyToClose:
            if (m_answer.body.size() + m_in.size() > MaxBody) {
                fail();
                return;
            }
            m_answer.body += m_in;
            m_in.clear();
            return;
        case ChunkSize: {
            const qsizetype newline = m_in.indexOf('\n');
            if (newline < 0 ? m_in.size() > MaxChunkLine : newline > MaxChunkLine) {
                fail();
                return;
            }
            if (newline < 0)
                return;
            const qint64 size = chunkSize(m_in.left(newline));
            m_in.remove(0, newline + 1);
            if (size < 0 || m_answer.body.size() + size > MaxBody) {
                fail();
                return;
            }
            if (size == 0) {  // the last chunk; trailers, if any, are of no interest
                succeed();
                return;
            }
            m_remaining = size;
            m_state = ChunkData;
            continue;
        }
        case ChunkData: {
            const qsizetype take = qsizetype(qMin<qint64>(m_remaining, m_in.size()));
            m_answer.body += m_in.left(take);
            m_in.remove(0, take);
            m_remaining -= take;
            if (m_remaining > 0)
                return;
            m_state = ChunkEnd;
            continue;
        }
        case ChunkEnd:
            if (m_in.startsWith("\r\n")) {
                m_in.remove(0, 2);
            } else if (m_in.startsWith('\n')) {
                m_in.remove(0, 1);
            } else if (m_in.isEmpty() || m_in == "\r") {
                return;
            } else {
                fail();
                return;
            }
            m_state = ChunkSize;
            continue;
        }
    }
}

bool HttpExchange::parseHead(const QByteArray &head) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // "HTTP/1.1 200 OK": the version, a space, three digits, then a space or nothing.
    const QByteArray &statusLine = lines.first();
    const qsizetype space = statusLine.indexOf(' ');
    if (!statusLine.startsWith("HTTP/1.") || space < 0 || statusLine.size() < space + 4)
        return false;
    int status = 0;
    for (int i = 1; i <= 3; ++i) {
        const char c = statusLine.at(space + i);
        if (c < '0' || c > '9')
            return false;
        status = status * 10 + (c - '0');
    }
    if (status < 100 || (statusLine.size() > space + 4 && statusLine.at(space + 4) != ' '))
        return false;
    m_answer.status = status;
    m_answer.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.isEmpty())
            continue;
        if (line.at(0) == ' ' || line.at(0) == '\t') {
            // A folded line continues the field before it.
            if (!m_answer.headers.isEmpty())
                m_answer.headers.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;  // not a field; nothing depends on it
        m_answer.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

void HttpExchange::closed() {
    if (m_finished)
        return;
    readAvailable();  // whatever the socket still holds
    if (m_finished)
        return;
    if (m_state == BodyToClose)
        succeed();
    else
        fail();
}

void HttpExchange::succeed() {
    HttpReply answer = m_answer;
    answer.url = m_requested;
    finish(answer);
}

void HttpExchange::fail() {
    HttpReply answer;
    answer.url = m_requested;
    finish(answer);
}

void HttpExchange::finish(const HttpReply &answer) {
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    dropSocket();
    m_in.clear();
    m_answer = HttpReply();
    const std::function<void(const HttpReply &)> done = std::move(m_done);
    deleteLater();
    if (done)
        done(answer);
}

void HttpExchange::dropSocket() {
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
