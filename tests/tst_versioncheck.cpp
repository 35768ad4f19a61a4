#include <QtTest>

#include "app/App.h"
#include "app/VersionCheck.h"
#include "app/WebAddresses.h"
#include "app/QtPlatform.h"
#include "support/ScriptedPlatform.h"

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// The update check against an HTTP server on 127.0.0.1 that the test itself runs: the real
// HTTP client of the program, scripted dialogs. No other address is ever asked.
namespace {

// A one-page HTTP server: answers every request with the status and body it is given, and
// keeps the request lines it saw.
class TinyHttpServer : public QObject {
public:
    int status = 200;
    QByteArray body;
    QStringList requestLines;

    TinyHttpServer() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void serve(QTcpSocket *socket) {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        requestLines.append(QString::fromLatin1(pending.left(pending.indexOf("\r\n"))));
        const QByteArray reason = status == 200 ? "OK" : "Not Found";
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" +
                            "Content-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n" + body;
        socket->write(answer);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Scripted dialogs and folders, the program's real HTTP client.
class ScriptedWithNetwork : public ScriptedPlatform {
public:
    void httpGet(const QUrl &url, std::function<void(const HttpReply &)> done) override {
        asked.append({QStringLiteral("httpGet"), {url.toString()}});
        m_real.httpGet(url, std::move(done));
    }

private:
    QtPlatform m_real;
};

const QString kOffer = QStringLiteral(
    "A new version of this program, 1.6.0, is now available. Would you like your web browser "
    "to open the download page so you can get a copy?");
const QString kDownload = QStringLiteral("http://127.0.0.1:9/software/label_software.html");

}  // namespace

class TestVersionCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;
    App *m_app = nullptr;

    static void setUpdateServer(const QString &address) {
        QSettings s(QSettings::UserScope, QStringLiteral("Quillet"), QStringLiteral("Quillet"));
        if (address.isNull())
            s.remove(QLatin1String(WebAddresses::UpdateServerKey));
        else
            s.setValue(QLatin1String(WebAddresses::UpdateServerKey), address);
    }

    // Runs one check to its end (the object announces it before it goes, and may be gone
    // when this returns).
    static QPointer<VersionCheck> runCheck() {
        QPointer<VersionCheck> check = new VersionCheck;
        QSignalSpy done(check.data(), &VersionCheck::finished);
        check->CheckForLatestVersion(1260, kDownload);
        if (done.isEmpty())
            done.wait(20000);
        [&] { QCOMPARE(done.size(), 1); }();
        return check;
    }

private slots:
    void initTestCase() {
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, m_settings.filePath(QStringLiteral("user")));
            QSettings::setPath(format, QSettings::SystemScope, m_settings.filePath(QStringLiteral("system")));
        }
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
        auto *check = new VersionCheck;
        check->CheckForLatestVersion(1260, kDownload);
        QCOMPARE(sp.pendingHttp.size(), 1);
        const QUrl url = sp.pendingHttp[0].url;
        QCOMPARE(url.host(), QStringLiteral("updates.example.org"));
        QCOMPARE(url.path(), QStringLiteral("/version/versionb.html"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems().size(), 1);
        QCOMPARE(query.queryItemValue(QStringLiteral("p")), p);
        QCOMPARE(p.size(), 17);
        QCOMPARE(check->downloadUrl, kDownload);
        delete check;
    }

    // Nobody configured the program: the default address lies under ".invalid" and is never
    // asked at all.
    void theDefaultServerIsNeverAsked() {
        ScriptedPlatform sp;
        QCOMPARE(QString::fromLatin1(WebAddresses::DefaultUpdateServer), QStringLiteral("https://updates.quillet.invalid"));
        QCOMPARE(QString::fromLatin1(WebAddresses::DefaultMakerSite), QStringLiteral("https://www.quillet.invalid"));
        QPointer<VersionCheck> check = runCheck();
        QCOMPARE(sp.count(QStringLiteral("httpGet")), 0);
        QVERIFY(check && !check->requestUrl().isValid());
        QTRY_VERIFY(check.isNull());  // gone once done
        QVERIFY(sp.asked.isEmpty());
    }

