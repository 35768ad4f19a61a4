#include "app/CurlGet.h"

#include <curl/curl.h>

#include <QDeadlineTimer>
#include <cstring>
#include <memory>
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
    QByteArray length;  // the Content-Length the head gave, if any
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

// False when a Content-Length header line gives a length other than one given before (in the
// same line or an earlier one).
bool sameLength(const char *data, size_t bytes, QByteArray &length) {
    static constexpr char name[] = "content-length:";
    constexpr size_t nameLength = sizeof name - 1;
    if (bytes < nameLength || qstrnicmp(data, name, nameLength) != 0)
        return true;
    for (const QByteArray &part : QByteArray(data + nameLength, qsizetype(bytes - nameLength)).split(',')) {
        const QByteArray value = part.trimmed();
        if (length.isEmpty())
            length = value;
        else if (value != length)
            return false;
    }
    return true;
}

size_t countHead(char *data, size_t size, size_t count, void *user) {
    auto *answer = static_cast<Answer *>(user);
    const size_t bytes = size * count;
    // A status line starts the head of another answer (an interim one came first).
    if (bytes >= 5 && memcmp(data, "HTTP/", 5) == 0) {
        answer->headBytes = 0;
        answer->length.clear();
    }
    answer->headBytes += qint64(bytes);
    if (answer->headBytes > CurlGet::MaxHead || !sameLength(data, bytes, answer->length))
        return 0;  // libcurl ends the exchange with a write error
    return bytes;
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

// libcurl's name of `option` ("PROTOCOLS_STR"), or its number when the library has none.
QByteArray optionName(CURLoption option) {
    const struct curl_easyoption *known = curl_easy_option_by_id(option);
    return known && known->name ? QByteArray(known->name) : QByteArray::number(int(option));
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One step of the exchange on a handle of its own, and what its callbacks gathered.
struct Step {
    Step() : easy(curl_easy_init()) {}
    ~Step() {
        if (easy)
            curl_easy_cleanup(easy);
    }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

    CURL *const easy;
    Answer answer;
};

// What one step of the exchange asks for.
struct StepRequest {
    QByteArray address;
    bool secure;    // https only, from this step on
    qint64 msLeft;  // of the exchange's deadline
    QByteArray caFile;
};

// Gives the step's handle every option the exchange needs. Each must take: an exchange that
// runs without one of them (the protocol list, the deadline, the size limit) would break a
// rule the exchange promises. False at the first one refused, which `error` names.
bool setOptions(Step &step, const StepRequest &request, const QByteArray &refusedOption, QString &error) {
    CURL *const easy = step.easy;
    const auto set = [&](CURLoption option, auto value) {
        const CURLcode code = !refusedOption.isEmpty() && optionName(option) == refusedOption
                                  ? CURLE_UNKNOWN_OPTION
                                  : curl_easy_setopt(easy, option, value);
        if (code != CURLE_OK)
            error = QStringLiteral("libcurl refused the option %1 (%2)")
                        .arg(QString::fromLatin1(optionName(option)), QString::fromUtf8(curl_easy_strerror(code)));
        return code == CURLE_OK;
    };
    return set(CURLOPT_NOSIGNAL, 1L) &&
           // Ending the exchange never waits for a name lookup: one still running is left to
           // end on its own thread.
           set(CURLOPT_QUICK_EXIT, 1L) && set(CURLOPT_WRITEFUNCTION, takeBody) &&
           set(CURLOPT_WRITEDATA, static_cast<void *>(&step.answer)) && set(CURLOPT_HEADERFUNCTION, countHead) &&
           set(CURLOPT_HEADERDATA, static_cast<void *>(&step.answer)) &&
           set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(CurlGet::MaxBody)) &&
           // Redirects are followed by the exchange, one request at a time, so that every step
           // is held to the rules of the step before it.
           set(CURLOPT_FOLLOWLOCATION, 0L) &&
           (request.caFile.isEmpty() || (set(CURLOPT_CAINFO, request.caFile.constData()) &&
                                         set(CURLOPT_CAPATH, static_cast<const char *>(nullptr)))) &&
           set(CURLOPT_URL, request.address.constData()) &&
           set(CURLOPT_PROTOCOLS_STR, request.secure ? "https" : "http,https") &&
           set(CURLOPT_TIMEOUT_MS, long(request.msLeft));
}

// Runs the step on `multi` until its answer is in, it fails or `stop` is set. True when the
// answer came without a fault libcurl saw (whether it came whole is endsAtTheClose's to say).
bool perform(CURLM *multi, CURL *easy, const std::atomic<bool> &stop, QString &error) {
    if (const CURLMcode added = curl_multi_add_handle(multi, easy); added != CURLM_OK) {
        error = QStringLiteral("libcurl refused the request (%1)").arg(QString::fromUtf8(curl_multi_strerror(added)));
        return false;
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (!stop.load()) {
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
    return !stop.load() && result == CURLE_OK;
}

// Whether the exchange may ask `url`: over http or https, and over https alone once a step
// was on https (`secure`, which a step on https sets).
bool mayAsk(const QUrl &url, bool &secure) {
    const QString scheme = url.scheme().toLower();
    secure = secure || scheme == QLatin1String("https");
    return scheme == QLatin1String("https") || (!secure && scheme == QLatin1String("http"));
}

// The answer of the last step, which arrived whole: its status, body and header lines.
void takeAnswer(Step &step, long status, HttpReply &reply) {
    reply.status = int(status);
    reply.body = std::move(step.answer.body);
    reply.body.squeeze();
    struct curl_header *previous = nullptr;
    while (struct curl_header *header = curl_easy_nextheader(step.easy, CURLH_HEADER, -1, previous)) {
        reply.headers.append({QByteArray(header->name), QByteArray(header->value)});
        previous = header;
    }
}

}  // namespace

CurlGet::CurlGet(const QUrl &url, const Options &options, Done done, QObject *parent)
    : QObject(parent), m_done(std::move(done)) {
    initialiseCurl();
    m_multi = curl_multi_init();
    m_worker = std::thread([this, url, options] { run(url, options); });
    if (options.started)
        options.started();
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

void CurlGet::deliver(const HttpReply &reply) {
    const Done done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    if (done)
        done(reply);
}

void CurlGet::run(QUrl url, const Options &options) {
    HttpReply reply;
    reply.url = url;
    CURLM *const multi = static_cast<CURLM *>(m_multi);
    const QDeadlineTimer deadline(qMax(0, options.deadlineMs), Qt::PreciseTimer);
    const QByteArray caFile = options.caFile.toLocal8Bit();

    // One step for the request and one for each redirect, each on a handle of its own.
    std::unique_ptr<Step> step;
    long status = 0;
    bool whole = false;
    bool secure = false;
    for (int redirects = 0; multi; ++redirects) {
        const bool allowed = mayAsk(url, secure);
        const StepRequest request{url.toEncoded(QUrl::RemoveFragment), secure, deadline.remainingTime(), caFile};
        if (!allowed || request.address.isEmpty() || request.msLeft <= 0)
            break;
        step = std::make_unique<Step>();
        if (!step->easy || !setOptions(*step, request, options.refusedOption, reply.error) ||
            !perform(multi, step->easy, m_stop, reply.error))
            break;

        curl_easy_getinfo(step->easy, CURLINFO_RESPONSE_CODE, &status);
        char *next = nullptr;
        curl_easy_getinfo(step->easy, CURLINFO_REDIRECT_URL, &next);
        if (isRedirect(status) && next) {
            if (redirects >= MaxRedirects)
                break;
            url = QUrl::fromEncoded(QByteArray(next), QUrl::StrictMode);
            continue;
        }
        whole = !(secure && endsAtTheClose(step->easy, status));
        break;
    }

    if (whole)
        takeAnswer(*step, status, reply);
    step.reset();
    // The answer goes to the object's thread as an event: it waits there for the receiver,
    // which has been given at construction, and goes with the object if that is deleted first.
    if (!m_stop.load())
        QMetaObject::invokeMethod(
            this, [this, reply = std::move(reply)] { deliver(reply); }, Qt::QueuedConnection);
    if (options.workerEnded)
        options.workerEnded();
}
