#include "app/CurlGet.h"

#include <curl/curl.h>

#include <QDeadlineTimer>
#include <cstring>
#include <mutex>

namespace {

// Sets up libcurl once per process, before the first worker starts.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks of one answer fill in.
struct Answer {
    QByteArray body;
    qint64 headBytes = 0;
};

size_t takeBody(char *data, size_t size, size_t count, void *user) {
    auto *answer = static_cast<Answer *>(user);
    const size_t bytes = size * count;
    if (qint64(answer->body.size()) + qint64(bytes) > CurlGet::MaxBody)
        return 0;  // libcurl ends the exchange with a write error
    // Room for the largest body at once: only the pages written to are ever taken, and a
    // growing body is never copied (which would hold it twice).
    if (answer->body.capacity() < CurlGet::MaxBody)
        answer->body.reserve(CurlGet::MaxBody);
    answer->body.append(data, qsizetype(bytes));
    return bytes;
}

size_t countHead(char *data, size_t size, size_t count, void *user) {
    auto *answer = static_cast<Answer *>(user);
    const size_t bytes = size * count;
    // A status line starts the head of another answer (an interim one came first).
    if (bytes >= 5 && memcmp(data, "HTTP/", 5) == 0)
        answer->headBytes = 0;
    answer->headBytes += qint64(bytes);
    return answer->headBytes > CurlGet::MaxHead ? 0 : bytes;
}

// An answer whose body ran to the end of the connection: no length and no chunks. Over TLS
// such an answer cannot be told from one cut off: libcurl takes a TLS stream that simply
// stops for one that ended with its close notice.
bool endsAtTheClose(CURL *easy, long status) {
    if (status == 204 || status == 304)
        return false;  // never has a body
    long version = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    if (version != CURL_HTTP_VERSION_1_0 && version != CURL_HTTP_VERSION_1_1)
        return false;  // HTTP/2 and later frame every body
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    struct curl_header *coding = nullptr;
    const bool chunked = curl_easy_header(easy, "Transfer-Encoding", 0, CURLH_HEADER, -1, &coding) == CURLHE_OK &&
                         QByteArray(coding->value).toLower().contains("chunked");
    return length < 0 && !chunked;
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

CurlGet::CurlGet(const QUrl &url, const Options &options, QObject *parent) : QObject(parent) {
    initialiseCurl();
    m_multi = curl_multi_init();
    m_worker = std::thread([this, url, options] { run(url, options); });
}

CurlGet::~CurlGet() {
    m_stop.store(true);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM *>(m_multi));
    if (m_worker.joinable())
        m_worker.join();
    if (m_multi)
        curl_multi_cleanup(static_cast<CURLM *>(m_multi));
}

void CurlGet::run(QUrl url, Options options) {
    HttpReply reply;
    reply.url = url;
    CURLM *const multi = static_cast<CURLM *>(m_multi);
    CURL *const easy = multi ? curl_easy_init() : nullptr;
    if (!easy) {
        if (!m_stop.load())
            emit answered(reply);
        return;
    }
    const QDeadlineTimer deadline(qMax(0, options.deadlineMs), Qt::PreciseTimer);
    Answer answer;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, countHead);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &answer);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxBody));
    // Redirects are followed here, one request at a time, so that every step is held to the
    // rules of the step before it.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    const QByteArray caFile = options.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    }

    bool whole = false;
    long status = 0;
    bool secure = false;
    for (int redirects = 0;; ++redirects) {
        const QString scheme = url.scheme().toLower();
        // Once on https, the exchange stays there.
        secure = secure || scheme == QLatin1String("https");
        const QByteArray address = url.toEncoded(QUrl::RemoveFragment);
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || address.isEmpty() ||
            (scheme != QLatin1String("https") && (secure || scheme != QLatin1String("http"))))
            break;
        answer = Answer();
        curl_easy_setopt(easy, CURLOPT_URL, address.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http,https");
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(left));

        curl_multi_add_handle(multi, easy);
        CURLcode result = CURLE_ABORTED_BY_CALLBACK;
        int running = 1;
        while (!m_stop.load()) {
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            if (!running) {
                int queued = 0;
                while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
                    if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                        result = message->data.result;
                }
                break;
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        curl_multi_remove_handle(multi, easy);
        if (m_stop.load() || result != CURLE_OK)
            break;

        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        char *next = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next);
        if (isRedirect(status) && next) {
            if (redirects >= MaxRedirects)
                break;
            url = QUrl::fromEncoded(QByteArray(next), QUrl::StrictMode);
            continue;
        }
        whole = !(secure && endsAtTheClose(easy, status));
        break;
    }

    if (whole) {
        reply.status = int(status);
        reply.body = std::move(answer.body);
        reply.body.squeeze();
        struct curl_header *previous = nullptr;
        while (struct curl_header *header = curl_easy_nextheader(easy, CURLH_HEADER, -1, previous)) {
            reply.headers.append({QByteArray(header->name), QByteArray(header->value)});
            previous = header;
        }
    }
    curl_easy_cleanup(easy);
    if (!m_stop.load())
        emit answered(reply);
}
