#include <QtTest>

#include "app/App.h"
#include "app/CurlGet.h"
#include "app/VersionCheck.h"
#include "app/WebAddresses.h"
#include "app/QtPlatform.h"
#include "support/LocalHttpServer.h"
#include "support/ScriptedPlatform.h"
#include "support/TestSettings.h"

#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWaitCondition>
#include <cstring>
#include <memory>

#include <dlfcn.h>
#include <netdb.h>

// The update check against an HTTP server on 127.0.0.1 that the test itself runs: the real
// HTTP client of the program, scripted dialogs. No other address is ever asked.
namespace {

// A test certificate authority and the server certificates signed with it, made with the
// openssl command when the test starts; only the test trusts the authority.
class TestCertificates {
public:
    TestCertificates() { m_ok = m_dir.isValid() && make(); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    bool openssl(const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            m_error =
                arguments.join(QLatin1Char(' ')) + QLatin1String(": ") + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }
    bool write(const QString &name, const QByteArray &text) {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
    // A certificate for `subjectAltName`, signed by the authority, valid from `start` to `end`.
    bool issue(const QString &name, const QByteArray &altName, const QString &start, const QString &end) {
        return write(name + QLatin1String(".ext"), "basicConstraints=CA:FALSE\nsubjectAltName=" + altName + "\n") &&
               openssl({"req", "-new", "-key", "server.key", "-subj", "/CN=" + name, "-out", name + ".csr"}) &&
               openssl({"ca", "-batch", "-config", "ca.cnf", "-notext", "-in", name + ".csr", "-out", name + ".pem",
                        "-startdate", start, "-enddate", end, "-extfile", name + ".ext"});
    }
    bool make() {
        const QString now = QDateTime::currentDateTimeUtc().addDays(-1).toString(QStringLiteral("yyyyMMddHHmmss'Z'"));
        const QString later = QDateTime::currentDateTimeUtc().addDays(2).toString(QStringLiteral("yyyyMMddHHmmss'Z'"));
        const QStringList ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        return write(QStringLiteral("index.txt"), QByteArray()) && write(QStringLiteral("serial"), "1000\n") &&
               write(QStringLiteral("ca.cnf"),
                     "[ca]\ndefault_ca=test\n[test]\ndatabase=index.txt\nnew_certs_dir=.\nserial=serial\n"
                     "default_md=sha256\npolicy=any\nunique_subject=no\ncertificate=ca.pem\nprivate_key=ca.key\n"
                     "[any]\ncommonName=supplied\n") &&
               openssl(QStringList{"req", "-x509"} + ecKey +
                       QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Quillet Test CA",
                                   "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                   "keyUsage=critical,keyCertSign,cRLSign"}) &&
               openssl({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "server.key"}) &&
               issue(QStringLiteral("valid"), "IP:127.0.0.1", now, later) &&
               issue(QStringLiteral("expired"), "IP:127.0.0.1", QStringLiteral("20200101000000Z"),
                     QStringLiteral("20200201000000Z")) &&
               issue(QStringLiteral("otherhost"), "DNS:updates.example.org", now, later) &&
               openssl({"req", "-x509", "-key", "server.key", "-out", "selfsigned.pem", "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    }

    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};

// The test's certificates, made once for every test that needs them.
const TestCertificates &testCertificates() {
    static const TestCertificates made;
    return made;
}

// Catches everything Qt or the program would print (from any thread) while it lives.
class MessageCatcher {
public:
    MessageCatcher() {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCatcher::handle);
    }
    ~MessageCatcher() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList messages() const {
        QMutexLocker lock(&s_mutex);
        return m_messages;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text) {
        QMutexLocker lock(&s_mutex);
        if (s_current)
            s_current->m_messages.append(text);
    }
    static inline QMutex s_mutex;
    static inline MessageCatcher *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

// Scripted dialogs and folders, the program's real HTTP client.
class ScriptedWithNetwork : public ScriptedPlatform {
public:
    void httpGet(const QUrl &url, std::function<void(const HttpReply &)> done) override {
        asked.append({QStringLiteral("httpGet"), {url.toString()}});
        real.httpGet(url, std::move(done));
    }

    QtPlatform real;
};

// How the server of onlyWholeTrustedAnswersCount is set up.
enum Setup {
    ValidCertificate,
    SelfSigned,
    Expired,
    WrongHost,
    HttpsToHttp,
    ResetWithoutLength,
    TlsEndWithoutCloseNotice,
    TlsClosedProperly,
    PlainClosedProperly,
    ThroughProxy,
    ProxyPassedByNoProxy,
};

const QString kOffer = QStringLiteral(
    "A new version of this program, 1.6.0, is now available. Would you like your web browser "
    "to open the download page so you can get a copy?");
const QString kDownload = QStringLiteral("http://127.0.0.1:9/software/label_software.html");

// A port on 127.0.0.1 that was free a moment ago and is closed now.
quint16 closedPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 9;
}

// Name lookups of Host that hang, as with a DNS server that takes questions and never answers,
// while an object of this class lives: libcurl's resolver thread asks getaddrinfo (below), which
// for Host waits until the object goes, or for two minutes at most.
class HangingLookups {
public:
    static constexpr char Host[] = "updates.hanging-lookup.test";

    HangingLookups() {
        QMutexLocker lock(&s_mutex);
        s_held = true;
        s_ended = 0;
    }
    ~HangingLookups() {
        QMutexLocker lock(&s_mutex);
        s_held = false;
        s_changed.wakeAll();
        while (s_hanging > 0)
            s_changed.wait(&s_mutex);
    }
    // Waits until a lookup hangs.
    bool waitForHanging() const {
        QMutexLocker lock(&s_mutex);
        QDeadlineTimer patience(60000);
        while (s_hanging == 0 && s_ended == 0) {
            if (!s_changed.wait(&s_mutex, patience))
                return false;
        }
        return true;
    }
    // Lookups that have ended.
    int ended() const {
        QMutexLocker lock(&s_mutex);
        return s_ended;
    }

    static bool hang(const char *node) {
        if (!node || std::strcmp(node, Host) != 0)
            return false;
        QMutexLocker lock(&s_mutex);
        ++s_hanging;
        s_changed.wakeAll();
        QDeadlineTimer patience(120000);
        while (s_held && s_changed.wait(&s_mutex, patience)) {
        }
        --s_hanging;
        ++s_ended;
        s_changed.wakeAll();
        return true;
    }

private:
    static inline QMutex s_mutex;
    static inline QWaitCondition s_changed;
    static inline bool s_held = false;
    static inline int s_hanging = 0;
    static inline int s_ended = 0;
};

// An answer whose body ("1.6.0 released " and filler) runs to the close, `bodyBytes` long.
QByteArray pageWithoutLength(qint64 bodyBytes) {
    QByteArray body = "1.6.0 released ";
    body += QByteArray(bodyBytes - body.size(), 'x');
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

// A status line and header lines, `bytes` long in all, without the empty line that ends a head.
QByteArray headOf(qint64 bytes) {
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    while (bytes - head.size() > 2 * 1024)
        head += "X-Filler: " + QByteArray(1024 - 12, 'a') + "\r\n";
    head += "X-Filler: " + QByteArray(bytes - head.size() - 12, 'a') + "\r\n";
    return head;
}

}  // namespace

// Takes the place of the C library's for every library of the process.
extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **result) {
    if (HangingLookups::hang(node))
        return EAI_AGAIN;
    using Lookup = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}

class TestVersionCheck : public QObject {
    Q_OBJECT

    TestSettings m_settings;
    App *m_app = nullptr;

    static void setUpdateServer(const QString &address) {
        TestSettings::set(QLatin1String(WebAddresses::UpdateServerKey), address);
    }

    // Runs one check to its end and returns how often it announced the end (once, when all is
    // well). `check` is left pointing at the object, which may be gone by then.
    int runCheck(QPointer<VersionCheck> &check) {
        check = m_app->makeVersionCheck();
        QSignalSpy done(check.data(), &VersionCheck::finished);
        check->CheckForLatestVersion(1260, kDownload);
        if (done.isEmpty())
            done.wait(20000);
        return int(done.size());
    }

private slots:
    void initTestCase() {
        // Every server of these tests is on this machine; a proxy set for the session would
        // stand between.
        for (const char *name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }
    void init() {
        m_app = new App;
        m_app->SetVersionData();
    }
    void cleanup() {
        delete m_app;
        setUpdateServer(QString());
    }

    void theQueryHasSeventeenCharacters_data() {
        QTest::addColumn<int>("osMajor");
        QTest::addColumn<int>("osMinor");
        QTest::addColumn<qint64>("skipped");
        QTest::addColumn<QString>("p");
        const QString os = VersionCheck::OperatingSystemLetter();
        QTest::newRow("1.5.0 on 10.15") << 10 << 15 << qint64(0) << "1260150" + os + "101500000";
        QTest::newRow("system 11.6") << 11 << 6 << qint64(0) << "1260150" + os + "110600000";
        QTest::newRow("system 6.1") << 6 << 1 << qint64(0) << "1260150" + os + "060100000";
        QTest::newRow("1.6.0 skipped") << 12 << 0 << qint64(160) << "1260160" + os + "120000000";
        QTest::newRow("1.10.2 skipped") << 12 << 0 << qint64(1102) << "1260110" + os + "120000000";
        QTest::newRow("an older version skipped") << 12 << 0 << qint64(140) << "1260150" + os + "120000000";
        QTest::newRow("system 100.2") << 100 << 2 << qint64(0) << "1260150" + os + "100000000";
    }
    void theQueryHasSeventeenCharacters() {
        QFETCH(int, osMajor);
        QFETCH(int, osMinor);
        QFETCH(qint64, skipped);
        QFETCH(QString, p);
        ScriptedPlatform sp;
        sp.osMajor = osMajor;
        sp.osMinor = osMinor;
        sp.holdHttp = true;
        m_app->lastUpdateCheckVersion = skipped;
        setUpdateServer(QStringLiteral("https://updates.example.org"));
        auto *check = m_app->makeVersionCheck();
        check->CheckForLatestVersion(1260, kDownload);
        QCOMPARE(sp.pendingHttp.size(), 1);
        const QUrl url = sp.pendingHttp[0].url;
        QCOMPARE(url.host(), QStringLiteral("updates.example.org"));
        QCOMPARE(url.path(), QStringLiteral("/version/versionb.html"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems().size(), 1);
        QCOMPARE(query.queryItemValue(QStringLiteral("p")), p);
        QCOMPARE(p.size(), 17);
        delete check;
    }

    // Nobody configured the program: the default address lies under ".invalid" and is never
    // asked at all.
    void theDefaultServerIsNeverAsked() {
        ScriptedPlatform sp;
        QCOMPARE(QString::fromLatin1(WebAddresses::DefaultUpdateServer),
                 QStringLiteral("https://updates.quillet.invalid"));
        QCOMPARE(QString::fromLatin1(WebAddresses::DefaultMakerSite), QStringLiteral("https://www.quillet.invalid"));
        QPointer<VersionCheck> check;
        QCOMPARE(runCheck(check), 1);
        QCOMPARE(sp.count(QStringLiteral("httpGet")), 0);
        QVERIFY(check && !check->requestUrl().isValid());
        QTRY_VERIFY(check.isNull());  // gone once done
        QVERIFY(sp.asked.isEmpty());
    }

    void theServerSeesThePathAndTheQuery() {
        ScriptedWithNetwork sp;
        sp.osMajor = 10;
        sp.osMinor = 15;
        LocalHttpServer server(LocalHttpServer::page(200, "LATEST"));
        setUpdateServer(server.base());
        QPointer<VersionCheck> check;
        QCOMPARE(runCheck(check), 1);
        QCOMPARE(server.requestLines().size(), 1);
        QCOMPARE(server.requestLines().value(0),
                 "GET /version/versionb.html?p=1260150" + VersionCheck::OperatingSystemLetter() + "101500000 HTTP/1.1");
        QTRY_VERIFY(check.isNull());
    }

    void answersThatOfferNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("LATEST") << 200 << QByteArray("LATEST");
        QTest::newRow("LATEST today") << 200 << QByteArray("LATEST today");
        QTest::newRow("latest, lower case, new line") << 200 << QByteArray("latest\r\n");
        QTest::newRow("404 page naming a version") << 404 << QByteArray("1.6.0 Not Found");
        QTest::newRow("an HTML page") << 200 << QByteArray("<html><body><b>Hello</b></body></html>");
        QTest::newRow("empty") << 200 << QByteArray();
        QTest::newRow("garbage") << 200 << QByteArray("\x01\x02\xff\xfe garbage");
        QTest::newRow("absurd number") << 200 << QByteArray("123456789012345678901234567890");
        QTest::newRow("rich text in a version") << 200 << QByteArray("1.6<b>0</b>");
    }
    void answersThatOfferNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ScriptedWithNetwork sp;
        sp.promptAnswers << DesktopServices::AlternateButton;
        LocalHttpServer server(LocalHttpServer::page(status, body));
        setUpdateServer(server.base());
        QPointer<VersionCheck> check;
        QCOMPARE(runCheck(check), 1);
        QCOMPARE(server.requestLines().size(), 1);
        QCOMPARE(sp.count(QStringLiteral("prompt")), 0);
        QCOMPARE(sp.count(QStringLiteral("messageBox")), 0);
        QCOMPARE(m_app->lastUpdateCheckVersion, qint64(0));
        QTRY_VERIFY(check.isNull());
    }

    void aClosedPortShowsNothing() {
        ScriptedWithNetwork sp;
        setUpdateServer(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        QPointer<VersionCheck> check;
        QCOMPARE(runCheck(check), 1);
        QCOMPARE(sp.count(QStringLiteral("httpGet")), 1);
        QCOMPARE(sp.asked.size(), 1);
        QTRY_VERIFY(check.isNull());
    }

    void theOfferAndItsButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("opensPage");
        QTest::addColumn<qint64>("skipped");
        QTest::newRow("Yes") << int(DesktopServices::ActionButton) << QByteArray("1.6.0 released") << true << qint64(0);
        QTest::newRow("Not Now") << int(DesktopServices::CancelButton) << QByteArray("1.6.0 released") << false
                                 << qint64(0);
        QTest::newRow("Skip This Version")
            << int(DesktopServices::AlternateButton) << QByteArray("1.6.0 released") << false << qint64(160);
        QTest::newRow("Skip 1.10.2") << int(DesktopServices::AlternateButton) << QByteArray("1.10.2\n") << false
                                     << qint64(1102);
    }
    void theOfferAndItsButtons() {
        QFETCH(int, button);
        QFETCH(QByteArray, body);
        QFETCH(bool, opensPage);
        QFETCH(qint64, skipped);
        ScriptedWithNetwork sp;
        sp.promptAnswers << DesktopServices::PromptAnswer(button);
        LocalHttpServer server(LocalHttpServer::page(200, body));
        setUpdateServer(server.base());
        QPointer<VersionCheck> check;
        QCOMPARE(runCheck(check), 1);

        QCOMPARE(sp.count(QStringLiteral("prompt")), 1);
        const QStringList texts = sp.askedOf(QStringLiteral("prompt"))[0].texts;
        const QString version = QString::fromLatin1(body).section(QLatin1Char(' '), 0, 0).trimmed();
        QCOMPARE(texts,
                 (QStringList{QString(kOffer).replace(QStringLiteral("1.6.0"), version), QString(),
                              QStringLiteral("Yes"), QStringLiteral("Not Now"), QStringLiteral("Skip This Version")}));
        QCOMPARE(sp.openedUrls, opensPage ? QList<QUrl>{QUrl(kDownload)} : QList<QUrl>{});
        QCOMPARE(m_app->lastUpdateCheckVersion, skipped);
        QTRY_VERIFY(check.isNull());

        // A request built later in the same run carries the skipped version.
        if (skipped) {
            ScriptedPlatform held;
            held.holdHttp = true;
            auto *again = m_app->makeVersionCheck();
            again->CheckForLatestVersion(1260, kDownload);
            QCOMPARE(QUrlQuery(held.pendingHttp.value(0).url).queryItemValue(QStringLiteral("p")).mid(4, 3),
                     QString::number(skipped).left(3));
            delete again;
        }
    }

    // Answers past what an answer may be: the server sends one byte more than the client takes
    // and then nothing, so only the limit can end the exchange before its deadline, which lies
    // far off. The client closes the connection and fails, whether or not the main thread is
    // busy meanwhile, and reports it once that thread is free.
    void answersPastTheLimitAreCutOff_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("busy");
        const QByteArray bodyPastTheLimit = pageWithoutLength(CurlGet::MaxBody + 1);
        const QByteArray headPastTheLimit = headOf(CurlGet::MaxHead + 1);
        QTest::newRow("body") << bodyPastTheLimit << false;
        QTest::newRow("body, main thread busy") << bodyPastTheLimit << true;
        QTest::newRow("head") << headPastTheLimit << false;
        QTest::newRow("head, main thread busy") << headPastTheLimit << true;
        QTest::newRow("chunk size line longer than any number")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray(64 * 1024, '0'))
            << false;
    }
    void answersPastTheLimitAreCutOff() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, busy);
        MessageCatcher printed;
        ScriptedWithNetwork sp;
        sp.promptAnswers << DesktopServices::AlternateButton;
        sp.real.setHttpDeadline(600000);
        LocalHttpServer server(answer, LocalHttpServer::Ending::Hold);
        setUpdateServer(server.base());
        QPointer<VersionCheck> check = m_app->makeVersionCheck();
        QSignalSpy done(check.data(), &VersionCheck::finished);
        check->CheckForLatestVersion(1260, kDownload);
        if (busy) {
            // The main thread takes no events until the client has closed the connection.
            QVERIFY(server.waitForClientCloses(1));
            QVERIFY(done.isEmpty());
        }
        QVERIFY(done.wait(60000));
        QVERIFY(server.waitForClientCloses(1));
        QCOMPARE(sp.count(QStringLiteral("prompt")), 0);
        QCOMPARE(printed.messages().join(QLatin1Char('\n')), QString());
        QTRY_VERIFY(check.isNull());
    }