    void theServerSeesThePathAndTheQuery() {
        ScriptedWithNetwork sp;
        sp.osMajor = 10;
        sp.osMinor = 15;
        TinyHttpServer server;
        server.body = "LATEST";
        setUpdateServer(server.base());
        QPointer<VersionCheck> check = runCheck();
        QCOMPARE(server.requestLines.size(), 1);
        QCOMPARE(server.requestLines[0], "GET /version/versionb.html?p=1260150" + VersionCheck::OperatingSystemLetter() +
                                             "101500000 HTTP/1.1");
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
        sp.promptAnswers << PlatformServices::AlternateButton;
        TinyHttpServer server;
        server.status = status;
        server.body = body;
        setUpdateServer(server.base());
        QPointer<VersionCheck> check = runCheck();
        QCOMPARE(server.requestLines.size(), 1);
        QCOMPARE(sp.count(QStringLiteral("prompt")), 0);
        QCOMPARE(sp.count(QStringLiteral("messageBox")), 0);
        QCOMPARE(m_app->lastUpdateCheckVersion, qint64(0));
        QTRY_VERIFY(check.isNull());
    }

    void aClosedPortShowsNothing() {
        ScriptedWithNetwork sp;
        quint16 port;
        {
            QTcpServer probe;  // a port that was free a moment ago and is closed now
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        setUpdateServer(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QPointer<VersionCheck> check = runCheck();
        QCOMPARE(sp.count(QStringLiteral("httpGet")), 1);
        QCOMPARE(sp.asked.size(), 1);
        QTRY_VERIFY(check.isNull());
    }

    void theOfferAndItsButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("opensPage");
        QTest::addColumn<qint64>("skipped");
        QTest::newRow("Yes") << int(PlatformServices::ActionButton) << QByteArray("1.6.0 released") << true << qint64(0);
        QTest::newRow("Not Now") << int(PlatformServices::CancelButton) << QByteArray("1.6.0 released") << false << qint64(0);
        QTest::newRow("Skip This Version") << int(PlatformServices::AlternateButton) << QByteArray("1.6.0 released")
                                           << false << qint64(160);
        QTest::newRow("Skip 1.10.2") << int(PlatformServices::AlternateButton) << QByteArray("1.10.2\n") << false
                                     << qint64(1102);
    }
    void theOfferAndItsButtons() {
        QFETCH(int, button);
        QFETCH(QByteArray, body);
        QFETCH(bool, opensPage);
        QFETCH(qint64, skipped);
        ScriptedWithNetwork sp;
        sp.promptAnswers << PlatformServices::PromptAnswer(button);
        TinyHttpServer server;
        server.body = body;
        setUpdateServer(server.base());
        QPointer<VersionCheck> check = runCheck();

        QCOMPARE(sp.count(QStringLiteral("prompt")), 1);
        const QStringList texts = sp.askedOf(QStringLiteral("prompt"))[0].texts;
        const QString version = QString::fromLatin1(body).section(QLatin1Char(' '), 0, 0).trimmed();
        QCOMPARE(texts, (QStringList{QString(kOffer).replace(QStringLiteral("1.6.0"), version), QString(),
                                     QStringLiteral("Yes"), QStringLiteral("Not Now"),
                                     QStringLiteral("Skip This Version")}));
        QCOMPARE(sp.openedUrls, opensPage ? QList<QUrl>{QUrl(kDownload)} : QList<QUrl>{});
        QCOMPARE(m_app->lastUpdateCheckVersion, skipped);
        QTRY_VERIFY(check.isNull());

        // A request built later in the same run carries the skipped version.
        if (skipped) {
            ScriptedPlatform held;
            held.holdHttp = true;
            auto *again = new VersionCheck;
            again->CheckForLatestVersion(1260, kDownload);
            QCOMPARE(QUrlQuery(held.pendingHttp.value(0).url).queryItemValue(QStringLiteral("p")).mid(4, 3),
                     QString::number(skipped).left(3));
            delete again;
        }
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