    // An answer as large as the limits allow is taken whole: a body of MaxBody bytes up to the
    // close, a head of MaxHead bytes.
    void answersUpToTheLimitAreTaken_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("body") << pageWithoutLength(CurlGet::MaxBody);
        QTest::newRow("head") << QByteArray(headOf(CurlGet::MaxHead - 2) + "\r\n1.6.0 released");
    }
    void answersUpToTheLimitAreTaken() {
        QFETCH(QByteArray, answer);
        ScriptedWithNetwork sp;
        sp.promptAnswers << DesktopServices::CancelButton;
        LocalHttpServer server(answer, LocalHttpServer::Ending::Close);
        setUpdateServer(server.base());
        QPointer<VersionCheck> check;
        QCOMPARE(runCheck(check), 1);
        QCOMPARE(sp.count(QStringLiteral("prompt")), 1);
        QCOMPARE(sp.askedOf(QStringLiteral("prompt"))[0].texts.value(0), kOffer);
        QTRY_VERIFY(check.isNull());
    }

    // One deadline covers the whole exchange: a server that never answers, or one that keeps
    // the connection alive with a byte now and then, is given up on when it passes, silently.
    void slowAnswersEndAtTheDeadline_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("silent") << int(LocalHttpServer::Hostile::Silent);
        QTest::newRow("one header byte every 200 ms") << int(LocalHttpServer::Hostile::TrickleHeaders);
        QTest::newRow("one body byte every 200 ms") << int(LocalHttpServer::Hostile::TrickleBody);
    }
    void slowAnswersEndAtTheDeadline() {
        QFETCH(int, mode);
        MessageCatcher printed;
        ScriptedWithNetwork sp;
        sp.promptAnswers << DesktopServices::AlternateButton;
        sp.real.setHttpDeadline(1500);
        LocalHttpServer server{LocalHttpServer::Hostile(mode)};
        setUpdateServer(server.base());
        QElapsedTimer clock;
        clock.start();
        QPointer<VersionCheck> check = m_app->makeVersionCheck();
        QSignalSpy done(check.data(), &VersionCheck::finished);
        check->CheckForLatestVersion(1260, kDownload);
        QVERIFY(done.wait(10000));
        QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(server.requested());
        QCOMPARE(sp.count(QStringLiteral("prompt")), 0);
        QCOMPARE(printed.messages().join(QLatin1Char('\n')), QString());
        QTRY_VERIFY(check.isNull());
    }

    // Only a whole answer from the server asked, as it is, is believed: certificates are
    // checked against a test authority that only this test trusts, https never gives way to
    // http, an answer cut off counts for nothing, and proxies named in the environment carry
    // the request.
    void onlyWholeTrustedAnswersCount_data() {
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("offered");
        QTest::newRow("valid certificate") << int(ValidCertificate) << true;
        QTest::newRow("self-signed certificate") << int(SelfSigned) << false;
        QTest::newRow("expired certificate") << int(Expired) << false;
        QTest::newRow("certificate of another host") << int(WrongHost) << false;
        QTest::newRow("redirect from https to http") << int(HttpsToHttp) << false;
        QTest::newRow("no length, then a reset") << int(ResetWithoutLength) << false;
        QTest::newRow("no length, TLS ended without close notice") << int(TlsEndWithoutCloseNotice) << false;
        QTest::newRow("no length over TLS, even closed properly") << int(TlsClosedProperly) << false;
        QTest::newRow("no length, closed properly") << int(PlainClosedProperly) << true;
        QTest::newRow("http_proxy names a proxy") << int(ThroughProxy) << true;
        QTest::newRow("no_proxy names the server") << int(ProxyPassedByNoProxy) << true;
    }
    void onlyWholeTrustedAnswersCount() {
        QFETCH(int, setup);
        QFETCH(bool, offered);
        const TestCertificates &certificates = testCertificates();
        QVERIFY2(certificates.ok(), qPrintable(certificates.error()));
        if (!QSslSocket::supportsSsl())
            QSKIP("Qt has no TLS here to play the https server");
        const QByteArray offer = "HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n1.6.0 released";
        const QByteArray offerToTheClose = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n1.6.0 released";
        const QString key = certificates.path(QStringLiteral("server.key"));
        const QString valid = certificates.path(QStringLiteral("valid.pem"));
        MessageCatcher printed;
        ScriptedWithNetwork sp;
        sp.promptAnswers << DesktopServices::CancelButton;
        sp.real.setHttpCaFile(certificates.path(QStringLiteral("ca.pem")));

        std::unique_ptr<LocalHttpServer> server, other;
        QString address;
        QByteArray expectedRequest = "GET /version/versionb.html?p=";
        switch (Setup(setup)) {
        case ValidCertificate:
            server = std::make_unique<LocalHttpServer>(offer, LocalHttpServer::Ending::Close,
                                                       LocalHttpServer::Tls{valid, key});
            break;
        case SelfSigned:
            server = std::make_unique<LocalHttpServer>(
                offer, LocalHttpServer::Ending::Close,
                LocalHttpServer::Tls{certificates.path(QStringLiteral("selfsigned.pem")), key});
            break;
        case Expired:
            server = std::make_unique<LocalHttpServer>(
                offer, LocalHttpServer::Ending::Close,
                LocalHttpServer::Tls{certificates.path(QStringLiteral("expired.pem")), key});
            break;
        case WrongHost:
            server = std::make_unique<LocalHttpServer>(
                offer, LocalHttpServer::Ending::Close,
                LocalHttpServer::Tls{certificates.path(QStringLiteral("otherhost.pem")), key});
            break;
        case HttpsToHttp:
            other = std::make_unique<LocalHttpServer>(offer);
            server = std::make_unique<LocalHttpServer>(
                "HTTP/1.1 302 Found\r\nLocation: " + other->base().toLatin1() + "/there\r\nContent-Length: 0\r\n\r\n",
                LocalHttpServer::Ending::Close, LocalHttpServer::Tls{valid, key});
            break;
        case ResetWithoutLength:
            server = std::make_unique<LocalHttpServer>(offerToTheClose, LocalHttpServer::Ending::Reset);
            break;
        case TlsEndWithoutCloseNotice:
            server = std::make_unique<LocalHttpServer>(offerToTheClose, LocalHttpServer::Ending::NoCloseNotice,
                                                       LocalHttpServer::Tls{valid, key});
            break;
        case TlsClosedProperly:
            server = std::make_unique<LocalHttpServer>(offerToTheClose, LocalHttpServer::Ending::Close,
                                                       LocalHttpServer::Tls{valid, key});
            break;
        case PlainClosedProperly:
            server = std::make_unique<LocalHttpServer>(offerToTheClose, LocalHttpServer::Ending::Close);
            break;
        case ThroughProxy:
            // The proxy answers for a host that exists nowhere; it is asked for the whole address.
            server = std::make_unique<LocalHttpServer>(offer);
            qputenv("http_proxy", server->base().toLatin1());
            address = QStringLiteral("http://updates.quillet.test");
            expectedRequest = "GET http://updates.quillet.test/version/versionb.html?p=";
            break;
        case ProxyPassedByNoProxy:
            other = std::make_unique<LocalHttpServer>(offer);  // the proxy, never asked
            server = std::make_unique<LocalHttpServer>(offer);
            qputenv("http_proxy", other->base().toLatin1());
            qputenv("no_proxy", "127.0.0.1");
            break;
        }
        QVERIFY(server->isListening());
        setUpdateServer(address.isEmpty() ? server->base() : address);
        QPointer<VersionCheck> check;
        QCOMPARE(runCheck(check), 1);
        qunsetenv("http_proxy");
        qunsetenv("no_proxy");

        QCOMPARE(sp.count(QStringLiteral("prompt")), offered ? 1 : 0);
        if (offered) {
            QCOMPARE(server->requests().size(), 1);
            QVERIFY2(server->requests().value(0).startsWith(expectedRequest), server->requests().value(0).constData());
        }
        if (other)
            QCOMPARE(other->requests().size(), 0);
        QCOMPARE(printed.messages().join(QLatin1Char('\n')), QString());
        QTRY_VERIFY(check.isNull());
    }

    // A redirect chain through a server that closes every kept connection just as the client
    // sends its next request on it: each step must be asked again on a new connection, and a
    // chain of any allowed length still arrives; a loop is followed only so far. Step n of
    // "GET /n" sends the client on to /n+1 until the last.
    void redirectsThroughClosingConnections_data() {
        QTest::addColumn<int>("redirects");  // -1: without end
        QTest::newRow("1") << 1;
        QTest::newRow("5") << 5;
        QTest::newRow("6") << 6;
        QTest::newRow("10") << 10;
        QTest::newRow("a loop") << -1;
    }
    void redirectsThroughClosingConnections() {
        QFETCH(int, redirects);
        LocalHttpServer server(
            [redirects](const QByteArray &head) -> QByteArray {
                const int step = head.mid(5, head.indexOf(' ', 5) - 5).toInt();
                if (step == redirects)
                    return "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nLATEST";
                return "HTTP/1.1 302 Found\r\nLocation: /" + QByteArray::number(step + 1) +
                       "\r\nContent-Length: 0\r\n\r\n";
            },
            LocalHttpServer::Ending::DropNextRequest);
        bool done = false;
        HttpReply got;
        QtPlatform qt;
        qt.httpGet(server.url(QStringLiteral("/0")), [&](const HttpReply &reply) {
            got = reply;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        const int answered = redirects < 0 ? int(CurlGet::MaxRedirects) + 1 : redirects + 1;
        QStringList steps;
        for (int step = 0; step < answered; ++step)
            steps << QStringLiteral("GET /%1 HTTP/1.1").arg(step);
        QCOMPARE(server.answeredLines(), steps);
        // Every step after the first was first sent on the connection of the step before.
        QCOMPARE(server.requests().size(), 2 * answered - 1);
        QCOMPARE(got.status, redirects < 0 ? 0 : 200);
        QCOMPARE(got.body, redirects < 0 ? QByteArray() : QByteArray("LATEST"));
    }

    // An exchange that is over before its maker has done anything more still hands its answer
    // to the receiver given at construction, and the request goes once the answer is handled.
    void anAnswerIsNeverLost() {
        QSemaphore ended;
        bool workerEnded = false;
        CurlGet::Options options;
        options.workerEnded = [&ended] { ended.release(); };
        // The constructing thread waits here until the worker is done with the exchange.
        options.started = [&ended, &workerEnded] { workerEnded = ended.tryAcquire(1, 60000); };
        int calls = 0;
        HttpReply got;
        QObject owner;  // takes a request left running by a failed check with it
        const QUrl refused(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
        QPointer<CurlGet> request = new CurlGet(
            refused, options,
            [&](const HttpReply &reply) {
                ++calls;
                got = reply;
            },
            &owner);
        QVERIFY(workerEnded);
        QCOMPARE(calls, 0);  // never from inside the constructor
        QCoreApplication::sendPostedEvents();
        QCOMPARE(calls, 1);
        QCOMPARE(got.status, 0);
        QCOMPARE(got.url, refused);
        QTRY_VERIFY(request.isNull());
    }

    // An option the library refuses fails the exchange before anything is sent, naming the
    // option: the exchange never runs without one of its rules. Each option CurlGet's source
    // names is refused in turn, so that an option added later, or one whose result goes
    // unchecked, is tried too; the exchange trusts an authority of its own, so that the
    // options for it are set as well.
    void aRefusedOptionFailsTheExchange_data() {
        QTest::addColumn<QByteArray>("option");
        QFile source(QStringLiteral(QUILLET_SOURCE_DIR "/src/app/CurlGet.cpp"));
        QByteArrayList options;
        if (source.open(QIODevice::ReadOnly)) {
            static const QRegularExpression named(QStringLiteral("\\bCURLOPT_([A-Z0-9_]+)"));
            for (const QRegularExpressionMatch &match : named.globalMatch(QString::fromUtf8(source.readAll())))
                if (!options.contains(match.captured(1).toLatin1()))
                    options << match.captured(1).toLatin1();
        }
        for (const QByteArray &option : std::as_const(options))
            QTest::newRow(option.constData()) << option;
        if (options.isEmpty())
            QTest::newRow("CurlGet.cpp names no option") << QByteArray();
    }
    void aRefusedOptionFailsTheExchange() {
        QFETCH(QByteArray, option);
        QVERIFY2(!option.isEmpty(), "src/app/CurlGet.cpp was not found or names no CURLOPT_ option");
        const TestCertificates &certificates = testCertificates();
        QVERIFY2(certificates.ok(), qPrintable(certificates.error()));
        LocalHttpServer server(LocalHttpServer::page(200, "1.6.0 released"));
        CurlGet::Options options;
        options.caFile = certificates.path(QStringLiteral("ca.pem"));
        options.refusedOption = option;
        bool done = false;
        HttpReply got;
        QObject owner;
        new CurlGet(
            server.url(QStringLiteral("/version")), options,
            [&](const HttpReply &reply) {
                got = reply;
                done = true;
            },
            &owner);
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        QVERIFY2(!server.requested(), "the exchange went on without the option");
        QCOMPARE(got.status, 0);
        QVERIFY(got.body.isEmpty());
        QVERIFY2(
            got.error.startsWith(QStringLiteral("libcurl refused the option %1 (").arg(QString::fromLatin1(option))),
            qPrintable(got.error));
    }

    // A name lookup that never ends (a DNS server that takes questions and never answers):
    // ending the exchange, as the program does when it quits, returns while the lookup still
    // hangs, and so does the deadline's failure.
    void aHangingLookupHoldsNothingUp_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("the program quits") << true;
        QTest::newRow("the deadline passes") << false;
    }
    void aHangingLookupHoldsNothingUp() {
        QFETCH(bool, quit);
        HangingLookups lookups;
        bool done = false;
        HttpReply got;
        auto qt = std::make_unique<QtPlatform>();
        qt->setHttpDeadline(quit ? 600000 : 200);
        qt->httpGet(QUrl(QStringLiteral("http://%1/version").arg(QLatin1String(HangingLookups::Host))),
                    [&](const HttpReply &reply) {
                        got = reply;
                        done = true;
                    });
        if (quit) {
            QVERIFY(lookups.waitForHanging());
            qt.reset();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
            QCOMPARE(got.status, 0);
            QVERIFY(lookups.waitForHanging());
        }
        QCOMPARE(lookups.ended(), 0);  // still hanging
        QCOMPARE(done, !quit);
    }

    // The start-up path: the application object starts one check and keeps no reference.
    void theApplicationStartsOneCheck() {
        ScriptedPlatform sp;
        sp.holdHttp = true;
        setUpdateServer(QStringLiteral("http://127.0.0.1:9"));
        m_app->CheckForTheLatestVersion();
        QCOMPARE(sp.pendingHttp.size(), 1);
        QCOMPARE(m_app->findChildren<VersionCheck *>().size(), 1);
        HttpReply reply;
        reply.status = 200;
        reply.body = "LATEST";
        QVERIFY(sp.releaseHttp(reply));
        QTRY_COMPARE(m_app->findChildren<VersionCheck *>().size(), 0);
        QCOMPARE(sp.count(QStringLiteral("prompt")), 0);
    }
};

QTEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
